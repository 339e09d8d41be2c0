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
#include "support/random_scene.hpp"
#include "support/sdl/window_like_frames.hpp"

namespace {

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

class FrameRedraw : public ::testing::TestWithParam<bool> {};

// A scene of sprites, buttons, emitters and a wave, changed at random between frames.
TEST_P(FrameRedraw, RandomChangesDrawTheSamePixelsAsAFullRedraw) {
    test::Harness harness({600, 800});
    auto scene = engine::Scene::create();
    engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
    harness.run(std::move(scene));
    Canvases canvases({600, 800}, GetParam());
    test::RandomScene changes(*layer, GetParam() ? 7 : 11);

    int partial = 0;
    for (int frame = 0; frame < 400; ++frame) {
        changes.change(frame);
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
