// Level 2, stages 4 and 5: the forceps pulling the two bad teeth, then the two new teeth tapped
// from the plate into the gaps; and the plate reachable whatever state the settings column is in.
#include <gtest/gtest.h>

#include "engine/director.hpp"
#include "game/sound_flag.hpp"
#include "level2_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen2;
using test::expectNear;
using test::Level2;

// Starts with the earlier stages already played, so the forceps are on offer and both bad teeth
// are still in.
struct ForcepsStage : Level2 {
    ForcepsStage() { playToForceps(); }
};

// Starts with both bad teeth out and the plate standing, which also means that the settings column
// is already locked.
struct PlateStage : Level2 {
    PlateStage() { playToPlate(); }
};

// With the finger at design point (300, 300) the hand is at (299, 301) and the probe at (248,
// 382). A tooth is hit at the probe, so the tests touch forcepsFinger() and not the tooth itself.
TEST(Level2Forceps, PickedUpTheyShowBothArrowsAndTheirTipLeadsTheHand) {
    ForcepsStage t;
    auto* L = t.level;
    ASSERT_TRUE(L->forcepsStage);
    t.pickUp(L->forcepsIcon);
    EXPECT_EQ(L->activeTool, LevelScreen2::kForcepsCode);
    EXPECT_TRUE(L->badToothArrow1->isVisible());
    EXPECT_TRUE(L->badToothArrow2->isVisible());
    const Vec2 finger = t.at({300, 300});
    t.h.touchMoved(finger);
    EXPECT_EQ(L->forcepsHand->position(), finger + t.at({-1, 1}));
    EXPECT_EQ(L->forcepsHand->localZOrder(), 100);
    EXPECT_EQ(L->forcepsProbe->position(), finger + t.at({-52, 82}));
    EXPECT_FALSE(L->forcepsIcon->isVisible());
    t.h.touchEnded(finger);
}

// A hit is not a one-time event: every move that finds the tooth under the tip plays the snap and
// starts the fall over, even though badToothPulled is already 1. The tooth and the forceps also
// change depth together during a hit, to 70 and 71, and the forceps return to 100 on the first
// move that hits nothing.
TEST(Level2Forceps, EveryHitSnapsANewAnimationAndTheToothDropsUnderTheForceps) {
    ForcepsStage t;
    auto* L = t.level;
    t.pickUp(L->forcepsIcon);
    t.h.audio().clearCalls();
    t.h.touchMoved(t.forcepsFinger(0));
    EXPECT_EQ(L->badToothPulled[0], 1);
    EXPECT_EQ(L->badToothPulled[1], 0);
    EXPECT_FALSE(L->badToothArrow1->isVisible());
    EXPECT_TRUE(L->badToothArrow2->isVisible());
    EXPECT_EQ(L->upTooth2Bad->localZOrder(), 70);
    EXPECT_EQ(L->forcepsHand->localZOrder(), 71) << "the forceps drawn just over the tooth";
    EXPECT_EQ(t.played("Twizzer.mp3"), 1u);
    ASSERT_NE(L->forcepsAnimation, nullptr);
    // Kept so that the second hit can be compared by identity: the same picture frames would look
    // alike even if the old animation were merely replayed.
    const auto first = L->forcepsAnimation;
    const auto firstAction = L->forcepsAnimate;
    t.h.step();
    EXPECT_EQ(L->forcepsHand->pictureName(), "L2_forcepsclose01-copy.png") << "open, then shut";

    // Still under the tip while it falls: the forceps snap again and the fall restarts.
    t.h.touchMoved(t.forcepsFinger(0) + t.at({0, -1}));
    EXPECT_EQ(t.played("Twizzer.mp3"), 2u);
    EXPECT_NE(L->forcepsAnimation, first) << "a new animation at each hit";
    EXPECT_NE(L->forcepsAnimate, firstAction);
    t.h.advance(0.1);
    EXPECT_EQ(L->forcepsHand->pictureName(), "L2_forcepsclose01.png");

    // Away from the teeth the forceps go back to z 100.
    t.h.touchMoved(t.at({250, 900}));
    EXPECT_EQ(L->forcepsHand->localZOrder(), 100);
    t.h.advance(1.0);
    // The tooth falls straight down to a point well below the screen, so it is out of sight
    // without being hidden. The half-unit tolerance allows for rounding in the move.
    expectNear(L->upTooth2Bad->position(), t.at({430, -500}), 0.5f);
    t.h.touchEnded(t.at({250, 900}));

    // With sound off the snap is silent.
    game::MUSIC = 0;
    // Two snaps are already on record from the first tooth, so they are cleared before silence is
    // checked.
    t.h.audio().clearCalls();
    t.dragThrough(L->forcepsIcon, {t.forcepsFinger(1)}, false);
    EXPECT_EQ(L->badToothPulled[1], 1);
    EXPECT_EQ(t.played("Twizzer.mp3"), 0u);
    t.h.touchEnded(t.forcepsFinger(1));
    t.h.advance(1.0);
    expectNear(L->downTooth7Bad->position(), t.at({500, -500}), 0.5f);
}

