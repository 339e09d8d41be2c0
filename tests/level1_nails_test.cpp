// Level 1, stages 3 and 4: the collar, then the nail tool on four legs, each with its close-up
// of three nails to cut and its close button.
#include <gtest/gtest.h>

#include "level1_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen1;
using test::Level1;

// Starts each test with the earlier stages already played through the base fixture, so that the
// first leg is open and the nail tool waits on its icon. The tests then work on the level through
// the inherited pointer and helpers.
struct NailStage : Level1 {
    NailStage() { playToNails(); }
    // Picks the tool up and brings its tip onto leg k's trigger (finger stays down).
    void toTrigger(int k) {
        // The tip, not the finger, has to reach the trigger, and it sits to the side of the
        // finger. fingerFor turns the wanted tip position into the finger position that produces
        // it.
        dragPath({level->nailToolIcon->position(), fingerFor(level->legTrigger(k))}, 10, false);
    }
};

// Unlike the other tools the collar acts on the touch itself: activeTool stays 0 and the stage
// flag drops at once, which is why the second tap finds nothing to do.
TEST(Level1Collar, OneTapFitsTheCollarAndTheNailToolPulsesASecondLater) {
    Level1 t;
    auto* L = t.level;
    t.playToCollar();
    ASSERT_TRUE(L->collarStage);
    t.h.audio().clearCalls();
    t.h.tap(L->collarIcon->position());
    EXPECT_EQ(t.played("Bell.mp3"), 1u);
    EXPECT_EQ(L->collarIcon->runningActionCount(), 0u);
    EXPECT_FALSE(L->tornCollar->isVisible());
    EXPECT_TRUE(L->fittedCollar->isVisible());
    // An assert rather than an expect, because the next lines dereference the emitter.
    ASSERT_NE(L->starsEmitter, nullptr);
    EXPECT_EQ(L->starsEmitter->position(), t.at({500, 413}));
    EXPECT_EQ(L->starsEmitter->localZOrder(), 200);
    EXPECT_EQ(L->activeTool, 0) << "the collar is not dragged";
    EXPECT_FALSE(L->collarStage);
    t.h.tap(L->collarIcon->position());
    EXPECT_EQ(t.played("Bell.mp3"), 1u) << "a second tap does nothing";

    // 59 frames pass with the nail stage still shut, and the step after them is the 60th, which
    // completes the second.
    t.h.advance(1.0 - 1.0 / 60);
    EXPECT_FALSE(L->nailStage1);
    t.h.step();
    EXPECT_TRUE(L->nailStage1);
    for (bool flag : {L->combStage, L->liceStage, L->liceCloseArmed, L->tool2Stage,
                      L->keyPopupStage, L->keyCloseArmed, L->collarStage})
        EXPECT_FALSE(flag) << "NailTrue clears every earlier stage";
    EXPECT_EQ(L->nailToolIcon->runningActionCount(), 1u);
}

TEST(Level1Nails, TheToolsTipReachesTheDogsNailOpensTheLegAndCutsOneNailPerMove) {
    NailStage t;
    auto* L = t.level;
    // The probe is what touches the nails, and far away at {10000, 10000} it cannot meet one
    // before a drag has placed it.
    EXPECT_EQ(L->nailProbe->position(), (Vec2{10000, 10000})) << "parked until the first drag";
    t.h.audio().clearCalls();
    t.h.touchBegan(L->nailToolIcon->position());
    EXPECT_EQ(L->activeTool, 8);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_TRUE(L->nailHint->isVisible());
    EXPECT_EQ(L->nailToolIcon->runningActionCount(), 0u);

    const auto s = L->scaling();
    const Vec2 finger = t.fingerFor(L->dogNail1);
    t.h.touchMoved(finger);
    EXPECT_FALSE(L->nailToolIcon->isVisible());
    EXPECT_TRUE(L->nailToolHand->isVisible());
    // Hand and probe are both placed from the finger, with different offsets. At a scale of 1, a
    // finger at {700, 400} puts the hand at {650, 401} and the probe at {520, 401}.
    EXPECT_EQ(L->nailToolHand->position(), finger + s.crossed({-50, 1}));
    EXPECT_EQ(L->nailProbe->position(), finger + s.crossed({-180, 1}));
    EXPECT_FALSE(L->nailHint->isVisible());
    // nailPopupShown is set by the move that schedules the popup, not when the popup appears 0.1 s
    // later. Its entries count from 0, so leg 1 is entry 0.
    EXPECT_EQ(L->nailPopupShown[0], 1);
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::NailPopupOpen));
    t.h.advance(0.1);
    for (auto* sp : {L->nailPopupBg, L->nailPopupBack, L->nailPopupClose, L->magnifier, L->leg1,
                     L->leg1Nail1, L->leg1Nail2, L->leg1Nail3})
        EXPECT_TRUE(sp->isVisible());
    EXPECT_FALSE(L->leg2->isVisible());
    EXPECT_TRUE(t.settingsDisabled()) << "the nail popup locks the settings menu";
    EXPECT_TRUE(L->nailStage1) << "the stage stays open until the close";

    t.h.audio().clearCalls();
    // Starts with the middle nail, which shows that the three can be cut in any order.
    t.h.touchMoved(t.fingerFor(L->leg1Nail2));
    EXPECT_EQ(L->nailCut[0][1], 1);
    EXPECT_EQ(L->nailCut[0][0] + L->nailCut[0][2], 0) << "one cut per move";
    EXPECT_EQ(t.played("Twizzer.mp3"), 1u);
    EXPECT_GE(L->nailToolHand->runningActionCount(), 1u) << "the snip animation";
    t.h.advance(0.5);
    // A cut nail falls for half a second to y -500, keeping its own x, and ends below the screen.
    EXPECT_EQ(L->leg1Nail2->position(), t.at({369, -500}));

    // No frame runs between these two moves. Cuts are counted inside the touch call, so the button
    // is armed as soon as the third one returns.
    t.h.touchMoved(t.fingerFor(L->leg1Nail1));
    t.h.touchMoved(t.fingerFor(L->leg1Nail3));
    EXPECT_TRUE(L->nailCloseArmed1);
    EXPECT_EQ(L->nailPopupClose->opacity(), 255);
    EXPECT_TRUE(L->nailToolIcon->isVisible()) << "once done the hand no longer follows";
    EXPECT_FALSE(L->nailToolHand->isVisible());
    t.h.touchMoved(t.at({300, 300}));
    EXPECT_FALSE(L->nailToolHand->isVisible());

    t.h.touchEnded(t.at({300, 300}));
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(L->nailToolIcon->runningActionCount(), 1u) << "legs 1-3: pulses again, even done";
}

