// Level 2, stage 3: the food remover over the three food bits, each dropping off the screen at
// the first touch of the tool's tip, one bit per move.
#include <gtest/gtest.h>

#include <cmath>

#include "level2_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen2;
using test::expectNear;
using test::Level2;

// The tests start from a level whose mouth was opened and whose tartar was brushed off through
// touches, with the finger lifted again, so a break in the first two stages shows up here too.
struct FoodStage : Level2 {
    FoodStage() { playToFood(); }
};

TEST(Level2Food, PickedUpItShowsTheArrowsAndItsTipLeadsTheHand) {
    FoodStage t;
    auto* L = t.level;
    ASSERT_TRUE(L->foodStage);
    t.h.audio().clearCalls();
    t.pickUp(L->foodRemoverIcon);
    EXPECT_EQ(L->activeTool, LevelScreen2::kFoodRemoverCode);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->foodRemoverIcon->runningActionCount(), 0u);
    for (auto* arrow : {L->foodArrow1, L->foodArrow2, L->foodArrow3})
        EXPECT_TRUE(arrow->isVisible());
    const Vec2 finger = t.at({300, 300});
    t.h.touchMoved(finger);
    EXPECT_FALSE(L->foodRemoverIcon->isVisible());
    EXPECT_TRUE(L->foodRemoverHand->isVisible());
    EXPECT_EQ(L->foodRemoverHand->localZOrder(), 100);
    // Both offsets are from the finger, in design units: the tip stands 51 units left of the hand
    // and 81 above it (-52 against -1, 82 against 1).
    EXPECT_EQ(L->foodRemoverHand->position(), finger + t.at({-1, 1}));
    EXPECT_EQ(L->foodProbe->position(), finger + t.at({-52, 82}));
    t.h.touchEnded(finger);
}

TEST(Level2Food, EachBitTouchedFallsToTheSamePointInOneSecondSilently) {
    FoodStage t;
    auto* L = t.level;
    t.pickUp(L->foodRemoverIcon);
    // Cleared after the pick-up, so that its "Button Tap.wav" is not among the effects looked for
    // below.
    t.h.audio().clearCalls();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        t.h.touchMoved(t.foodFinger(k));
        // The bit is marked by the move itself, before the next frame passes.
        EXPECT_EQ(L->foodRemoved[k], 1);
        t.h.step();
    }
    EXPECT_FALSE(L->foodArrow1->isVisible());
    EXPECT_FALSE(L->foodArrow2->isVisible());
    EXPECT_FALSE(L->foodArrow3->isVisible());
    EXPECT_TRUE(t.h.audio().effectsPlayed().empty()) << "no sound as food drops";
    t.h.touchMoved(t.at({250, 900}));
    t.h.advance(1.0);
    for (int k = 0; k < 3; ++k) expectNear(L->foodBit(k)->position(), t.at({430, -500}), 0.5f);
    t.h.touchEnded(t.at({250, 900}));
}

TEST(Level2Food, ABitStillFallingUnderTheTipIsFoundFirstAndHidesTheBitsAfterIt) {
    FoodStage t;
    auto* L = t.level;
    t.pickUp(L->foodRemoverIcon);
    t.h.touchMoved(t.foodFinger(0));
    ASSERT_EQ(L->foodRemoved[0], 1);
    // Food 1 falls straight down past food 3; catch it as it crosses.
    const Vec2 food3 = L->food3->position();
    // Food 1 starts at y 614 and food 3 stands at y 467, in nearly the same column (x 429 and
    // 430), so the fall has to cover about 147 design units first. The loop stops once the two are
    // within 6 units of each other, or after 60 frames; the assertion below tells these two
    // endings apart.
    for (int i = 0; i < 60 && std::fabs(L->food1->position().y - food3.y) > 6 * L->scaleY; ++i)
        t.h.step();
    ASSERT_LE(std::fabs(L->food1->position().y - food3.y), 6 * L->scaleY);
    const Vec2 passing = L->food1->position();
    t.h.touchMoved(t.foodFinger(2));
    EXPECT_EQ(L->foodRemoved[2], 0) << "food 1 was met first, so food 3 was not tried";
    EXPECT_TRUE(L->foodArrow3->isVisible());
    t.h.step();
    EXPECT_LT(L->food1->position().y, passing.y) << "food 1's fall goes on from where it was";
    // Once food 1 has gone by, the same spot takes food 3.
    t.h.advance(0.2);
    t.h.touchMoved(t.foodFinger(2) + t.at({1, 0}));
    EXPECT_EQ(L->foodRemoved[2], 1);
    t.h.touchEnded(t.foodFinger(2));
}

TEST(Level2Food, LiftedWithBitsLeftItPulsesAndOnlyTheirArrowsComeBack) {
    FoodStage t;
    auto* L = t.level;
    // Entries count from 0 and arrows from 1, so taking entry 1 out means that foodArrow2 is the
    // one that must stay hidden at the next pick-up.
    t.dragThrough(L->foodRemoverIcon, {t.foodFinger(1)});
    EXPECT_TRUE(L->foodStage);
    EXPECT_EQ(L->foodRemoverIcon->runningActionCount(), 1u) << "it pulses again";
    for (auto* arrow : {L->foodArrow1, L->foodArrow2, L->foodArrow3})
        EXPECT_FALSE(arrow->isVisible());
    t.pickUp(L->foodRemoverIcon);
    EXPECT_TRUE(L->foodArrow1->isVisible());
    EXPECT_FALSE(L->foodArrow2->isVisible()) << "a removed bit stays removed";
    EXPECT_TRUE(L->foodArrow3->isVisible());
    t.h.touchEnded(L->foodRemoverIcon->position());
}

TEST(Level2Food, TheStageEndsWhenTheTouchThatRemovedTheLastBitEndsAndTheForcepsPulse) {
    FoodStage t;
    auto* L = t.level;
    t.dragThrough(L->foodRemoverIcon, {t.foodFinger(0), t.foodFinger(1), t.foodFinger(2)}, false);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(L->foodRemoved[k], 1);
    EXPECT_TRUE(L->foodStage) << "the finger is still down";
    t.h.touchEnded(t.foodFinger(2));
    EXPECT_FALSE(L->foodStage);
    EXPECT_TRUE(L->forcepsStage);
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->foodRemoverIcon->isVisible());
    EXPECT_FALSE(L->foodRemoverHand->isVisible());
    // With all three bits out the food remover gets no new pulse, unlike after a lift with bits
    // left.
    EXPECT_EQ(L->foodRemoverIcon->runningActionCount(), 0u);
    t.h.advance(0.3);
    EXPECT_NEAR(L->forcepsIcon->scaleX(), 1.1f * L->scaleX, 1e-4);
}

}  // namespace
