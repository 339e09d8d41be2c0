// The software renderer's fast drawing paths against SDL's own blend, case by case: each path
// must give the pixels of the plain blended copy (or, for the wave's mesh, of SDL's blit of the
// same picture) that it stands in for. A scene of one picture over a busy backdrop is drawn by
// the scene renderer, then the same textures are copied by SDL at the same places with blending
// on, and every pixel's colour is compared; the mesh warp is held against SDL_BlitSurface of its
// source; the texture cache's record of what a texture holds must follow the texture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/cpu/cpu_drawing.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/sprite.hpp"
#include "support/harness.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

uint32_t& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// A picture w x h whose pixel (x, y) is colour(x, y) (ARGB), saved as a PNG.
void savePicture(const fs::path& file, int w, int h,
                 const std::function<uint32_t(int, int)>& colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) at(s, x, y) = colour(x, y);
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Colours that change from pixel to pixel, so a blend that rounds or weighs differently shows.
uint32_t busy(int x, int y) {
    const uint32_t r = uint32_t(x * 7 + y * 3) & 0xff, g = uint32_t(x * 2 + y * 11 + 40) & 0xff,
                   b = uint32_t((x ^ y) * 5) & 0xff;
    return r << 16 | g << 8 | b;
}

// The pictures the cases draw, written once for the whole program.
const fs::path& pictures() {
    static const test::TempFolder folder("fast-paths");
    static const bool written = [] {
        const fs::path& d = folder.path();
        savePicture(d / "backdrop.png", 768, 1024,
                    [](int x, int y) { return 0xff000000u | busy(x, y); });
        // One colour: the popup's dimmer, a pale haze, an opaque tint.
        savePicture(d / "dimmer.png", 40, 40, [](int, int) { return 0x8c000000u; });
        savePicture(d / "haze.png", 40, 40, [](int, int) { return 0x5af0f0ffu; });
        savePicture(d / "tint.png", 40, 40, [](int, int) { return 0xffc83c14u; });
        // A card: clear corners, a soft frame 4 pixels wide, an opaque busy middle.
        savePicture(d / "card.png", 60, 40, [](int x, int y) {
            const bool edgeX = x < 4 || x >= 56, edgeY = y < 4 || y >= 36;
            if (edgeX && edgeY) return 0u;
            if (edgeX || edgeY) return 0x70402060u;
            return 0xff000000u | busy(x + 30, y);
        });
        // Opaque and busy; see-through all over at one alpha; opaque and half see-through
        // pixels side by side (their alphas share a bit).
        savePicture(d / "photo.png", 50, 50, [](int x, int y) { return 0xff000000u | busy(y, x); });
        savePicture(d / "glass.png", 50, 50,
                    [](int x, int y) { return 0xc0000000u | busy(x, y + 9); });
        savePicture(d / "speckled.png", 50, 50, [](int x, int y) {
            return ((x + y) % 2 ? 0xff000000u : 0x80000000u) | busy(x + 3, y);
        });
        return true;
    }();
    (void)written;
    return folder.path();
}

struct Shown {
    const char* picture;
    engine::Vec2 at;  // design point of its middle
    float scale = 1;
    int opacity = 255;
};

struct SceneCase {
    const char* what;
    Shown shown;
    int canvasWidth = 768;  // wider than the frame: black bars either side of it
};

std::vector<uint32_t> pixelsOf(SDL_Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) out.push_back(at(s, x, y) & 0xffffff);
    return out;
}