// With the lower tooth moved up under the upper one, one move finds both under the tip: the
// upper one is pulled, and the lower one waits for a move of its own.
TEST(Level2Forceps, WhenTheTipTouchesBothTeethTheUpperOneIsPulled) {
    ForcepsStage t;
    auto* L = t.level;
    L->downTooth7Bad->setPosition(L->upTooth2Bad->position() + t.at({6, 0}));
    t.pickUp(L->forcepsIcon);
    t.h.audio().clearCalls();
    t.h.touchMoved(t.forcepsFinger(0));
    EXPECT_EQ(L->badToothPulled[0], 1);
    EXPECT_EQ(L->badToothPulled[1], 0) << "one tooth a move";
    EXPECT_EQ(L->upTooth2Bad->localZOrder(), 70);
    EXPECT_NE(L->downTooth7Bad->localZOrder(), 70);
    EXPECT_EQ(L->downTooth7Bad->runningActionCount(), 0u);
    EXPECT_TRUE(L->badToothArrow2->isVisible());
    EXPECT_EQ(t.played("Twizzer.mp3"), 1u);
    t.h.touchEnded(t.forcepsFinger(0));
}

// Here the drag ends with a lift, which hides both arrows. The pick-up that follows brings back
// only the arrow whose badToothPulled entry is still 0.
TEST(Level2Forceps, OneToothOutTheyPulseAgainAndOnlyTheOtherArrowComesBack) {
    ForcepsStage t;
    auto* L = t.level;
    t.dragThrough(L->forcepsIcon, {t.forcepsFinger(1)});
    EXPECT_TRUE(L->forcepsStage);
    EXPECT_FALSE(L->plateStage);
    EXPECT_FALSE(L->badToothArrow1->isVisible());
    EXPECT_FALSE(L->badToothArrow2->isVisible());
    EXPECT_EQ(L->forcepsIcon->runningActionCount(), 1u);
    t.pickUp(L->forcepsIcon);
    EXPECT_TRUE(L->badToothArrow1->isVisible());
    EXPECT_FALSE(L->badToothArrow2->isVisible());
    t.h.touchEnded(L->forcepsIcon->position());
}

