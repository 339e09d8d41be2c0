// Memory across screen changes: the game goes round the main menu, the level select and the five
// levels 10,000 times, through fades, on each audio backend the program runs on (silent, and the
// mixer on SDL's dummy sound device). The live heap after 10,000 changes is what it was after
// 1,000: nothing the game, the engine or the backend keeps grows with the changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"
#include "support/live_heap.hpp"

namespace {

// The room a warm run may still take: buffers that reached their high-water mark late, one
// more slot in a hash table. Far below one record per change (10,000 changes).
constexpr size_t kSlackBytes = 16 * 1024;
// The mixer's own bookkeeping is bounded (at most 256 channels and four remembered plays per
// channel, some 50 KB) but reaches its top only as fast as sounds overlap, which depends on how
// fast the machine runs the changes against the sound card's real-time clock.
constexpr size_t kMixerSlackBytes = 96 * 1024;

// Screen `n` of the round: main menu, level select, level 1, main menu, level select, level 2...
std::unique_ptr<engine::Scene> screenNumber(int n) {
    switch (n % 3) {
        case 0:
            return game::makeMainMenuScene();
        case 1:
            return game::makeLevelSelectScene();
        default:
            return game::makeLevelScene(1 + (n / 3) % 5);
    }
}

class ScreenChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::setLogCapture(false);  // the captured log is the tests' own record; it grows
        engine::director().runWithScene(screenNumber(0));
        h.step();
    }

    // Changes screen `count` times through three-frame fades, with a touch on each screen.
    void change(int count) {
        for (int i = 0; i < count; ++i) {
            engine::director().replaceScene(screenNumber(++changes_), 0.05f);
            h.finishFade();
            h.tap({384, 512});
            h.frames(2);
        }
    }

    // Live bytes after 1,000 changes and after 10,000.
    void expectFlat(size_t slack = kSlackBytes) {
        change(1000);
        const size_t warm = test::liveHeapBytes();
        change(9000);
        const size_t after = test::liveHeapBytes();
        EXPECT_EQ(changes_, 10000);
        EXPECT_LE(after, warm + slack)
            << "live heap " << warm << " bytes after 1,000 changes, " << after << " after 10,000";
    }

    test::Harness h{{600, 800}};
    int changes_ = 0;
};

TEST_F(ScreenChanges, TheSilentBackendKeepsTheHeapFlat) {
    engine::setAudio(nullptr);
    ASSERT_NE(dynamic_cast<engine::SilentAudio*>(&engine::audio()), nullptr);
    expectFlat();
}

TEST_F(ScreenChanges, TheMixerBackendKeepsTheHeapFlat) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = engine::sdl::MixerAudio::open();
    if (!mixer) GTEST_SKIP() << "no audio device opens here, not even SDL's dummy one";
    engine::setAudio(std::move(mixer));
    expectFlat(kMixerSlackBytes);
    engine::setAudio(nullptr);  // the device closes before the process ends
}

}  // namespace
