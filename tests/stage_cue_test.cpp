// The stage cue the web page's tests wait on: what pulses on screen changes when a stage hands
// over, and the screen is at rest only when nothing but for-ever actions runs on it.
#include "game/stage_cue.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input_record.hpp"
#include "level1_fixture.hpp"

namespace {

using test::Level1;

bool reports(const game::StageCue& cue, int louse) {
    const auto end = cue.targets.begin() + cue.targetCount;
    return std::find_if(cue.targets.begin(), end,
                        [&](const game::TapTarget& t) { return t.id == louse; }) != end;
}

// A finger's tap at a point of the frame, the way the page's touches arrive.
void tapAtView(engine::Vec2 px) {
    engine::platformInput({engine::InputKind::TouchBegan, 1, px, 0});
    engine::platformInput({engine::InputKind::TouchEnded, 1, px, 0});
}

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

TEST(StageCue, ReportsNoTargetsBeforeTheLiceCloseUpOpensOrAfterItCloses) {
    Level1 t;
    t.h.advance(1.0);
    EXPECT_EQ(game::stageCue().targetCount, 0) << "the lice are hidden under the dog's hair";
    t.openLicePopup();
    EXPECT_EQ(game::stageCue().targetCount, 5);
    t.killAllLice();
    EXPECT_EQ(game::stageCue().targetCount, 0);
    t.closeLicePopup();
    EXPECT_EQ(game::stageCue().targetCount, 0);
}

// On every frame shape, at moments all along the lice's loops: a tap on each louse's reported
// point, before the game steps again, kills that louse and it is no longer reported.
struct Crawl {
    engine::Size frame;
    double seconds;  // how long the lice have crawled when the first tap comes
};

class StageCueLice : public ::testing::TestWithParam<Crawl> {};

TEST_P(StageCueLice, ATapOnEachReportedPointKillsThatLouse) {
    Level1 t(GetParam().frame);
    t.openLicePopup();
    t.h.advance(GetParam().seconds);
    while (game::stageCue().targetCount > 0) {
        const game::StageCue before = game::stageCue();
        const game::TapTarget target = before.targets[0];
        tapAtView(target.view);
        ASSERT_EQ(t.level->louseKilled[target.id - 1], 1)
            << "louse " << target.id << " reported at " << target.view.x << ", " << target.view.y;
        const game::StageCue after = game::stageCue();
        EXPECT_FALSE(reports(after, target.id));
        EXPECT_LT(after.targetCount, before.targetCount);
        t.h.frames(7);  // the others crawl on before the next tap
    }
    t.h.advance(0.2);
    EXPECT_TRUE(t.allLiceKilled());
    EXPECT_TRUE(t.level->liceCloseArmed);
}

INSTANTIATE_TEST_SUITE_P(Frames, StageCueLice,
                         ::testing::Values(Crawl{{600, 800}, 0.0}, Crawl{{600, 800}, 0.37},
                                           Crawl{{600, 800}, 1.95}, Crawl{{600, 800}, 5.55},
                                           Crawl{{768, 1024}, 3.3}, Crawl{{1080, 1920}, 1.2},
                                           Crawl{{1080, 2400}, 4.1}, Crawl{{1600, 1200}, 2.6}));

}  // namespace
