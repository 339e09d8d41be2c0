// Draw cost of a frame through our SDL backend, next to a plain SDL loop over the same
// pictures, into SDL's software renderer (no display needed).
//
// Busy frame (600 x 800): 300 sprites each running a repeat-for-ever pulse, 20 pending one-shot
// timers and 4 live particle emitters. "Ours" is SceneRenderer::drawFrame (the tree walk,
// transforms, culling, particles); "plain" is a hand-written loop of SDL_RenderCopyExF over the
// same textures, rectangles, angles and alphas worked out once beforehand, plus the same particle
// quads through SDL_RenderGeometry. Both run with the sprites at their own angles (turned:1)
// and upright (turned:0).
//
// Level 1 frame: the real first level as a child first sees it, at 768 x 1024, at 600 x 800 (the
// window's default) and at 1080 x 1920,
// into pixels of the format an X11 window has (RGB888).
// "plain" copies the same pictures in the same order, blending only what our cache found to have
// see-through pixels, as a careful SDL program would; "blended" is that loop blending everything,
// which is what drawing every picture with blending costs. "prescaled" is ours with the pictures
// held at the size they show (resized once), as a window on the software renderer has them.
//
// Level 3 under the wave: the third level as the autoplay leaves it once the shower has been
// picked up (the snake rippling in its wave grid, the shower in the child's hand). "wave" draws
// it so; "still" is the same frame with the snake taken out of the grid and drawn as it is. The
// ratio printed is wave / still.
//
// Level 1 with its level-complete popup: "popup" is the level as it stands once the popup has
// come up (its dimmer over the whole frame, the panel and its buttons), "none" the same level
// before; the figure printed is what the popup adds.
//
// The cases above draw each frame whole (SceneRenderer::setRedrawWhole), as a new screen is drawn.
// On the software renderer a frame is otherwise kept and only what changed drawn again; the two
// cases below run the game's time on each frame and draw it both ways, "kept" (as a window
// does) and "whole" (every frame in full, as before). "avg share" is the part of the frame the
// kept side drew again, on average.
//
// Level 1 playing: the level as a child first sees it, its time running a frame at a time.
//
// Level 1's popup coming in: the level is built anew (not timed), then its first 14 frames after
// the level is complete ("popup") or of the level going on without it ("none") are timed; the
// figure printed is what the popup adds to each of those frames.
//
// For each frame the sides alternate (ours, plain, ours, plain, ... five rounds), so a busy
// machine slows both alike; the program prints, for each case, the best of the five and the ratio
// ours / plain. "allocs/frame" counts the C++ heap allocations of one of our frames.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/menu.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/sprite.hpp"
#include "engine/view.hpp"
#include "engine/wave_grid.hpp"
#include "game/autoplay.hpp"
#include "game/levels/level3.hpp"
#include "game/levels/level_frame.hpp"
#include "game/screens.hpp"

// Counts C++ heap allocations, so the bench can show that drawing a frame makes none.
// (GCC takes the replacement's free() for a mismatch with the built-in new; it is not one.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> gAllocations{0};
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kSprites = 300, kTimers = 20, kFrameW = 600, kFrameH = 800;
const char* const kEmitters[] = {"Clean Stars.plist", "White Stars.plist", "Bubble.plist",
                                 "Tooth2.plist"};

class Ticker : public engine::Node {
  public:
    void tick(float) {}
};

struct PlainSprite {
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    Uint8 alpha;
};

struct Bench {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::sdl::TextureCache> textures;
    std::unique_ptr<engine::sdl::SceneRenderer> scene;
    std::vector<engine::Sprite*> sprites;
    std::vector<float> angles;  // each sprite's own rotation
    std::vector<engine::Emitter*> emitters;
    std::vector<PlainSprite> plain;
    std::vector<std::vector<SDL_Vertex>> plainParticles;
    std::vector<std::vector<int>> plainIndices;
    std::vector<SDL_Texture*> particleTextures;
};

std::string assetFolder() {
    if (const char* env = std::getenv("TINYVET_ASSET_DIR"); env && *env) return env;
    return TINYVET_ASSET_DIR;
}