class FastPaths : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    FastPaths() { engine::setAssetRoot(pictures().string()); }

    // The backdrop over the whole 768 x 1024 frame and `shown` over it, drawn by the scene
    // renderer and then by SDL's own blended copies; the two frames' colours.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> drawBothWays(const SceneCase& c) {
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        harness.run(std::move(scene));
        const Shown backdrop{"backdrop.png", {384, 512}};
        std::vector<const Shown*> drawn = {&backdrop, &c.shown};
        for (const Shown* s : drawn) {
            auto* sprite = layer->addChild(engine::Sprite::create(s->picture));
            sprite->setPosition(s->at);
            sprite->setScale(s->scale);
            sprite->setOpacity(s->opacity);
        }
        engine::sdl::OffscreenCanvas canvas({float(c.canvasWidth), 1024});
        canvas.drawFrame();
        const std::vector<uint32_t> fast = pixelsOf(canvas.surface());

        // SDL's own: each texture copied with blending at the picture's opacity, in the frame.
        SDL_Renderer* r = canvas.renderer();
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const float left = float(c.canvasWidth - 768) / 2;
        const SDL_Rect frame{int(left), 0, 768, 1024};
        SDL_RenderSetClipRect(r, &frame);
        for (const Shown* s : drawn) {
            SDL_Texture* texture = canvas.textures().get(s->picture);
            int w = 0, h = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
            const SDL_FRect to{left + s->at.x - float(w) * s->scale / 2,
                               1024 - s->at.y - float(h) * s->scale / 2, float(w) * s->scale,
                               float(h) * s->scale};
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(texture, Uint8(s->opacity));
            SDL_RenderCopyExF(r, texture, nullptr, &to, 0.0, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
        return {fast, pixelsOf(canvas.surface())};
    }

    void expectSamePixels(const SceneCase& c) {
        SCOPED_TRACE(c.what);
        const auto [fast, sdl] = drawBothWays(c);
        ASSERT_EQ(fast.size(), sdl.size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < fast.size(); ++i)
            if (fast[i] != sdl[i] && differing++ == 0) first = i;
        const size_t w = size_t(c.canvasWidth);
        EXPECT_EQ(differing, 0u) << "first at (" << first % w << ", " << first / w
                                 << "): " << std::hex << fast[first] << " drawn, " << sdl[first]
                                 << " by SDL's blend";
    }

    test::Harness harness{{768, 1024}};
};

// The one-colour fill: a see-through colour blended in place, an opaque one filled, at every
// opacity a fade passes through (the colour's own alpha times the picture's, rounded as SDL does).
TEST_F(FastPaths, AOneColourPictureIsFilledAsSdlBlendsItAtAnyOpacity) {
    for (int opacity : {255, 254, 200, 129, 128, 100, 77, 3, 1}) {
        SCOPED_TRACE(testing::Message() << "opacity " << opacity);
        expectSamePixels({"the dimmer", {"dimmer.png", {384, 512}, 10.0f, opacity}});
        expectSamePixels({"an opaque tint", {"tint.png", {300, 600}, 4.0f, opacity}});
        expectSamePixels({"a pale haze", {"haze.png", {400, 500}, 6.0f, opacity}});
    }
}

// The dimmer blended straight into the frame keeps to the frame: a window wider than it shows
// black bars either side, and a dimmer bigger than the frame leaves them black.
TEST_F(FastPaths, ADimmerPastTheFrameLeavesTheLetterboxBarsAlone) {
    for (int opacity : {255, 128}) {
        SCOPED_TRACE(testing::Message() << "opacity " << opacity);
        expectSamePixels(
            {"a haze wider than the frame", {"haze.png", {384, 512}, 30, opacity}, 900});
        expectSamePixels(
            {"the dimmer wider than the frame", {"dimmer.png", {384, 512}, 30, opacity}, 900});
    }
}

// The opaque-middle copy: only a card at its own size on whole pixels, at full opacity, has its
// middle copied; anywhere else (half a pixel aside, scaled, faded) it is blended whole.
TEST_F(FastPaths, ACardsOpaqueMiddleIsCopiedOnlyWhereThatLooksTheSame) {
    const SceneCase cases[] = {
        {"on whole pixels", {"card.png", {300, 500}}},
        {"half a pixel right", {"card.png", {300.5f, 500}}},
        {"half a pixel down", {"card.png", {300, 499.5f}}},
        {"a quarter of a pixel aside both ways", {"card.png", {300.25f, 500.75f}}},
        {"half a pixel left, past the frame's edge", {"card.png", {10.5f, 500}}},
        {"scaled", {"card.png", {300, 500}, 1.5f}},
        {"faded", {"card.png", {300, 500}, 1, 200}},
        {"nearly opaque", {"card.png", {300, 500}, 1, 254}},
        {"faded and half a pixel aside", {"card.png", {300.5f, 500.5f}, 1, 128}},
    };
    for (const SceneCase& c : cases) expectSamePixels(c);
}

// Pictures drawn without blending must be those with nothing to blend: an opaque picture that is
// faded blends, and so do see-through ones however their alphas look alike.
TEST_F(FastPaths, OnlyOpaquePicturesAtFullOpacityAreCopiedUnblended) {
    const SceneCase cases[] = {
        {"an opaque picture", {"photo.png", {200, 300}}},
        {"an opaque picture faded", {"photo.png", {200, 300}, 1, 128}},
        {"an opaque picture nearly opaque", {"photo.png", {200, 300}, 1, 254}},
        {"an opaque picture scaled and faded", {"photo.png", {200, 300}, 2.5f, 90}},
        {"alpha 192 everywhere", {"glass.png", {500, 700}}},
        {"alpha 255 and 128 side by side", {"speckled.png", {500, 700}}},
        {"alpha 255 and 128 side by side, scaled", {"speckled.png", {500, 700}, 3}},
    };
    for (const SceneCase& c : cases) expectSamePixels(c);
}

