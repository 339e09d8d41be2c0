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
#include "engine/sdl/offscreen_canvas.hpp"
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

}  // namespace
