// The stage cue the web page's tests wait on: what pulses on screen changes when a stage hands
// over, and the screen is at rest only when nothing but for-ever actions runs on it.
#include "game/stage_cue.hpp"

#include <gtest/gtest.h>

#include "level1_fixture.hpp"

namespace {

using test::Level1;

TEST(StageCue, Level1AtItsStartPulsesTheCombAndWaitsForATouch) {
    Level1 t;
    t.h.advance(1.0);  // the fade in is over
    const game::StageCue start = game::stageCue();
    EXPECT_NE(start.pulsing, 0u) << "the comb pulses";
    EXPECT_TRUE(start.atRest) << "the blinking dog and the bobbing hand go on for ever";
}

TEST(StageCue, AnOpeningPopupIsNotAtRestAndTheClosedLiceStageChangesWhatPulses) {
    Level1 t;
    t.h.advance(1.0);
    const uint32_t comb = game::stageCue().pulsing;
    t.combToLice();
    EXPECT_FALSE(game::stageCue().atRest) << "the close-up is due half a second after contact";
    t.h.advance(0.5);
    t.killAllLice();
    const game::StageCue done = game::stageCue();
    EXPECT_NE(done.pulsing, comb) << "the armed close button pulses now";
    EXPECT_NE(done.pulsing, 0u);
    t.h.advance(0.5);
    EXPECT_TRUE(game::stageCue().atRest);
    t.closeLicePopup();
    t.h.advance(0.5);
    EXPECT_NE(game::stageCue().pulsing, done.pulsing) << "tool 2 pulses for the keys stage";
}

TEST(StageCue, AFadeBetweenScreensIsNotAtRest) {
    Level1 t;
    t.h.advance(1.0);
    ASSERT_TRUE(game::stageCue().atRest);
    t.h.backKey();
    t.h.step();
    EXPECT_FALSE(game::stageCue().atRest);
}

}  // namespace