// Small pictures from the asset folder, or four made-up ones if there are none.
std::vector<std::string> pictureNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(engine::assetRoot(), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        const engine::Picture* p = engine::pictures().get(name);
        if (p->found && p->size.width <= 200 && p->size.height <= 200 && p->size.width >= 16)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (names.size() > 12) names.resize(12);
    if (names.size() >= 4) return names;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tinyvet_draw_bench";
    std::filesystem::create_directories(dir);
    names.clear();
    for (int i = 0; i < 4; ++i) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, 64 + 16 * i, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr,
                     SDL_MapRGBA(s->format, Uint8(60 * i), 200, Uint8(255 - 60 * i), 220));
        names.push_back("made_up_" + std::to_string(i) + ".png");
        IMG_SavePNG(s, (dir / names.back()).c_str());
        SDL_FreeSurface(s);
    }
    engine::setAssetRoot(dir.string());
    return names;
}

Bench& busyBench() {
    static Bench b = [] {
        Bench b;
        engine::setLogEcho(false);
        engine::setAssetRoot(assetFolder());
        engine::Emitter::setSeed(1);
        auto view = engine::GLView::createWithFrameSize("bench", {kFrameW, kFrameH});
        view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
        engine::director().setView(std::move(view));
        const std::vector<std::string> names = pictureNames();

        auto sceneNode = engine::Scene::create();
        engine::Layer* layer = sceneNode->addChild(std::make_unique<engine::Layer>());
        uint32_t seed = 12345;
        auto random01 = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        const engine::Size visible = engine::director().visibleSize();
        for (int i = 0; i < kSprites; ++i) {
            engine::Sprite* s =
                layer->addChild(engine::Sprite::create(names[size_t(i) % names.size()]), i % 7);
            s->setPosition({random01() * visible.width, random01() * visible.height});
            const float scale = 0.4f + 0.6f * random01();
            s->setScale(scale);
            b.angles.push_back(random01() * 360.0f);
            s->setRotation(b.angles.back());
            s->setOpacity(150 + int(random01() * 105));
            s->runAction(engine::repeatForever(engine::sequence(
                {engine::scaleTo(0.3f, scale * 1.1f), engine::scaleTo(0.3f, scale)})));
            b.sprites.push_back(s);
        }
        for (int i = 0; i < kTimers; ++i) {
            Ticker* t = layer->addChild(std::make_unique<Ticker>());
            t->scheduleOnce(&Ticker::tick, 1.0e6f);
        }
        for (int i = 0; i < 4; ++i) {
            engine::Emitter* e = layer->addChild(engine::Emitter::create(kEmitters[i]), 10);
            e->setPosition({150.0f + 150.0f * float(i), 300.0f + 120.0f * float(i)});
            b.emitters.push_back(e);
        }
        engine::director().runWithScene(std::move(sceneNode));
        for (int i = 0; i < 45; ++i)
            engine::director().step(1.0 / 60.0);  // particles alive, pulses mid-way

        b.surface =
            SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
        b.renderer = SDL_CreateSoftwareRenderer(b.surface);
        // As a window on the software renderer has it: no linear filtering.
        b.textures = std::make_unique<engine::sdl::TextureCache>(b.renderer, 1, false);
        b.scene = std::make_unique<engine::sdl::SceneRenderer>(b.renderer, *b.textures);

        const engine::GLView* v = engine::director().view();
        const float s = v->scale(), vx = v->viewportX();
        for (engine::Emitter* e : b.emitters) {
            std::vector<SDL_Vertex> verts;
            std::vector<int> idx;
            for (int i = 0; i < e->liveCount(); ++i) {
                const engine::Particle& pt = e->particles()[i];
                const float half = pt.size * 0.5f * s;
                const float cx = pt.position.x * s + vx, cy = float(kFrameH) - pt.position.y * s;
                auto c = [](float f) { return Uint8(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
                const SDL_Color col{c(pt.colour.r), c(pt.colour.g), c(pt.colour.b), c(pt.colour.a)};
                const int base = int(verts.size());
                verts.push_back({{cx - half, cy - half}, col, {0, 0}});
                verts.push_back({{cx + half, cy - half}, col, {1, 0}});
                verts.push_back({{cx + half, cy + half}, col, {1, 1}});
                verts.push_back({{cx - half, cy + half}, col, {0, 1}});
                for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
            }
            b.plainParticles.push_back(std::move(verts));
            b.plainIndices.push_back(std::move(idx));
            b.particleTextures.push_back(b.textures->get(e->texture()));
        }
        return b;
    }();
    return b;
}

// Turns every sprite to its own angle (or upright) and works out the plain loop's data: the
// same pictures, positions, scales, angles and alphas, computed once.
void prepare(Bench& b, bool turned) {
    const engine::GLView* v = engine::director().view();
    const float s = v->scale(), vx = v->viewportX();
    b.plain.clear();
    for (size_t i = 0; i < b.sprites.size(); ++i) {
        engine::Sprite* sp = b.sprites[i];
        sp->setRotation(turned ? b.angles[i] : 0.0f);
        const engine::Size size = sp->picture()->size;
        const float w = size.width * sp->scaleX() * s, h = size.height * sp->scaleY() * s;
        const engine::Vec2 p = sp->position();
        const float cx = p.x * s + vx, cy = float(kFrameH) - p.y * s;
        b.plain.push_back({b.textures->get(sp->picture()),
                           {cx - w / 2, cy - h / 2, w, h},
                           double(sp->rotation()),
                           Uint8(sp->opacity())});
    }
}

// Our frames, each drawn whole, timed, with the heap allocations each one makes.
void timeOurFrames(benchmark::State& state, engine::sdl::SceneRenderer& scene,
                   SDL_Renderer* renderer) {
    scene.setRedrawWhole(true);
    scene.drawFrame();  // buffers reach their size
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        scene.drawFrame();
        SDL_RenderFlush(renderer);
    }
    state.counters["allocs/frame"] =
        double(gAllocations.load() - before) / double(state.iterations());
}

void drawBusyOurs(benchmark::State& state, int turned) {
    Bench& b = busyBench();
    prepare(b, turned != 0);
    timeOurFrames(state, *b.scene, b.renderer);
    int live = 0;
    for (engine::Emitter* e : b.emitters) live += e->liveCount();
    state.counters["particles"] = live;
}

void drawBusyPlain(benchmark::State& state, int turned) {
    Bench& b = busyBench();
    prepare(b, turned != 0);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
        SDL_RenderClear(b.renderer);
        for (const PlainSprite& p : b.plain) {
            SDL_SetTextureAlphaMod(p.texture, p.alpha);
            SDL_RenderCopyExF(b.renderer, p.texture, nullptr, &p.dst, p.angle, nullptr,
                              SDL_FLIP_NONE);
        }
        for (size_t i = 0; i < b.plainParticles.size(); ++i) {
            if (b.plainIndices[i].empty() || !b.particleTextures[i]) continue;
            SDL_SetTextureAlphaMod(b.particleTextures[i], 255);
            SDL_RenderGeometry(b.renderer, b.particleTextures[i], b.plainParticles[i].data(),
                               int(b.plainParticles[i].size()), b.plainIndices[i].data(),
                               int(b.plainIndices[i].size()));
        }
        SDL_RenderFlush(b.renderer);
    }
}

