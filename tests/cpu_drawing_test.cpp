// The software renderer's own pixel paths draw what SDL's plain blend draws: the whole game,
// played by the autoplay on a 768 x 1024 frame, is drawn at every stage with the fast paths and
// through the reference alone (engine::sdl::setReferenceOnly), and every pixel's colour is
// compared. (The frame's own alpha byte is nobody's: the window shows colour only, and the fast
// paths leave it opaque where SDL's blend takes a little off it.)
#include "engine/sdl/cpu/cpu_drawing.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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
#include "support/sdl/window_like_frames.hpp"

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

// Pixels that differ between two frames (`mask` picks the bytes compared), and the first.
size_t differingPixels(const std::vector<Uint32>& a, const std::vector<Uint32>& b, Uint32 mask,
                       std::string& first) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (((a[i] ^ b[i]) & mask) && differing++ == 0)
            first = "(" + std::to_string(i % 540) + ", " + std::to_string(i / 540) + ")";
    return differing;
}

// See-through pictures drawn scaled (the popup's panel and the level's art squeezed across a
// narrow frame) are blended by the CPU with the sums of SDL's scaled blended copy: the same
// pixels as SDL's own, whole, and the same again where a kept frame draws only part of them.
TEST(CpuDrawing, ASeeThroughPictureDrawnScaledHasThePixelsOfSdlsScaledBlend) {
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        test::Harness harness({540, 960});
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        auto* backdrop = layer->addChild(engine::Sprite::create("L1_bg.png"), 0);
        backdrop->setAnchorPoint({0, 0});
        backdrop->setScaleX(0.75f);
        struct Shown {
            const char* picture;
            engine::Vec2 at;
            float sx, sy;
            int opacity;
        };
        // Squeezed and stretched, at fractions of a pixel, faded or not, overlapping.
        const Shown shown[] = {
            {"LevelCmplt_Popup.png", {288, 512}, 0.75f, 1.0f, 255},
            {"Button_home.png", {150.3f, 700.6f}, 0.5f, 0.62f, 255},
            {"Button_next_screen.png", {301.7f, 420.2f}, 1.3f, 0.9f, 200},
            {"Button_refresh.png", {420.5f, 250.5f}, 0.33f, 0.33f, 255},
            {"popup_bg.png", {288, 512}, 0.21f, 0.17f, 90},
            {"Button_music_on.png", {100.1f, 200.9f}, 2.1f, 1.7f, 1},
            {"Button_music_off.png", {480.4f, 860.3f}, 0.75f, 1.0f, 128},
        };
        std::vector<engine::Sprite*> sprites;
        for (const Shown& s : shown) {
            auto* sprite = layer->addChild(engine::Sprite::create(s.picture), 1);
            sprite->setPosition(s.at);
            sprite->setScaleX(s.sx);
            sprite->setScaleY(s.sy);
            sprite->setOpacity(s.opacity);
            sprites.push_back(sprite);
        }
        // A small picture that wanders under the others, so the kept frame draws parts of them.
        auto* wanderer = layer->addChild(engine::Sprite::create("Button_home.png"), 0);
        harness.run(std::move(scene));
        test::WindowLikeFrames frames({540, 960}, format, false);
        ReferenceOff restore;

        int partial = 0;
        for (int frame = 0; frame < 24; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            wanderer->setPosition({60.0f + 19.3f * float(frame), 300.0f + 23.7f * float(frame)});
            if (frame % 6 == 5) sprites[2]->setOpacity(40 + 9 * frame);
            frames.kept.drawing->drawFrame();
            frames.whole.drawing->drawFrame();
            const std::vector<Uint32> kept = pixelsOf(frames.kept.surface);
            std::string first;
            EXPECT_EQ(differingPixels(kept, pixelsOf(frames.whole.surface), 0xffffffff, first), 0u)
                << "kept against whole, first at " << first;
            const auto& redrawn = frames.kept.drawing->redrawn();
            partial += redrawn.empty() || redrawn.size() > 1 || redrawn[0].w < 540;
            // SDL's own scaled blended copies of the same pictures.
            engine::sdl::setReferenceOnly(true);
            frames.whole.drawing->drawFrame();
            engine::sdl::setReferenceOnly(false);
            EXPECT_EQ(differingPixels(kept, pixelsOf(frames.whole.surface), 0xffffff, first), 0u)
                << "against SDL's blend, first at " << first;
        }
        EXPECT_GT(partial, 20);
    }
}

}  // namespace