// ---- the wave's mesh over the frame ------------------------------------------------------------

// A mesh that leaves its picture where it is: columns of vertices at `us` and rows at `vs` (in
// the picture's pixels), each vertex drawn at kCorner plus its own picture position, two
// triangles a cell.
struct Grid {
    const char* what;
    std::vector<float> us, vs;
};

constexpr int kSourceW = 64, kSourceH = 48, kFrameW = 72, kFrameH = 56, kCorner = 3;

void meshOf(const Grid& g, std::vector<engine::sdl::MeshVertex>& vertices,
            std::vector<int>& indices) {
    const int across = int(g.us.size()) - 1, down = int(g.vs.size()) - 1;
    for (float v : g.vs)
        for (float u : g.us) vertices.push_back({kCorner + u, kCorner + v, u, v});
    for (int r = 0; r < down; ++r)
        for (int i = 0; i < across; ++i) {
            const int tl = r * (across + 1) + i, tr = tl + 1, bl = tl + across + 1, br = bl + 1;
            indices.insert(indices.end(), {tl, tr, br, tl, br, bl});
        }
}

// Laid over a frame through any such mesh, with the clear tiles skipped or not, the picture must
// give the pixels SDL's own blit of it gives: each pixel laid once, tiles that only lets the
// frame show through a little (a soft shadow) laid like any other.
TEST(FastPathsMesh, APictureLaidOverTheFrameThroughItsMeshBlendsAsSdlsBlit) {
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // 16 x 16 tiles along the top: clear, a soft shadow (alpha 90 and 30), opaque, and mixed;
    // below them every kind of pixel at random.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, kSourceW, kSourceH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < kSourceH; ++y)
        for (int x = 0; x < kSourceW; ++x) {
            const uint32_t kind = y < 16 ? uint32_t(x / 16) : next() % 4;
            const uint32_t alpha = kind == 0   ? 0
                                   : kind == 1 ? ((x + y) % 3 ? 90 : 30)
                                   : kind == 2 ? 255
                                               : next() >> 24;
            at(picture, x, y) = alpha << 24 | (next() & 0xffffff);
        }
    std::vector<uint32_t> source(size_t(kSourceW * kSourceH));
    for (int y = 0; y < kSourceH; ++y)
        for (int x = 0; x < kSourceW; ++x) source[size_t(y * kSourceW + x)] = at(picture, x, y);
    std::vector<uint8_t> tileBytes;
    engine::sdl::ClearTiles tiles;
    engine::sdl::findClearTiles({source.data(), kSourceW, kSourceH, kSourceW}, tileBytes, tiles);
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);

    std::vector<float> waveUs, waveVs;
    for (int i = 0; i <= 10; ++i)
        waveUs.push_back(6.4f * float(i)), waveVs.push_back(4.8f * float(i));
    const Grid grids[] = {
        {"one cell", {0, 64}, {0, 48}},
        {"cells meeting between pixels", {0, 16, 32, 48, 64}, {0, 16, 32, 48}},
        {"cells meeting on pixel centres", {0, 10.5f, 31.5f, 64}, {0, 7.5f, 20.5f, 48}},
        {"a wave's 10 x 10 cells", waveUs, waveVs},
    };
    for (const Grid& g : grids) {
        std::vector<engine::sdl::MeshVertex> vertices;
        std::vector<int> indices;
        meshOf(g, vertices, indices);
        for (bool withTiles : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << g.what << (withTiles ? ", clear tiles skipped" : ""));
            SDL_Surface* expected =
                SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
            ASSERT_NE(expected, nullptr);
            for (int y = 0; y < kFrameH; ++y)
                for (int x = 0; x < kFrameW; ++x) at(expected, x, y) = next() | 0xff000000u;
            std::vector<uint32_t> got;
            for (int y = 0; y < kFrameH; ++y)
                for (int x = 0; x < kFrameW; ++x) got.push_back(at(expected, x, y));
            SDL_Rect to{kCorner, kCorner, kSourceW, kSourceH};
            ASSERT_EQ(SDL_BlitSurface(picture, nullptr, expected, &to), 0);
            engine::sdl::warpMeshOver({source.data(), kSourceW, kSourceH, kSourceW},
                                      {got.data(), kFrameW, kFrameH, kFrameW}, vertices.data(),
                                      int(vertices.size()), indices.data(), int(indices.size()),
                                      withTiles ? &tiles : nullptr);
            int differing = 0;
            for (int y = 0; y < kFrameH; ++y)
                for (int x = 0; x < kFrameW; ++x) {
                    const uint32_t want = at(expected, x, y) & 0xffffff;
                    const uint32_t have = got[size_t(y * kFrameW + x)] & 0xffffff;
                    if (want != have && differing++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << have
                                      << " laid, " << want << " by SDL's blit";
                }
            EXPECT_EQ(differing, 0);
            SDL_FreeSurface(expected);
        }
    }
    SDL_FreeSurface(picture);
}