// ---- Level 1 ----------------------------------------------------------------------------------

struct PlainPicture {
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
    Uint8 alpha;
    bool opaque;
};

struct LevelFrame {
    int w = 0, h = 0;
    bool prescaled = false;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::sdl::TextureCache> textures;
    std::unique_ptr<engine::sdl::SceneRenderer> scene;
    std::vector<PlainPicture> plain;
    ~LevelFrame() {
        scene.reset();
        textures.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// The pictures a frame shows, in drawing order, with their output rectangles worked out once.
void collectPlain(LevelFrame& f, const engine::Node& node, const engine::Affine& toOutput) {
    if (!node.isVisible()) return;
    const engine::Affine world = toOutput * node.nodeToParentTransform();
    const auto& kids = node.children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) collectPlain(f, *kids[i], world);
    const engine::Picture* picture = nullptr;
    int opacity = 0;
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) {
        picture = sprite->picture(), opacity = sprite->opacity();
    } else if (const auto* button = dynamic_cast<const engine::ImageButton*>(&node)) {
        picture = button->shownPicture(), opacity = button->opacity();
    }
    if (SDL_Texture* texture = picture && opacity > 0 ? f.textures->get(picture) : nullptr) {
        const float w = picture->size.width, h = picture->size.height;
        const engine::Vec2 topLeft = world.apply({0, h});
        const float ax = world.a * w, ay = world.b * w, dx = -world.c * h, dy = -world.d * h;
        const float widthPx = std::hypot(ax, ay), heightPx = std::hypot(dx, dy);
        const float cx = topLeft.x + (ax + dx) / 2, cy = topLeft.y + (ay + dy) / 2;
        f.plain.push_back({texture,
                           {cx - widthPx / 2, cy - heightPx / 2, widthPx, heightPx},
                           std::atan2(ay, ax) * 180.0 / 3.14159265358979,
                           ax * dy - ay * dx < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE,
                           Uint8(opacity),
                           f.textures->isOpaque(texture)});
    }
    for (; i < kids.size(); ++i) collectPlain(f, *kids[i], world);
}