// Cutting does not wait for the close-up to be visible: it looks at where the probe and the nails
// are, not at what is shown.
TEST(Level1Nails, CuttingRunsFromTheVeryMoveThatAsksForThePopup) {
    NailStage t;
    auto* L = t.level;
    // Puts nail 1 on the dog's nail, so a single move brings the tip onto the trigger and onto a
    // nail at once.
    L->leg1Nail1->setPosition(L->dogNail1->position());
    t.h.touchBegan(L->nailToolIcon->position());
    t.h.touchMoved(t.fingerFor(L->dogNail1));
    EXPECT_EQ(L->nailCut[0][0], 1);
    EXPECT_FALSE(L->nailPopupBack->isVisible()) << "the popup is not shown yet";
}

TEST(Level1Nails, DroppedBeforeTheTriggerTheToolPulsesAndTheLegStaysOpen) {
    NailStage t;
    auto* L = t.level;
    t.dragPath({L->nailToolIcon->position(), t.at({300, 600})});
    EXPECT_TRUE(L->nailStage1);
    EXPECT_EQ(L->nailPopupShown[0], 0);
    EXPECT_EQ(L->nailToolIcon->runningActionCount(), 1u);
    EXPECT_FALSE(L->nailHint->isVisible());
    EXPECT_TRUE(L->nailToolIcon->isVisible());
    EXPECT_FALSE(L->nailToolHand->isVisible());
}

// A cancel is only logged and does not put the tool down, so activeTool stays 8 and the hand keeps
// its place. Any later touch then continues the drag, even one that begins away from the icon.
TEST(Level1Nails, ACancelledTouchLeavesTheToolInTheHandUntilTheNextTouchEnds) {
    NailStage t;
    auto* L = t.level;
    t.toTrigger(1);
    const Vec2 handAt = L->nailToolHand->position();
    t.h.touchCancelled(t.at({300, 300}));
    EXPECT_TRUE(t.h.logged("touch cancelled"));
    EXPECT_EQ(L->activeTool, 8);
    EXPECT_TRUE(L->nailToolHand->isVisible());
    EXPECT_EQ(L->nailToolHand->position(), handAt);
    // The next touch, begun anywhere, drags the tool on and puts it down at its end.
    t.h.touchBegan(t.at({400, 600}));
    t.h.touchMoved(t.fingerFor(L->leg1Nail1));
    EXPECT_EQ(L->nailCut[0][0], 1);
    t.h.touchEnded(t.fingerFor(L->leg1Nail1));
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_FALSE(L->nailToolHand->isVisible());
}

