// Level 1 from its first frame to the level-complete popup, as a child plays it, with the real
// pictures' sizes, on the phone and tablet frames the game ships for.
#include <gtest/gtest.h>

#include "engine/pictures.hpp"
#include "game/autoplay.hpp"
#include "level1_fixture.hpp"
#include "support/playthrough.hpp"

namespace {

using test::Level1;

class Level1Playthrough : public ::testing::TestWithParam<test::ShippedFrame> {};

TEST_P(Level1Playthrough, EveryStageInTurnThenTheCompletePopup) {
    Level1 t(GetParam().px);
    auto* L = t.level;
    ASSERT_NE(L, nullptr);
    // The real pictures, not stand-ins: their sizes decide every hit below.
    ASSERT_TRUE(test::realPictures({"L1_lice1.png", "Comb.png", "dott_sprite.png", "sponge1.png"}));
    EXPECT_EQ(L->louse1->contentSize(), engine::pictures().get("L1_lice1.png")->size);

    t.openLicePopup();
    ASSERT_TRUE(L->liceStage) << "the lice popup opens";
    ASSERT_TRUE(L->licePopupBack->isVisible());
    t.killAllLice();
    ASSERT_TRUE(L->liceCloseArmed) << "five dead lice arm the close button";
    t.closeLicePopup();
    ASSERT_TRUE(L->tool2Stage);
    ASSERT_FALSE(L->licePopupBack->isVisible());

    t.openKeysPopup();
    ASSERT_TRUE(L->keyPopupStage) << "the keys popup opens";
    t.tapRocks();
    ASSERT_EQ(L->rockGone[0] + L->rockGone[1] + L->rockGone[2], 3);
    t.h.advance(0.6);
    t.tapLeaves();
    for (int n = 0; n < 7; ++n) ASSERT_EQ(L->leafGone[n], 1) << "leaf " << n + 1;
    t.tapKeys();
    ASSERT_EQ(L->keysFound, 1);
    ASSERT_TRUE(L->keyCloseArmed);
    t.closeKeysPopup();
    ASSERT_TRUE(L->collarStage);
    ASSERT_FALSE(L->holeCover->isVisible());

    t.fitCollar();
    ASSERT_TRUE(L->fittedCollar->isVisible());
    ASSERT_TRUE(L->nailStage1);

    for (int k = 1; k <= 4; ++k) {
        t.cutLeg(k);
        t.h.advance(0.2);
        ASSERT_TRUE(L->leg(k)->isVisible()) << "leg " << k << " close-up open";
        for (int n = 0; n < 3; ++n)
            ASSERT_EQ(L->nailCut[k - 1][n], 1) << "leg " << k << " nail " << n + 1;
        ASSERT_TRUE(L->nailCloseArmed(k)) << "leg " << k;
        t.closeLeg();
        ASSERT_FALSE(L->leg(k)->isVisible());
    }
    ASSERT_TRUE(L->spongeStage);

    t.scrub(90);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(L->dirtDone[n], 1) << "patch " << n + 1;
    EXPECT_FALSE(L->isCompleted());
    t.h.advance(1.0);
    EXPECT_TRUE(L->isCompleted());
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
}

// The program's own level script (--autoplay=1) on the same frames: it must reach the complete
// popup through the real touch path without getting stuck.
TEST_P(Level1Playthrough, TheAutoplayScriptReachesTheCompletePopup) {
    Level1 t(GetParam().px);
    game::Autoplay play;
    game::appendLevel1Script(play);
    int frames = 0;
    ASSERT_TRUE(test::playsToTheEnd(play, t.h, frames));
    EXPECT_GT(frames, 60 * 15) << "a child's pace: the level takes a while";
    EXPECT_TRUE(t.level->isCompleted());
    for (int n = 0; n < 4; ++n) EXPECT_EQ(t.level->dirtDone[n], 1);
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, Level1Playthrough, ::testing::ValuesIn(test::kShippedFrames),
                         test::ShippedFrameName());

}  // namespace