// Level `number` run on a frame of w x h pixels.
void runLevel(int number, int w, int h) {
    engine::director().reset();
    engine::setLogEcho(false);
    engine::setAssetRoot(assetFolder());
    auto view = engine::GLView::createWithFrameSize("bench", {float(w), float(h)});
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
    engine::director().setView(std::move(view));
    engine::director().runWithScene(game::makeLevelScene(number));
}

// A software renderer over a w x h surface, as a window on the software renderer has it: the
// picture set for the frame, no linear filtering; prescaled, the pictures held at the size they
// show. One frame is drawn, so every picture is decoded and the buffers are at their size.
std::unique_ptr<LevelFrame> makeCanvas(int w, int h, bool prescaled) {
    auto f = std::make_unique<LevelFrame>();
    f->w = w, f->h = h;
    f->prescaled = prescaled;
    f->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    f->renderer = SDL_CreateSoftwareRenderer(f->surface);
    f->textures = std::make_unique<engine::sdl::TextureCache>(
        f->renderer, engine::sdl::pictureScaleForView(), false);
    if (prescaled) f->textures->setPrescale(engine::director().view()->scale());
    f->scene = std::make_unique<engine::sdl::SceneRenderer>(f->renderer, *f->textures);
    f->scene->setOutputSurface(f->surface);
    f->scene->drawFrame();
    return f;
}

// Level 1 built on a frame of w x h pixels, as the first frames after it arrives show it.
LevelFrame& levelFrame(int w, int h, bool prescaled = false) {
    static std::unique_ptr<LevelFrame> current;
    if (current && current->w == w && current->h == h && current->prescaled == prescaled)
        return *current;
    current.reset();
    runLevel(1, w, h);
    for (int i = 0; i < 30; ++i) engine::director().step(1.0 / 60.0);
    current = makeCanvas(w, h, prescaled);
    LevelFrame& f = *current;
    const engine::GLView* v = engine::director().view();
    const float unit = v->scale();
    collectPlain(f, *engine::director().runningScene(),
                 {unit, 0, 0, -unit, v->viewportX(), float(h)});
    return f;
}

// Level 3 on a w x h frame at the shower stage, as a software window draws it (prescaled).
struct WaveFrame {
    int w = 0, h = 0;
    game::LevelScreen3* level = nullptr;
    std::unique_ptr<LevelFrame> frame;
};

WaveFrame& waveFrame(int w, int h) {
    static WaveFrame current;
    if (current.frame && current.w == w && current.h == h) return current;
    current.frame.reset();
    runLevel(3, w, h);
    game::Autoplay play;
    game::appendLevel3Script(play);
    game::LevelScreen3* level = nullptr;
    for (int i = 0; i < 60 * 120 && !(level && level->waveGrid); ++i) {
        play.update(1.0 / 60.0);
        engine::director().step(1.0 / 60.0);
        const engine::Node* scene = engine::director().runningScene();
        if (scene && !scene->children().empty())
            level = dynamic_cast<game::LevelScreen3*>(scene->children().front().get());
    }
    if (!level || !level->waveGrid) {
        std::fprintf(stderr, "draw_bench: the level 3 script never reached the shower\n");
        std::exit(1);
    }
    // The wave runs on a little, the shower still in the child's hand.
    for (int i = 0; i < 20; ++i) engine::director().step(1.0 / 60.0);

    current.w = w, current.h = h;
    current.level = level;
    current.frame = makeCanvas(w, h, true);
    return current;
}

