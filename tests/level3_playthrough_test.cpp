// Level 3 from its first frame to the level-complete popup, as a child plays it, with the real
// pictures' sizes, on the phone and tablet frames the game ships for.
#include <gtest/gtest.h>

#include "game/autoplay.hpp"
#include "level3_fixture.hpp"
#include "support/playthrough.hpp"

namespace {

using test::Level3;

class Level3Playthrough : public ::testing::TestWithParam<test::ShippedFrame> {};

TEST_P(Level3Playthrough, EveryStageInTurnThenTheCompletePopup) {
    Level3 t(GetParam().px);
    auto* L = t.level;
    ASSERT_NE(L, nullptr);
    // The real pictures, not stand-ins: their sizes decide every hit below.
    ASSERT_TRUE(
        test::realPictures({"L3_sanck.png", "L3_hammer.png", "TwzrPLat.png", "dott_sprite.png",
                            "L3_broken_egg_parts_01.png", "L3_injection_full.png"}));

    t.hatch();
    ASSERT_FALSE(L->egg->isVisible()) << "the egg broke";
    ASSERT_FLOAT_EQ(L->snake->scaleX(), 1.0f) << "the snake grew";
    ASSERT_TRUE(L->pickStage[0]);

    for (int r = 1; r <= 9; ++r) {
        t.carry(r);
        ASSERT_EQ(L->partOnPlate[9 - r], 1) << "pick " << r;
    }
    ASSERT_TRUE(L->showerStage);
    t.h.advance(1.0);

    t.shower(250);
    for (int g : L->waterMarkGone) ASSERT_EQ(g, 1);
    for (auto* drop : L->drops) ASSERT_EQ(drop->opacity(), 255);
    ASSERT_TRUE(L->drierStage);
    ASSERT_NE(L->waveGrid, nullptr);

    t.dry(260);
    ASSERT_EQ(L->dropsDried, 1);
    ASSERT_TRUE(L->injectionStage);

    t.placeSyringe();
    ASSERT_EQ(L->injectionPlaced, 1);
    t.h.tap(L->injectionHand->position());
    t.h.advance(1.95);
    EXPECT_FALSE(L->isCompleted());
    t.h.advance(0.05);
    EXPECT_TRUE(L->isCompleted());
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
}

// The program's own level script (--autoplay=3) on the same frames: it must reach the complete
// popup through the real touch path without getting stuck.
TEST_P(Level3Playthrough, TheAutoplayScriptReachesTheCompletePopup) {
    Level3 t(GetParam().px);
    game::Autoplay play;
    game::appendLevel3Script(play);
    int frames = 0;
    ASSERT_TRUE(test::playsToTheEnd(play, t.h, frames));
    EXPECT_GT(frames, 60 * 15) << "a child's pace: the level takes a while";
    EXPECT_TRUE(t.level->isCompleted());
    EXPECT_EQ(t.level->injectionPlaced, 1);
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, Level3Playthrough, ::testing::ValuesIn(test::kShippedFrames),
                         test::ShippedFrameName());

}  // namespace
