// Level 2, stage 7: the whitening brush over the eight yellow stains, the foam where it scrubs,
// one arrow and one burst per group of stains, and the level-complete popup one second after the
// brush is put down with every stain gone.
#include <gtest/gtest.h>

#include "level2_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen2;
using test::Level2;

// Starts with the six earlier stages played, so all eight stains are at full opacity and the
// tartar arrows, hidden by then, are free to be used again.
struct WhiteningStage : Level2 {
    WhiteningStage() { playToWhitening(); }
};

// Eight stains share three arrows: stain 0 has tartarArrow4, stains 1 to 4 have tartarArrow1, and
// the remaining three have stainArrow. Arrows 2 and 3 have no part in this stage and must stay
// hidden.
TEST(Level2Whitening, PickedUpItShowsOneArrowPerGroupOfStains) {
    WhiteningStage t;
    auto* L = t.level;
    ASSERT_TRUE(L->whiteningStage);
    t.h.audio().clearCalls();
    t.pickUp(L->whiteningBrushIcon);
    EXPECT_EQ(L->activeTool, LevelScreen2::kWhiteningBrushCode);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->whiteningBrushIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->tartarArrow4->isVisible()) << "the upper stain";
    EXPECT_TRUE(L->tartarArrow1->isVisible()) << "the four lower left stains";
    EXPECT_TRUE(L->stainArrow->isVisible()) << "the three lower right stains";
    EXPECT_FALSE(L->tartarArrow2->isVisible());
    EXPECT_FALSE(L->tartarArrow3->isVisible());
    const Vec2 finger = t.at({250, 900});
    t.h.touchMoved(finger);
    EXPECT_EQ(L->whiteningBrushHand->position(), finger + t.at({-1, 1}));
    EXPECT_EQ(L->whiteningBrushHand->localZOrder(), 100);
    EXPECT_FALSE(L->whiteningBrushIcon->isVisible());
    t.h.touchEnded(finger);
}