// Puts the snake in its wave grid (wave) or straight on the layer, as it was before (still).
void placeSnake(game::LevelScreen3& level, bool wave) {
    engine::Node* grid = level.waveGrid;
    const bool inGrid = level.snake->parent() == grid;
    if (wave == inGrid) return;
    if (wave) {
        grid->addChild(level.snake->removeFromParent(), 3);
    } else {
        level.addChild(level.snake->removeFromParent(), 3);
    }
    grid->setVisible(wave);
}

void drawWaveCase(benchmark::State& state, int w, int h, bool wave) {
    WaveFrame& f = waveFrame(w, h);
    placeSnake(*f.level, wave);
    // Whole frames both ways: the wave's cost against everything else a frame draws (kept
    // frames would draw nothing here, no time passing between them).
    f.frame->scene->setRedrawWhole(true);
    f.frame->scene->drawFrame();
    timeOurFrames(state, *f.frame->scene, f.frame->renderer);
}

// Level 1 prescaled, as a software window draws it, with or without its level-complete popup.
void drawPopupCase(benchmark::State& state, int w, int h, bool popup) {
    static int builtW = 0, builtH = 0;
    static bool shown = false;
    LevelFrame& f = levelFrame(w, h, true);
    if (builtW != w || builtH != h) {
        builtW = w, builtH = h;
        shown = false;
    }
    const engine::Node* scene = engine::director().runningScene();
    auto* level = dynamic_cast<game::LevelFrame*>(scene->children().front().get());
    if (popup && !shown) {
        level->LevelCompleted(0);
        for (int i = 0; i < 90; ++i) engine::director().step(1.0 / 60.0);
        shown = true;
    }
    // Once shown, the popup stays: "none" then hides it for its rounds.
    if (shown) {
        for (engine::Node* part : {static_cast<engine::Node*>(level->completionBackdrop),
                                   static_cast<engine::Node*>(level->completionPanel),
                                   static_cast<engine::Node*>(level->completionTitle),
                                   static_cast<engine::Node*>(level->completionMenu)})
            if (part) part->setVisible(popup);
    }
    timeOurFrames(state, *f.scene, f.renderer);
}

// The share of the frame a drawFrame() drew.
double redrawnShare(const engine::sdl::SceneRenderer& scene, int w, int h) {
    double area = 0;
    for (const SDL_Rect& r : scene.redrawn()) area += double(r.w) * double(r.h);
    return area / (double(w) * double(h));
}

// Level 1 prescaled with its time running, drawn kept (only what changed) or whole.
void drawPlayingCase(benchmark::State& state, int w, int h, bool kept) {
    LevelFrame& f = levelFrame(w, h, true);
    f.scene->setRedrawWhole(!kept);
    f.scene->drawFrame();
    double share = 0;
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        engine::director().step(1.0 / 60.0);
        f.scene->drawFrame();
        SDL_RenderFlush(f.renderer);
        share += redrawnShare(*f.scene, w, h);
    }
    state.counters["allocs/frame"] =
        double(gAllocations.load() - before) / double(state.iterations());
    state.counters["avg share"] = share / double(state.iterations());
}

// Level 1 built anew and drawn once (not timed), then its next 14 frames with the popup coming
// in or without it, kept or whole. The time is of the 14 frames together.
constexpr int kPopupFrames = 14;
void drawPopupComingIn(benchmark::State& state, int w, int h, bool popup, bool kept) {
    LevelFrame& f = levelFrame(w, h, true);
    f.scene->setRedrawWhole(!kept);
    double share = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::director().replaceScene(game::makeLevelScene(1), 0);
        for (int i = 0; i < 30; ++i) engine::director().step(1.0 / 60.0);
        f.scene->drawFrame();
        f.scene->drawFrame();
        const engine::Node* scene = engine::director().runningScene();
        auto* level = dynamic_cast<game::LevelFrame*>(scene->children().front().get());
        if (popup) level->LevelCompleted(0);
        state.ResumeTiming();
        for (int i = 0; i < kPopupFrames; ++i) {
            engine::director().step(1.0 / 60.0);
            f.scene->drawFrame();
            SDL_RenderFlush(f.renderer);
            share += redrawnShare(*f.scene, w, h);
        }
    }
    state.counters["avg share"] = share / double(state.iterations() * kPopupFrames);
}

