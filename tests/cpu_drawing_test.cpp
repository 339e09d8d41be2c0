// The software renderer's own pixel paths draw what SDL's plain blend draws: the whole game,
// played by the autoplay on a 768 x 1024 frame, is drawn at every stage with the fast paths and
// through the reference alone (engine::sdl::setReferenceOnly), and every pixel's colour is
// compared. (The frame's own alpha byte is nobody's: the window shows colour only, and the fast
// paths leave it opaque where SDL's blend takes a little off it.)
#include "engine/sdl/cpu/cpu_drawing.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/sprite.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"

namespace {

std::vector<Uint32> pixelsOf(SDL_Surface* s) {
    std::vector<Uint32> out(size_t(s->w) * size_t(s->h));
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(s->w),
                    static_cast<const Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch),
                    size_t(s->w) * 4);
    return out;
}

// The frame drawn until two drawings in a row agree, so pictures still going up do not count.
std::vector<Uint32> settledFrame(engine::sdl::OffscreenCanvas& canvas) {
    canvas.drawFrame();
    std::vector<Uint32> last = pixelsOf(canvas.surface());
    for (int tries = 0; tries < 20; ++tries) {
        canvas.drawFrame();
        std::vector<Uint32> now = pixelsOf(canvas.surface());
        if (now == last) break;
        last = std::move(now);
    }
    return last;
}

struct ReferenceOff {
    ~ReferenceOff() { engine::sdl::setReferenceOnly(false); }
};

TEST(CpuDrawing, EveryStageDrawnThroughTheReferenceAloneHasTheSamePixels) {
    test::Harness h({768, 1024}, /*makeView=*/false);
    ASSERT_TRUE(test::launchGame());
    engine::sdl::OffscreenCanvas canvas({768, 1024});
    ASSERT_TRUE(canvas.ok());
    ReferenceOff restore;
    int stages = 0;
    game::Autoplay::setScreenshotHook([&](const std::string& name) {
        ++stages;
        engine::sdl::setReferenceOnly(false);
        const std::vector<Uint32> fast = settledFrame(canvas);
        engine::sdl::setReferenceOnly(true);
        canvas.drawFrame();
        const std::vector<Uint32> reference = pixelsOf(canvas.surface());
        engine::sdl::setReferenceOnly(false);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < fast.size(); ++i)
            if (((fast[i] ^ reference[i]) & 0xffffff) && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << "stage " << name << ": first at (" << first % 768 << ", "
                                 << first / 768 << "): " << std::hex << fast[first] << " drawn, "
                                 << reference[first] << " by the reference";
    });
    game::Autoplay play;
    game::appendFullScript(play, {1, 2, 3, 4, 5});
    for (int frame = 0; frame < 60 * 60 * 20 && !play.finished(); ++frame) {
        if (!play.update(test::kFrame)) break;
        engine::director().step(test::kFrame);
    }
    game::Autoplay::setScreenshotHook(nullptr);
    EXPECT_TRUE(play.finished()) << play.waitingFor();
    EXPECT_GT(stages, 10);
}

// Opaque backgrounds drawn stretched (the level's art on a narrow frame is squeezed across) are
// stretched once and copied: the pixels of SDL's own scaled copy, on a frame of each layout a
// window or a canvas has, with the pictures as made and held at the size they show.
TEST(CpuDrawing, AStretchedOpaquePictureHasThePixelsOfSdlsScaledCopy) {
    struct Case {
        Uint32 format;
        bool linear;
    };
    for (const Case& c : {Case{SDL_PIXELFORMAT_RGB888, false}, Case{SDL_PIXELFORMAT_ARGB8888, true},
                          Case{SDL_PIXELFORMAT_ARGB8888, false}}) {
        SCOPED_TRACE(testing::Message()
                     << SDL_GetPixelFormatName(c.format) << ", linear " << c.linear);
        test::Harness harness({540, 960});
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        // The first fills the frame exactly (540 x 960 of a 768 x 1024 picture, 1.0 tall).
        const float scales[][2] = {
            {0.75f, 1.0f}, {0.75f, 1.0f}, {0.5f, 0.62f}, {1.3f, 0.9f}, {0.33f, 0.33f}};
        const char* const pictures[] = {"L1_bg.png", "L1_bg.png", "L2_bg.png", "L1_bg.png",
                                        "L2_bg.png"};
        for (int i = 0; i < 5; ++i) {
            auto* sprite = layer->addChild(engine::Sprite::create(pictures[i]), i);
            sprite->setAnchorPoint({0, 0});
            sprite->setPosition(
                i == 0 ? engine::Vec2{0, 0}
                       : engine::Vec2{10.3f + 40.0f * float(i), 7.6f + 30.0f * float(i)});
            sprite->setScaleX(scales[i][0]);
            sprite->setScaleY(scales[i][1]);
        }
        harness.run(std::move(scene));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, c.format);
        engine::sdl::setReferenceOnly(false);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        {
            engine::sdl::TextureCache textures(renderer, 1, c.linear);
            ASSERT_TRUE(textures.isOpaque(textures.get("L1_bg.png")));
            engine::sdl::SceneRenderer drawing(renderer, textures);
            drawing.setOutputSurface(surface);
            drawing.setRedrawWhole(true);
            drawing.drawFrame();
            const std::vector<Uint32> fast = pixelsOf(surface);
            engine::sdl::setReferenceOnly(true);
            drawing.drawFrame();
            engine::sdl::setReferenceOnly(false);
            const std::vector<Uint32> reference = pixelsOf(surface);
            size_t differing = 0;
            for (size_t i = 0; i < fast.size(); ++i)
                differing += ((fast[i] ^ reference[i]) & 0xffffff) != 0;
            EXPECT_EQ(differing, 0u);
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
}

}  // namespace