// Unlike the tartar foam, which follows every move, this foam is placed only by a move that rubs a
// stain. It waits at its parking point until then, stays at the last rubbed place when the brush
// moves off, and is parked again at the put-down.
TEST(Level2Whitening, TheFoamJumpsToTheBrushOnlyOnMovesOverAStain) {
    WhiteningStage t;
    auto* L = t.level;
    t.pickUp(L->whiteningBrushIcon);
    t.h.touchMoved(t.at({250, 900}));
    EXPECT_EQ(L->whiteningFoam->position(), (Vec2{2000, 2000}));
    t.h.touchMoved(t.upperStain());
    EXPECT_EQ(L->whiteningFoam->position(), t.upperStain() + t.at({-60, 60}));
    EXPECT_EQ(L->whiteningFoam->localZOrder(), 51);
    EXPECT_EQ(t.h.audio().loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    t.h.touchMoved(t.at({250, 900}));
    EXPECT_EQ(L->whiteningFoam->position(), t.upperStain() + t.at({-60, 60})) << "left behind";
    t.h.touchEnded(t.at({250, 900}));
    EXPECT_EQ(L->whiteningFoam->position(), (Vec2{2000, 2000})) << "parked when put down";
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    EXPECT_EQ(L->scrubSoundOn, 0);
}

// The fade runs as for the tartar, 3 per move: 6 after 83 moves, 3 after 84, 0 after 85.
// UpParticle is asked for at 3, one move before stainCleaned is set.
TEST(Level2Whitening, AStainNeeds85RubsAndBurstsASecondAfterThe84th) {
    WhiteningStage t;
    auto* L = t.level;
    t.pickUp(L->whiteningBrushIcon);
    t.moves(t.upperStain(), 83);
    EXPECT_EQ(L->upTooth5Yellow->opacity(), 6);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(L->stain(k)->opacity(), 255) << "stain " << k;
    EXPECT_FALSE(L->isScheduled(&LevelScreen2::UpParticle));
    t.h.touchMoved(t.upperStain());
    EXPECT_EQ(L->upTooth5Yellow->opacity(), 3);
    EXPECT_TRUE(L->isScheduled(&LevelScreen2::UpParticle));
    EXPECT_EQ(L->stainCleaned[0], 0);
    t.h.touchMoved(t.upperStain());
    EXPECT_EQ(L->stainCleaned[0], 1);
    EXPECT_EQ(L->upTooth5Yellow->opacity(), 0);
    const auto burst = t.burstsInASecond();
    EXPECT_EQ(burst.bells, 1u);
    EXPECT_EQ(burst.stars, 1);
    EXPECT_EQ(burst.lastAt, t.at({497, 643}));
    t.h.touchEnded(t.upperStain());
}

// All four stains drop to 3 on the same move, yet only one burst may follow. The groups differ in
// where they burst, so the position tells which one answered.
TEST(Level2Whitening, FourLowerLeftStainsAlmostGoneTogetherGiveOneBurst) {
    WhiteningStage t;
    auto* L = t.level;
    t.pickUp(L->whiteningBrushIcon);
    t.moves(t.lowerLeftStains(), 84);
    for (int k = 1; k <= 4; ++k) ASSERT_EQ(L->stain(k)->opacity(), 3) << "stain " << k;
    const auto lowerLeft = t.burstsInASecond();
    EXPECT_EQ(lowerLeft.bells, 1u);
    EXPECT_EQ(lowerLeft.stars, 1);
    EXPECT_EQ(lowerLeft.lastAt, t.at({396, 470}));
    // The lower right group has its own burst point.
    t.moves(t.lowerRightStains(), 84);
    const auto lowerRight = t.burstsInASecond();
    EXPECT_EQ(lowerRight.stars, 1);
    EXPECT_EQ(lowerRight.lastAt, t.at({548, 470}));
    t.h.touchEnded(t.lowerRightStains());
}

// Hiding and showing follow two rules. A rub on any stain hides its group's arrow at once, while a
// pick-up works out every arrow afresh from stainCleaned. After one rub the lower right group is
// still dirty, so its arrow goes and then returns; the lower left group is clean, so its arrow
// does not.
TEST(Level2Whitening, AGroupsArrowHidesAtItsFirstRubAndComesBackWhileAStainOfItIsLeft) {
    WhiteningStage t;
    auto* L = t.level;
    t.pickUp(L->whiteningBrushIcon);
    t.moves(t.lowerLeftStains(), 85);
    for (int k = 1; k <= 4; ++k) ASSERT_EQ(L->stainCleaned[k], 1);
    EXPECT_FALSE(L->tartarArrow1->isVisible());
    t.h.touchMoved(t.lowerRightStains());
    EXPECT_FALSE(L->stainArrow->isVisible()) << "hidden by the first rub on any of its stains";
    t.h.touchEnded(t.lowerRightStains());
    // Put down with stains left: the brush pulses; the upper stain's arrow, never rubbed, stays.
    EXPECT_TRUE(L->whiteningStage);
    EXPECT_EQ(L->whiteningBrushIcon->runningActionCount(), 1u);
    // The tartar brush hides its arrows when put down, but this one does not touch them, so code
    // shared between the two must keep that difference.
    EXPECT_TRUE(L->tartarArrow4->isVisible()) << "arrows are left as they are at a put-down";
    EXPECT_FALSE(L->stainArrow->isVisible());
    t.pickUp(L->whiteningBrushIcon);
    EXPECT_FALSE(L->tartarArrow1->isVisible()) << "its group is clean";
    EXPECT_TRUE(L->stainArrow->isVisible()) << "its group still has stains";
    EXPECT_TRUE(L->tartarArrow4->isVisible());
    t.h.touchEnded(L->whiteningBrushIcon->position());
}

TEST(Level2Whitening, TheLevelCompletesOneSecondAfterThePutDownNotAtTheLastRub) {
    WhiteningStage t;
    auto* L = t.level;
    t.whiten(false);
    for (int k = 0; k < 8; ++k) ASSERT_EQ(L->stainCleaned[k], 1) << "stain " << k;
    // Twice the popup's delay, so a countdown wrongly started by the last rub would have run out
    // by now.
    t.h.advance(2.0);
    EXPECT_FALSE(L->isCompleted()) << "the finger is still down";
    EXPECT_FALSE(L->isScheduled(&game::LevelFrame::LevelCompleted));
    EXPECT_EQ(t.h.audio().loopsSounding().size(), 1u);
    t.h.touchEnded(t.upperStain());
    EXPECT_FALSE(L->whiteningStage);
    EXPECT_TRUE(L->whiteningBrushIcon->isVisible());
    EXPECT_EQ(L->whiteningBrushIcon->runningActionCount(), 0u);
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    // Marks the place in the record of calls, so that only sounds played after the put-down are
    // counted for the finish.
    const size_t before = t.callCount();
    // Stops one frame before the popup is due; the single step that follows must bring it, which
    // fixes the delay at exactly one second from the put-down.
    t.h.advance(1.0 - 1.0 / 60);
    EXPECT_FALSE(L->isCompleted());
    t.h.step();
    EXPECT_TRUE(L->isCompleted());
    EXPECT_EQ(t.played("Level_Finish.mp3", before), 1u);
    EXPECT_NE(L->completionNextItem, nullptr) << "next, home and restart";
    // Now nothing of the level answers: the brush does not pick up.
    t.h.touchBegan(L->whiteningBrushIcon->position());
    EXPECT_EQ(L->activeTool, 0);
}

}  // namespace
