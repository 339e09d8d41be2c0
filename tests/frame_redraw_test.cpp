// The software renderer keeps its frame and draws again only what changed: every pixel must be
// the one a full redraw gives. Two canvases draw the same scenes, one keeping its frame, the
// other drawing each frame whole, and every pixel of the two is compared: over random changes to
// a scene of the game's pictures (moved, scaled (not alike both ways, so skewed under a turned
// parent), turned, mirrored, faded, hidden, new pictures, children coming and going, particles, a
// wave), and over the whole game played by the autoplay.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/menu.hpp"
#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/sprite.hpp"
#include "engine/view.hpp"
#include "engine/wave_grid.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"
#include "support/sdl/window_like_frames.hpp"

namespace {

// The game's own pictures: see-through and opaque ones, a one-colour dimmer, a card with an
// opaque middle, big and small.
const char* const kPictures[] = {"popup_bg.png",           "Button_home.png",
                                 "Button_next_screen.png", "Button_refresh.png",
                                 "Button_music_on.png",    "Button_music_off.png"};
const char* const kEmitters[] = {"Bubble.plist", "Clean Stars.plist"};

// The pixels that differ between two frames (0 when all agree), and where the first is.
long differingPixels(SDL_Surface* a, SDL_Surface* b, std::string& where) {
    long differing = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(a->pixels) +
                                                         size_t(y) * size_t(a->pitch));
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(b->pixels) +
                                                         size_t(y) * size_t(b->pitch));
        for (int x = 0; x < a->w; ++x)
            if (ra[x] != rb[x] && differing++ == 0)
                where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return differing;
}

struct Canvases {
    explicit Canvases(engine::Size size, bool prescaled) : kept(size), whole(size) {
        whole.scene().setRedrawWhole(true);
        if (prescaled)
            for (auto* c : {&kept, &whole})
                c->textures().setPrescale(engine::director().view()->scale());
    }
    // Both draw the director's scene; the number of pixels that differ (0 when all agree).
    long drawAndCompare(std::string& where) {
        kept.drawFrame();
        whole.drawFrame();
        return differingPixels(kept.surface(), whole.surface(), where);
    }
    const engine::sdl::SceneRenderer& keptScene() { return kept.scene(); }
    engine::sdl::OffscreenCanvas kept, whole;
};

// Drawn as a window on the software renderer draws: a frame of the layout an X11 window has
// (RGB888), pictures scaled by nearest pixels and held at the size they show.
struct WindowLikeCanvases {
    explicit WindowLikeCanvases(engine::Size size) : frames(size, SDL_PIXELFORMAT_RGB888, true) {}
    long drawAndCompare(std::string& where) {
        frames.kept.drawing->drawFrame();
        frames.whole.drawing->drawFrame();
        return differingPixels(frames.kept.surface, frames.whole.surface, where);
    }
    const engine::sdl::SceneRenderer& keptScene() const { return *frames.kept.drawing; }
    test::WindowLikeFrames frames;
};

class Random {
  public:
    explicit Random(uint32_t seed) : seed_(seed) {}
    float unit() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return float(seed_ >> 8) / float(1u << 24);
    }
    int below(int n) { return std::min(n - 1, int(unit() * float(n))); }
    float between(float a, float b) { return a + (b - a) * unit(); }

  private:
    uint32_t seed_;
};

class FrameRedraw : public ::testing::TestWithParam<bool> {};