// The wave moves its picture by fractions of a pixel: a sharp edge moved so is mixed across the
// pixel it now falls in (as the still picture's own soft edges are), not stepped to the nearest.
TEST(FastPathsMesh, AnEdgeMovedByPartOfAPixelIsMixedNotStepped) {
    // Four black columns then four white ones, eight rows.
    std::vector<uint32_t> source(64);
    for (int i = 0; i < 64; ++i) source[size_t(i)] = i % 8 < 4 ? 0xff000000u : 0xffffffffu;
    struct Case {
        float dx;
        uint32_t atEdge;  // the pixel the edge now falls in (column 4)
    };
    const Case cases[] = {
        {0, 0xffffffffu}, {0.25f, 0xffbfbfbfu}, {0.5f, 0xff7f7f7fu}, {0.75f, 0xff3f3f3fu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moved right by " << c.dx);
        std::vector<uint32_t> out(64, 0);
        const engine::sdl::MeshVertex mesh[] = {
            {c.dx, 0, 0, 0}, {8 + c.dx, 0, 8, 0}, {c.dx, 8, 0, 8}, {8 + c.dx, 8, 8, 8}};
        const int triangles[] = {0, 1, 3, 0, 3, 2};
        engine::sdl::warpMesh({source.data(), 8, 8, 8}, {out.data(), 8, 8, 8}, mesh, 4, triangles,
                              6);
        EXPECT_EQ(out[8 * 3 + 4], c.atEdge);
        EXPECT_EQ(out[8 * 3 + 2], 0xff000000u);  // left of the edge, still black
        EXPECT_EQ(out[8 * 3 + 6], 0xffffffffu);  // right of it, still white
    }
}

// ---- what the texture cache found in a texture ------------------------------------------------

// The cache remembers what it found in each texture's pixels (opaque, one colour, an opaque
// middle) to draw it the cheapest way. A texture it destroys (trimmed over its budget, or remade
// for a new size) takes that with it: a later texture, which may well be made at the same
// address, says only what its own pixels hold.
TEST_F(FastPaths, ATextureTheCacheDestroysTakesWhatWasFoundInItAlong) {
    engine::sdl::OffscreenCanvas canvas({768, 1024});
    engine::sdl::TextureCache& cache = canvas.textures();
    const auto expectSeeThrough = [&](const char* picture, const char* after) {
        SCOPED_TRACE(testing::Message() << picture << ", " << after);
        SDL_Texture* texture = cache.get(picture);
        ASSERT_NE(texture, nullptr);
        SDL_Color colour;
        SDL_Rect core;
        EXPECT_FALSE(cache.isOpaque(texture));
        EXPECT_FALSE(cache.uniformColour(texture, colour));
        EXPECT_FALSE(cache.opaqueCore(texture, core));
    };
    // Room for one of the 50 x 50 pictures at a time: each new one trims the one before it, and
    // the next is made once that one's texture is gone.
    cache.setBudgetBytes(50 * 50 * 4);
    for (int round = 0; round < 8; ++round) {
        SDL_Texture* photo = cache.get("photo.png");
        ASSERT_NE(photo, nullptr);
        EXPECT_TRUE(cache.isOpaque(photo));
        cache.nextFrame();
        expectSeeThrough("glass.png", "the opaque picture trimmed");
        cache.nextFrame();
        expectSeeThrough("speckled.png", "the opaque picture trimmed");
        cache.nextFrame();
    }
    cache.setBudgetBytes(size_t(64) << 20);
    for (int round = 0; round < 8; ++round) {
        cache.setPrescale(round % 2 ? 0.5f : 0.75f);
        SDL_Texture* tint = cache.get("tint.png");
        SDL_Color colour;
        EXPECT_TRUE(cache.uniformColour(tint, colour));
        cache.setPrescale(round % 2 ? 0.75f : 0.5f);
        cache.get("tint.png");  // remade: the old texture goes
        cache.nextFrame();
        expectSeeThrough("glass.png", "the one-colour picture remade");
        cache.nextFrame();
    }
}

}  // namespace