void drawLevelOurs(benchmark::State& state, int w, int h, bool prescaled = false) {
    LevelFrame& f = levelFrame(w, h, prescaled);
    timeOurFrames(state, *f.scene, f.renderer);
    state.counters["pictures"] = double(f.plain.size());
}

void drawLevelPlain(benchmark::State& state, int w, int h, bool blendAll) {
    LevelFrame& f = levelFrame(w, h);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(f.renderer, 0, 0, 0, 255);
        SDL_RenderClear(f.renderer);
        for (const PlainPicture& p : f.plain) {
            const bool copy = !blendAll && p.opaque && p.alpha == 255 && p.angle == 0;
            SDL_SetTextureBlendMode(p.texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(p.texture, p.alpha);
            SDL_RenderCopyExF(f.renderer, p.texture, nullptr, &p.dst, p.angle, nullptr, p.flip);
        }
        SDL_RenderFlush(f.renderer);
    }
}

// ---- running and reporting ---------------------------------------------------------------------

struct Case {
    std::string name;  // "<what>/<side>"
    std::function<void(benchmark::State&)> run;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    for (int turned : {1, 0}) {
        const std::string what =
            std::string("busy 600x800, sprites ") + (turned ? "turned" : "upright");
        c.push_back({what + "/ours", [turned](benchmark::State& s) { drawBusyOurs(s, turned); }});
        c.push_back({what + "/plain", [turned](benchmark::State& s) { drawBusyPlain(s, turned); }});
    }
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{600, 800}, std::pair{1080, 1920}}) {
        const std::string what = "level 1 " + std::to_string(w) + "x" + std::to_string(h);
        c.push_back({what + "/ours", [w, h](benchmark::State& s) { drawLevelOurs(s, w, h); }});
        c.push_back(
            {what + "/plain", [w, h](benchmark::State& s) { drawLevelPlain(s, w, h, false); }});
        c.push_back(
            {what + "/blended", [w, h](benchmark::State& s) { drawLevelPlain(s, w, h, true); }});
        c.push_back(
            {what + "/prescaled", [w, h](benchmark::State& s) { drawLevelOurs(s, w, h, true); }});
    }
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{600, 800}, std::pair{1080, 1920}}) {
        const std::string what = "level 1 playing " + std::to_string(w) + "x" + std::to_string(h);
        c.push_back(
            {what + "/kept", [w, h](benchmark::State& s) { drawPlayingCase(s, w, h, true); }});
        c.push_back(
            {what + "/whole", [w, h](benchmark::State& s) { drawPlayingCase(s, w, h, false); }});
    }
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{600, 800}, std::pair{1080, 1920}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        for (bool kept : {true, false}) {
            const std::string what =
                "level 1 popup coming in " + size + (kept ? ", kept" : ", whole");
            c.push_back({what + "/popup", [w, h, kept](benchmark::State& s) {
                             drawPopupComingIn(s, w, h, true, kept);
                         }});
            c.push_back({what + "/none", [w, h, kept](benchmark::State& s) {
                             drawPopupComingIn(s, w, h, false, kept);
                         }});
        }
    }
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{600, 800}, std::pair{1080, 1920}}) {
        const std::string what = "level 1 popup " + std::to_string(w) + "x" + std::to_string(h);
        c.push_back(
            {what + "/popup", [w, h](benchmark::State& s) { drawPopupCase(s, w, h, true); }});
        c.push_back(
            {what + "/none", [w, h](benchmark::State& s) { drawPopupCase(s, w, h, false); }});
    }
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{600, 800}, std::pair{1080, 1920}}) {
        const std::string what = "level 3 wave " + std::to_string(w) + "x" + std::to_string(h);
        c.push_back({what + "/wave", [w, h](benchmark::State& s) { drawWaveCase(s, w, h, true); }});
        c.push_back(
            {what + "/still", [w, h](benchmark::State& s) { drawWaveCase(s, w, h, false); }});
    }
    return c;
}