// Both teeth go in one touch, and the plate still waits for the finger to lift. Changing stage at
// the second hit would take the forceps away in mid-drag.
TEST(Level2Forceps, TheSecondToothOutEndsTheStageWhenTheForcepsArePutDown) {
    ForcepsStage t;
    auto* L = t.level;
    t.dragThrough(L->forcepsIcon, {t.forcepsFinger(0), t.forcepsFinger(1)}, false);
    EXPECT_TRUE(L->forcepsStage) << "the finger is still down";
    EXPECT_FALSE(L->toothPlate->isVisible());
    t.h.touchEnded(t.forcepsFinger(1));
    EXPECT_FALSE(L->forcepsStage);
    EXPECT_TRUE(L->plateStage);
    EXPECT_EQ(L->forcepsIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->forcepsIcon->isVisible());
    EXPECT_FALSE(L->forcepsHand->isVisible());
    for (auto* shown : {L->toothPlate, L->spareUpTooth, L->spareDownTooth})
        EXPECT_TRUE(shown->isVisible());
    // The new teeth have pulsed unseen since the start and go on pulsing.
    EXPECT_GT(L->spareUpTooth->scaleX(), 1.05f * L->scaleX);
    EXPECT_EQ(L->spareUpTooth->runningActionCount(), 1u);
}

// Counting from the first tap: HidePlate is due at 1.0 s, the second tooth is tapped at 0.5 s and
// lands at 1.5 s, and the plate is off to the side by 2.0 s. HidePlate goes by spareToothPlaced,
// which is set at the tap and not at the landing, so the stage ends while the second tooth is
// still flying.
TEST(Level2Plate, ATappedToothFliesIntoItsGapKeepingItsSizeAndThePlateLeavesOnceBothAreIn) {
    PlateStage t;
    auto* L = t.level;
    t.h.advance(0.2);
    t.h.audio().clearCalls();
    t.h.tap(L->spareUpTooth->position());
    // Read straight after the tap, which freezes the pulse at whatever size it had. The later
    // comparison would fail if the flight reset or went on changing the scale.
    const float keptScale = L->spareUpTooth->scaleX();
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->spareToothPlaced[0], 1);
    EXPECT_EQ(L->spareToothPlaced[1], 0);
    EXPECT_TRUE(L->isScheduled(&LevelScreen2::HidePlate));
    t.h.advance(0.5);
    t.h.tap(L->spareDownTooth->position());  // within the second: HidePlate is not asked twice
    EXPECT_EQ(L->spareToothPlaced[1], 1);
    t.h.advance(0.5);
    expectNear(L->spareUpTooth->position(), t.at({429, 638}), 0.5f);
    EXPECT_FLOAT_EQ(L->spareUpTooth->scaleX(), keptScale) << "it keeps its pulse size";
    EXPECT_GE(keptScale, 1.0f * L->scaleX);
    EXPECT_LE(keptScale, 1.2f * L->scaleX + 1e-4);
    // One HidePlate, a second after the first tap, already finds both teeth in.
    EXPECT_FALSE(L->plateStage);
    EXPECT_TRUE(L->fillingStage1);
    EXPECT_FALSE(L->isScheduled(&LevelScreen2::HidePlate));
    t.h.advance(0.5);
    expectNear(L->spareDownTooth->position(), t.at({510.8f, 438.1f}), 0.5f);
    t.h.advance(0.5);
    expectNear(L->toothPlate->position(), t.at({1500, 430}), 0.5f);
    // The pulse may be at any phase here, so the check accepts 0.88 to 1.12 times the base scale.
    // The action count below shows that it is really running.
    EXPECT_NEAR(L->fillingToolIcon->scaleX(), L->scaleX, 0.12f * L->scaleX) << "it pulses";
    EXPECT_EQ(L->fillingToolIcon->runningActionCount(), 1u);
}

// A HidePlate that finds a gap still open does not ask for itself again. It takes the second tap
// to schedule the next one, so the wait is counted from that tap.
TEST(Level2Plate, TheSecondToothTappedLaterEndsTheStageASecondAfterItsOwnTap) {
    PlateStage t;
    auto* L = t.level;
    t.h.tap(L->spareDownTooth->position());
    t.h.advance(1.0);
    EXPECT_TRUE(L->plateStage) << "the first HidePlate finds one tooth in and does nothing";
    EXPECT_TRUE(L->toothPlate->isVisible());
    expectNear(L->toothPlate->position(), t.at({721.4f, 430.1f}));
    t.h.advance(1.0);
    t.h.tap(L->spareUpTooth->position());
    // One frame short of a second, then a single step: this pins the end of the stage to the exact
    // frame instead of accepting anything up to a second.
    t.h.advance(1.0 - 1.0 / 60);
    EXPECT_TRUE(L->plateStage);
    t.h.step();
    EXPECT_FALSE(L->plateStage);
    EXPECT_TRUE(L->fillingStage1);
}

