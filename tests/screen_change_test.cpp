// A new screen comes in without the drawing thread decoding or converting a picture: every picture
// a screen shows (its sprites, its flip-books, what it names ahead) is asked for as the screen
// arrives and is made ready by the decoder's threads while the fade still shows the old one, and
// a picture SDL would convert to make its texture is converted there too. The whole game is
// played by the autoplay and drawn every frame as a window on the software renderer draws it,
// with the spare time a window has between frames given to the decoder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/picture_decoder.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/view.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"

namespace {

// A window-like frame with the window's decoder: pictures decoded on worker threads, made at the
// size they show, uploaded between frames.
struct DecodingWindow {
    explicit DecodingWindow(engine::Size size)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32,
                                                 SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          textures(renderer, engine::sdl::pictureScaleForView(), false, &decoder),
          drawing(renderer, textures) {
        decoder.setScale(engine::director().view()->scale() / float(textures.pictureScale()));
        textures.setPrescale(engine::director().view()->scale());
        drawing.setOutputSurface(surface);
        engine::setPicturePreparer(
            [this](const engine::Picture* picture) { drawing.prepareLater(picture); });
    }
    ~DecodingWindow() {
        engine::setPicturePreparer({});
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    DecodingWindow(const DecodingWindow&) = delete;
    DecodingWindow& operator=(const DecodingWindow&) = delete;

    // What a window's spare time between frames does: everything asked for is decoded and sent up
    // before the next frame (waiting here for the workers, never for a set time).
    void spareTime() {
        for (;;) {
            textures.uploadDecoded(1.0);
            if (decoder.pending() == 0 && !textures.uploading()) return;
            SDL_Delay(1);
        }
    }

    SDL_Surface* surface;
    SDL_Renderer* renderer;
    engine::sdl::PictureDecoder decoder;  // outlives the cache
    engine::sdl::TextureCache textures;
    engine::sdl::SceneRenderer drawing;
};

class ScreenChange : public ::testing::TestWithParam<engine::Size> {};

// A screen has come in a second after its fade has ended (Level 1's dog first blinks by then).
constexpr int kArrivalFrames = 60;

TEST_P(ScreenChange, EveryScreenOfTheGameComesInWithItsPicturesReady) {
    test::Harness h(GetParam(), /*makeView=*/false);
    ASSERT_TRUE(test::launchGame());
    DecodingWindow window(GetParam());
    ASSERT_NE(window.renderer, nullptr) << SDL_GetError();
    // The first screen has nothing before it to hide its decoding behind.
    window.drawing.drawFrame();
    window.spareTime();

    game::Autoplay play;
    game::appendFullScript(play, {1, 2, 3, 4, 5});
    std::vector<std::string> late;
    const engine::Node* shown = engine::director().runningScene();
    int screens = 0, arriving = 0;  // frames left of the screen coming in (its fade and a second)
    for (int frame = 0; frame < 60 * 60 * 20 && !play.finished(); ++frame) {
        if (!play.update(test::kFrame)) break;
        engine::director().step(test::kFrame);
        if (engine::director().runningScene() != shown) {
            shown = engine::director().runningScene();
            ++screens;
            arriving = kArrivalFrames;
        }
        if (engine::director().isFading()) arriving = kArrivalFrames;
        const uint64_t before = window.textures.decodedWhenDrawn();
        window.drawing.drawFrame();
        if (arriving > 0 && window.textures.decodedWhenDrawn() != before)
            late.push_back("frame " + std::to_string(frame) + " (" + play.waitingFor() + ")");
        arriving = std::max(0, arriving - 1);
        window.spareTime();
    }
    EXPECT_TRUE(play.finished()) << play.waitingFor();
    EXPECT_GE(screens, 10) << "menu, level select and each level with its way on";
    EXPECT_TRUE(late.empty()) << "decoded as they were drawn: " << ::testing::PrintToString(late);
    // Any conversion is the workers' (the cheapest place for it), never the drawing thread's.
    EXPECT_EQ(window.textures.convertedHere(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScreenChange,
                         ::testing::Values(engine::Size{600, 800}, engine::Size{1080, 1920}),
                         test::FrameName());

}  // namespace