// Keeps the best time of each case so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto [it, fresh] = best.emplace(r.run_name.function_name, r.GetAdjustedCPUTime());
            if (!fresh) it->second = std::min(it->second, r.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;  // the fastest round of each case, in us
};

constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG);
    benchmark::Initialize(&argc, argv);
    // Each frame's sides take turns, round by round, instead of running all of one side first.
    // (The frames themselves run one after the other: each builds its own scene.)
    const std::vector<Case> all = cases();
    for (size_t first = 0; first < all.size();) {
        const std::string what = all[first].name.substr(0, all[first].name.rfind('/'));
        size_t end = first;
        while (end < all.size() && all[end].name.rfind(what + "/", 0) == 0) ++end;
        for (int round = 0; round < kRounds; ++round)
            for (size_t i = first; i < end; ++i)
                benchmark::RegisterBenchmark(all[i].name.c_str(), all[i].run)
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.3);
        first = end;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::string shown;
    for (const Case& c : all) {
        const std::string what = c.name.substr(0, c.name.rfind('/'));
        if (what == shown) continue;
        shown = what;
        if (const auto wave = reporter.best.find(what + "/wave"),
            still = reporter.best.find(what + "/still");
            wave != reporter.best.end() && still != reporter.best.end() && still->second > 0) {
            std::printf(
                "%s (best of %d): wave %.0f us, still %.0f us; ratio wave / still %.3f "
                "(target <= 1.50)\n",
                what.c_str(), kRounds, wave->second, still->second, wave->second / still->second);
            continue;
        }
        if (const auto kept = reporter.best.find(what + "/kept"),
            whole = reporter.best.find(what + "/whole");
            kept != reporter.best.end() && whole != reporter.best.end()) {
            std::printf("%s (best of %d): kept %.0f us, whole %.0f us a frame\n", what.c_str(),
                        kRounds, kept->second, whole->second);
            continue;
        }
        if (const auto popup = reporter.best.find(what + "/popup"),
            none = reporter.best.find(what + "/none");
            popup != reporter.best.end() && none != reporter.best.end() &&
            what.find("coming in") != std::string::npos) {
            std::printf(
                "%s (best of %d, %d frames): with the popup %.0f us, without %.0f us a frame; "
                "the popup adds %.0f us a frame (target <= 500)\n",
                what.c_str(), kRounds, kPopupFrames, popup->second / kPopupFrames,
                none->second / kPopupFrames, (popup->second - none->second) / kPopupFrames);
            continue;
        }
        if (const auto popup = reporter.best.find(what + "/popup"),
            none = reporter.best.find(what + "/none");
            popup != reporter.best.end() && none != reporter.best.end()) {
            std::printf(
                "%s (best of %d): with the popup %.0f us, without %.0f us; the popup adds "
                "%.0f us (target <= 500)\n",
                what.c_str(), kRounds, popup->second, none->second, popup->second - none->second);
            continue;
        }
        const auto ours = reporter.best.find(what + "/ours");
        const auto plain = reporter.best.find(what + "/plain");
        if (ours == reporter.best.end() || plain == reporter.best.end() || plain->second <= 0)
            continue;
        std::printf("%s (best of %d): ours %.0f us, plain %.0f us", what.c_str(), kRounds,
                    ours->second, plain->second);
        if (const auto blended = reporter.best.find(what + "/blended");
            blended != reporter.best.end())
            std::printf(", all blended %.0f us", blended->second);
        if (const auto pre = reporter.best.find(what + "/prescaled"); pre != reporter.best.end())
            std::printf(", ours prescaled (as a software window draws) %.0f us", pre->second);
        std::printf("; ratio ours / plain %.3f (target <= 1.10)\n", ours->second / plain->second);
    }
    benchmark::Shutdown();
    engine::director().reset();
    return 0;
}