// A scene of sprites, buttons, emitters and a wave, changed at random between frames.
TEST_P(FrameRedraw, RandomChangesDrawTheSamePixelsAsAFullRedraw) {
    test::Harness harness({600, 800});
    auto scene = engine::Scene::create();
    engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
    harness.run(std::move(scene));
    Canvases canvases({600, 800}, GetParam());
    Random random(GetParam() ? 7 : 11);
    const engine::Size visible = engine::director().visibleSize();

    std::vector<engine::Node*> nodes;
    auto addSprite = [&](engine::Node* parent) {
        auto* s = parent->addChild(engine::Sprite::create(kPictures[1 + random.below(5)]),
                                   random.below(9) - 4);
        s->setPosition({random.between(0, visible.width), random.between(0, visible.height)});
        nodes.push_back(s);
    };
    for (int i = 0; i < 16; ++i) addSprite(layer);
    auto* dimmer = layer->addChild(engine::Sprite::create(kPictures[0]), 1);
    dimmer->setPosition({200, 300});
    dimmer->setOpacity(120);
    nodes.push_back(dimmer);
    auto* button = layer->addChild(
        engine::ImageButton::create("Button_home.png", "Button_refresh.png", nullptr), 2);
    button->setPosition({300, 300});
    nodes.push_back(button);
    std::vector<engine::Emitter*> emitters;
    for (const char* file : kEmitters) {
        emitters.push_back(layer->addChild(engine::Emitter::create(file), 5));
        emitters.back()->setPosition({random.between(100, 600), random.between(100, 900)});
    }
    engine::WaveGrid* grid = layer->addChild(engine::WaveGrid::create(), 3);
    grid->addChild(engine::Sprite::create("Button_next_screen.png"))->setPosition({400, 500});
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));

    int partial = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // A few changes a frame, now and then none or very many.
        const int changes = frame % 17 == 0 ? 0 : frame % 23 == 0 ? 30 : 1 + random.below(3);
        for (int c = 0; c < changes; ++c) {
            engine::Node* n = nodes[size_t(random.below(int(nodes.size())))];
            switch (random.below(10)) {
                case 0:
                    n->setPosition(n->position() +
                                   engine::Vec2(random.between(-40, 40), random.between(-40, 40)));
                    break;
                case 1:
                    n->setScale(random.below(2) ? 1.0f : random.between(0.3f, 2.5f));
                    break;
                case 2:
                    n->setRotation(random.below(2) ? 0.0f : random.between(-180, 180));
                    break;
                case 3:
                    n->setScaleX(-n->scaleX());
                    break;  // mirrored
                case 4:     // skewed under a turned parent
                    n->setScaleY(random.below(2) ? n->scaleX() : random.between(0.3f, 2.5f));
                    break;
                case 5:
                    if (auto* s = dynamic_cast<engine::Sprite*>(n))
                        s->setOpacity(random.below(3) == 0 ? 255 : random.below(256));
                    break;
                case 6:
                    n->setVisible(!n->isVisible());
                    break;
                case 7:
                    if (auto* s = dynamic_cast<engine::Sprite*>(n))
                        s->setPicture(kPictures[1 + random.below(5)]);
                    break;
                case 8:
                    addSprite(random.below(4) == 0 ? n : layer);
                    break;
                case 9:
                    if (n != button && n->children().empty() && nodes.size() > 8) {
                        nodes.erase(std::find(nodes.begin(), nodes.end(), n));
                        n->removeFromParent();
                    }
                    break;
            }
        }
        if (frame % 40 == 20) button->setPressed(!button->isPressed());
        // Time runs on some frames only: the wave and the particles stand still in between.
        if (frame % 4 == 0) harness.step();
        std::string where;
        ASSERT_EQ(canvases.drawAndCompare(where), 0) << "frame " << frame << ", first at " << where;
        const auto& redrawn = canvases.keptScene().redrawn();
        partial += !redrawn.empty() && (redrawn.size() > 1 || redrawn[0].w < 600);
    }
    // Most frames were drawn in part (the test is about those).
    EXPECT_GT(partial, GetParam() ? 160 : 60);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FrameRedraw, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Prescaled" : "AsMade"; });

// A frame that did not change draws nothing, and a small change draws only round itself.
TEST(FrameRedrawCost, AStillFrameDrawsNothingAndAMoveDrawsOnlyWhereItWasAndIs) {
    test::Harness harness({600, 800});
    auto scene = engine::Scene::create();
    engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
    layer->addChild(engine::Sprite::create("popup_bg.png"))->setPosition({384, 512});
    engine::Sprite* moving = layer->addChild(engine::Sprite::create("Button_home.png"), 1);
    moving->setPosition({200, 200});
    harness.run(std::move(scene));
    engine::sdl::OffscreenCanvas canvas({600, 800});
    canvas.drawFrame();
    ASSERT_EQ(canvas.scene().redrawn().size(), 1u);  // the first frame is drawn whole
    EXPECT_EQ(canvas.scene().redrawn()[0].w, 600);
    canvas.drawFrame();
    EXPECT_TRUE(canvas.scene().redrawn().empty());
    moving->setPosition({210, 200});
    canvas.drawFrame();
    ASSERT_EQ(canvas.scene().redrawn().size(), 1u);
    const SDL_Rect r = canvas.scene().redrawn()[0];
    EXPECT_LT(long(r.w) * r.h, 600L * 800 / 10);
    canvas.drawFrame();
    EXPECT_TRUE(canvas.scene().redrawn().empty());
}

// The whole game, as the autoplay plays it, drawn both ways every few frames.
template <class Pair>
void playTheGameBothWays(Pair& canvases, int width) {
    game::Autoplay play;
    game::appendFullScript(play, {1, 2, 3, 4, 5});
    long compared = 0, partial = 0;
    for (int frame = 0; frame < 60 * 60 * 20 && !play.finished(); ++frame) {
        if (!play.update(test::kFrame)) break;
        engine::director().step(test::kFrame);
        if (frame % 5 != 0) continue;
        std::string where;
        ASSERT_EQ(canvases.drawAndCompare(where), 0)
            << "frame " << frame << " (" << play.waitingFor() << "), first at " << where;
        ++compared;
        const auto& redrawn = canvases.keptScene().redrawn();
        partial += redrawn.empty() || redrawn[0].w < width || redrawn.size() > 1;
    }
    EXPECT_TRUE(play.finished()) << play.waitingFor();
    // Most frames of the game draw only part of the frame.
    EXPECT_GT(partial * 2, compared) << partial << " of " << compared;
}

TEST(FrameRedrawGame, EveryLevelPlayedDrawsTheSamePixelsAsAFullRedraw) {
    test::Harness h({600, 800}, /*makeView=*/false);
    ASSERT_TRUE(test::launchGame());
    Canvases canvases({600, 800}, true);
    playTheGameBothWays(canvases, 600);
}

// A phone-shaped window: the art is squeezed across it, so its see-through pictures (the level's
// parts, the level-complete popup's panel) are drawn scaled, and partly drawn again.
TEST(FrameRedrawGame, EveryLevelPlayedInAPhoneShapedWindowDrawsTheSamePixelsAsAFullRedraw) {
    test::Harness h({540, 960}, /*makeView=*/false);
    ASSERT_TRUE(test::launchGame());
    WindowLikeCanvases canvases({540, 960});
    playTheGameBothWays(canvases, 540);
}

}  // namespace