// Plays the four legs in turn on one level, since each close opens the stage that the next row
// needs. The dog's nail goes one close late: closing leg 2 hides dogNail1, and closing leg 4 hides
// dogNail3.
TEST(Level1Nails, EachCloseHidesTheLegAndTheDogsNailOneLegLateAndOpensTheNext) {
    NailStage t;
    auto* L = t.level;
    struct Expect {
        int leg;
        // A pointer to member lets the table name a sprite without holding a pointer into the
        // level; it is joined to L inside the loop.
        engine::Sprite* LevelScreen1::*dogNailGone;  // hidden by this close (null: none)
    };
    const Expect rows[] = {{1, nullptr},
                           {2, &LevelScreen1::dogNail1},
                           {3, &LevelScreen1::dogNail2},
                           {4, &LevelScreen1::dogNail3}};
    for (const Expect& row : rows) {
        SCOPED_TRACE("leg " + std::to_string(row.leg));
        const int k = row.leg;
        ASSERT_TRUE(L->nailStage(k));
        t.cutLeg(k);
        // Longer than the popup's 0.1 s delay, so the close-up is up before its button is tapped.
        t.h.advance(0.2);
        EXPECT_EQ(L->activeTool, 0);
        ASSERT_TRUE(L->nailCloseArmed(k));
        // Legs 1-3: the tool pulses again after the drag; leg 4 done: it stays still.
        EXPECT_EQ(L->nailToolIcon->runningActionCount(), k < 4 ? 1u : 0u);
        // Checked before the tap as well, so that the check after it proves this very close hid
        // the nail.
        if (row.dogNailGone) {
            EXPECT_TRUE((L->*row.dogNailGone)->isVisible());
        }
        t.h.tap(t.closeSpot());
        EXPECT_FALSE(L->nailCloseArmed(k));
        t.h.advance(0.1);
        EXPECT_TRUE(t.settingsEnabled());
        for (auto* sp : {L->nailPopupBg, L->nailPopupBack, L->nailPopupClose, L->magnifier,
                         L->nailHint, L->leg(k)})
            EXPECT_FALSE(sp->isVisible());
        // All four legs share one popup, so the button has to go back to dim and still, or the
        // next leg would open with it looking ready.
        EXPECT_EQ(L->nailPopupClose->opacity(), 120);
        EXPECT_EQ(L->nailPopupClose->runningActionCount(), 0u);
        if (row.dogNailGone) {
            EXPECT_FALSE((L->*row.dogNailGone)->isVisible());
        }
        // Leg 4 has no successor among the legs; its close leads to the sponge stage, checked
        // after the loop.
        if (k < 4) {
            EXPECT_FALSE(L->nailStage(k));
            EXPECT_TRUE(L->nailStage(k + 1));
            // The put-down pulsed the icon and the close pulses it again: one pulse, not two.
            EXPECT_EQ(L->nailToolIcon->runningActionCount(), 1u) << "the new pulse replaces it";
        }
    }
    EXPECT_TRUE(L->spongeStage);
    EXPECT_EQ(L->spongeIcon->runningActionCount(), 1u);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(L->nailStage(k));
        EXPECT_FALSE(L->nailCloseArmed(k));
    }
}

TEST(Level1Nails, TheCloseButtonIgnoresTapsUntilTheLegsThreeNailsAreCut) {
    NailStage t;
    auto* L = t.level;
    t.toTrigger(1);
    // Lifting the finger at the trigger leaves the popup pending and the leg's nails uncut, the
    // state in which the close button must not react.
    t.h.touchEnded(t.fingerFor(L->dogNail1));
    t.h.advance(0.1);
    ASSERT_TRUE(L->nailPopupBack->isVisible());
    t.h.tap(t.closeSpot());
    t.h.advance(0.2);
    EXPECT_TRUE(L->nailPopupBack->isVisible());
    EXPECT_TRUE(t.settingsDisabled());
}

TEST(Level1Nails, ANailReachedAgainWhileFallingIsCutAgainAndTheTriggerShowsTheCloseUpAgain) {
    NailStage t;
    auto* L = t.level;
    t.toTrigger(1);
    t.h.advance(0.1);
    t.h.touchMoved(t.fingerFor(L->leg1Nail1));
    ASSERT_EQ(L->nailCut[0][0], 1);
    // Three frames into the half-second fall the nail has moved but is still within reach, so
    // fingerFor below has to read its new position.
    t.h.frames(3);
    // Marks the place in the call log, so that the first cut's sound is not counted again.
    const size_t before = t.callCount();
    t.h.touchMoved(t.fingerFor(L->leg1Nail1));  // the tip follows it on its way down
    EXPECT_EQ(t.played("Twizzer.mp3", before), 1u) << "cut again";
    // The first fall is not stopped by the second cut. Both run side by side and end at the same
    // point, so the nail still lands at {300, -500}.
    EXPECT_EQ(L->leg1Nail1->runningActionCount(), 2u) << "a second fall to the same point";
    t.h.advance(0.5);
    EXPECT_EQ(L->leg1Nail1->position(), t.at({300, -500}));

    // The tip back on the dog's nail: the close-up is asked for again and shown again.
    t.h.touchMoved(t.fingerFor(L->dogNail1));
    // nailPopupShown does not block a repeat: while the leg's stage is open, each return to the
    // trigger can schedule the popup again. Showing it does not put the cut nails back.
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::NailPopupOpen));
    t.h.advance(0.1);
    EXPECT_TRUE(L->leg1Nail1->isVisible());
    EXPECT_EQ(L->leg1Nail1->position(), t.at({300, -500})) << "shown, but off screen";
    EXPECT_TRUE(t.settingsDisabled());
}

}  // namespace