// The column's restart (694, 482) and next (694, 372) unfold over the new teeth, and the menu
// sees touches first: the plate folds and locks the column while it stands.
TEST(Level2Plate, WithTheColumnUnfoldedATapOnANewToothNeverRestartsOrLeaves) {
    ForcepsStage t;
    auto* L = t.level;
    t.h.advance(0.5);
    t.h.tap(L->settingsItem->convertToWorldSpace({40, 40}));
    t.h.advance(0.5);
    ASSERT_FALSE(L->menuClosed);
    ASSERT_TRUE(L->restartItem->isEnabled());
    t.pullTeeth();
    ASSERT_TRUE(L->plateStage);
    EXPECT_TRUE(L->menuClosed) << "the column folds as the plate comes in";
    for (auto* item : {L->settingsItem, L->homeItem, L->musicItem, L->restartItem, L->nextItem})
        EXPECT_FALSE(item->isEnabled()) << "and stays locked while the plate stands";
    t.h.tap(L->settingsItem->convertToWorldSpace({40, 40}));
    EXPECT_TRUE(L->menuClosed) << "the settings button cannot unfold it over the plate";

    // Tapped at once, while the column is still folding over them, the teeth take the taps.
    t.h.tap(L->spareUpTooth->position());
    t.h.tap(L->spareDownTooth->position());
    // Restart and next would both begin a fade, so this one check covers them; the next line
    // confirms that the same level object is still on screen.
    EXPECT_FALSE(engine::director().isFading()) << "no restart, no next";
    EXPECT_EQ(t.h.screen<LevelScreen2>(), L);
    EXPECT_EQ(L->spareToothPlaced[0], 1);
    EXPECT_EQ(L->spareToothPlaced[1], 1);

    // Once the plate has left the column works again, folded as it was.
    t.h.advance(1.0);
    ASSERT_TRUE(L->fillingStage1);
    EXPECT_TRUE(L->settingsItem->isEnabled());
    t.h.tap(L->settingsItem->convertToWorldSpace({40, 40}));
    EXPECT_FALSE(L->menuClosed);
    t.h.advance(0.5);
    t.h.tap(L->restartItem->convertToWorldSpace({40, 40}));
    EXPECT_TRUE(engine::director().isFading()) << "restart answers again";
}

// Folding for the plate must not act as a toggle: a column that is already folded stays so, both
// when the plate arrives and when it leaves. Only the lock on its buttons comes and goes.
TEST(Level2Plate, WithTheColumnFoldedThePlateLeavesItFoldedAndTheTeethStillTakeTheTaps) {
    PlateStage t;
    auto* L = t.level;
    EXPECT_TRUE(L->menuClosed);
    EXPECT_FALSE(L->settingsItem->isEnabled());
    t.placeNewTeeth();
    EXPECT_TRUE(L->fillingStage1);
    EXPECT_TRUE(L->menuClosed);
    EXPECT_TRUE(L->settingsItem->isEnabled());
}

// The lock covers the column's buttons only. The back key takes another path, and once the fade is
// finished the running screen is no longer a LevelScreen2, which the null result shows.
TEST(Level2Plate, TheBackKeyStillLeadsOutWhileThePlateStands) {
    PlateStage t;
    t.h.backKey();
    EXPECT_TRUE(engine::director().isFading());
    t.h.finishFade();
    EXPECT_EQ(t.h.screen<LevelScreen2>(), nullptr);
}

}  // namespace
