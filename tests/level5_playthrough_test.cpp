// Level 5 from its first frame to the level-complete popup, as a child plays it, with the real
// pictures' sizes, on the phone and tablet frames the game ships for.
#include <gtest/gtest.h>

#include "game/autoplay.hpp"
#include "level5_fixture.hpp"
#include "support/playthrough.hpp"

namespace {

using test::Level5;

class Level5Playthrough : public ::testing::TestWithParam<test::ShippedFrame> {};

TEST_P(Level5Playthrough, EveryStageInTurnThenThePopupWithoutNext) {
    Level5 t(GetParam().px);
    auto* L = t.level;
    ASSERT_NE(L, nullptr);
    // The real pictures, not stand-ins: their sizes decide every hit below.
    ASSERT_TRUE(test::realPictures({"L5_eye_drop_01.png", "dott_sprite.png", "L5_sponge1.png",
                                    "L5_eyes_part_01.png", "L5_dirty_part_07.png",
                                    "L5_dirty_part_01.png"}));

    t.fillBothDrops();
    ASSERT_EQ(L->leftDropDone + L->rightDropDone, 2);
    t.h.advance(3.5);
    ASSERT_TRUE(L->spongeStage) << "the clean eyes open the sponge";
    ASSERT_EQ(L->cleanEyes->opacity(), 255);

    t.wipeBothSides();
    ASSERT_EQ(L->leftEyeClean + L->rightEyeClean, 2);
    ASSERT_TRUE(L->laserStage);

    t.burnAllSpots();
    for (int k = 0; k < 5; ++k) ASSERT_EQ(L->eyeSpotGone[k], 1) << "spot " << k + 1;
    ASSERT_TRUE(L->eyeCloseArmed);
    t.closeEyePopup();
    ASSERT_TRUE(L->newEyes->isVisible());
    ASSERT_TRUE(L->tweezersStage);

    t.pickAllPieces();
    for (int k = 0; k < 3; ++k) ASSERT_EQ(L->debrisPicked[k], 1) << "piece " << k + 1;
    ASSERT_TRUE(L->drierStage);
    t.h.advance(1.5);
    for (int k = 1; k <= 3; ++k) EXPECT_LT(L->debris(k)->boundingBox().maxY(), 0) << "off screen";

    t.blowAllPatches();
    for (int k = 0; k < 6; ++k) ASSERT_EQ(L->bodyDirtBlown[k], 1) << "patch " << k + 1;
    EXPECT_FALSE(L->isCompleted());
    t.h.advance(1.0);
    EXPECT_TRUE(L->isCompleted());
    EXPECT_EQ(L->completionNextItem, nullptr);
    EXPECT_TRUE(t.loops().empty());
}

// The program's own level script (--autoplay=5) on the same frames: it must reach the complete
// popup through the real touch path without getting stuck.
TEST_P(Level5Playthrough, TheAutoplayScriptReachesTheCompletePopup) {
    Level5 t(GetParam().px);
    game::Autoplay play;
    game::appendLevel5Script(play);
    int frames = 0;
    ASSERT_TRUE(test::playsToTheEnd(play, t.h, frames));
    EXPECT_TRUE(t.level->isCompleted());
    for (int k = 0; k < 6; ++k) EXPECT_EQ(t.level->bodyDirtBlown[k], 1);
    EXPECT_TRUE(t.loops().empty());
    // About half a minute of rubbing for the laser's 425 burns is a child's pace; the whole
    // level stays well within a few minutes.
    EXPECT_LT(frames, 60 * 120);
}

INSTANTIATE_TEST_SUITE_P(Frames, Level5Playthrough, ::testing::ValuesIn(test::kShippedFrames),
                         test::ShippedFrameName());

}  // namespace
