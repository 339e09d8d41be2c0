// Level 1, stage 2: tool 2 onto the hole cover, the keys close-up with its rocks, its leaves in
// their fixed order and the keys, and the close button that opens the collar stage.
#include <gtest/gtest.h>

#include "engine/particles.hpp"
#include "engine/scheduler.hpp"
#include "level1_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen1;
using test::Level1;

// A level with the lice stage done and the keys popup open. The lice are taken to have died in
// the lower-left corner of their close-up, clear of the pile, so that the taps on the pile meet
// no hidden dead louse unless a test puts one there.
struct KeysPopup : Level1 {
    // The lice are moved after finishLice, because killAllLice taps each louse where it stands and
    // needs them apart. They are moved before the popup opens, so every test starts with the pile
    // clear. Tests that tap louse3 therefore tap the point (200, 210).
    KeysPopup() {
        finishLice();
        for (int n = 1; n <= 5; ++n) {
            level->louse(n)->setPosition(at({200, 210}));
            level->deadLouse(n)->setPosition(at({200, 210}));
        }
        openKeysPopup();
    }
    // A rock's flag is set at its tap, but the sprite still has to fall. Waiting 0.6 s outlasts
    // the fall, which is over within 0.5 s, so later taps on the leaves meet no falling rock.
    void clearRocks() {
        tapRocks();
        h.advance(0.6);
    }
};

TEST(Level1Tool2, PickedUpDraggedOntoTheHoleCoverOpensTheKeysPopup) {
    Level1 t;
    auto* L = t.level;
    t.finishLice();
    // Drops the sounds of the lice stage, so that the count below is for this touch alone.
    t.h.audio().clearCalls();
    // The touch is sent in its three parts, not through tool2ToHole, so that the state can be
    // checked between picking up, reaching the hole cover and letting go.
    t.h.touchBegan(L->tool2Icon->position());
    EXPECT_EQ(L->activeTool, 4);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 0u);
    EXPECT_TRUE(L->holeHint->isVisible());
    t.h.touchMoved(L->holeCover->position());
    EXPECT_FALSE(L->tool2Icon->isVisible());
    EXPECT_EQ(L->tool2Hand->position(), L->holeCover->position());
    EXPECT_FALSE(L->holeHint->isVisible());
    // Reaching the cover is settled during the move: the stage is already closed while the finger
    // is still down, and lifting it only puts the icon back.
    EXPECT_EQ(L->tool2ReachedHole, 1);
    EXPECT_FALSE(L->tool2Stage);
    t.h.touchEnded(L->holeCover->position());
    EXPECT_EQ(L->tool2Icon->position(), t.at({102, 612}));
    EXPECT_TRUE(L->tool2Icon->isVisible());
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 0u) << "still for the rest of the level";
    EXPECT_FALSE(L->keyPopupStage);

    // The popup is still closed at the lift and open half a second later, which is why
    // openKeysPopup waits after its drag.
    t.h.advance(0.5);
    EXPECT_TRUE(L->keyPopupStage);
    for (auto* s : {L->keyPopupBg, L->keyPopupBack, L->keyPopupClose, L->keys, L->rockHint})
        EXPECT_TRUE(s->isVisible());
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(L->leaf(n)->isVisible());
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(L->rock(n)->isVisible());
    EXPECT_EQ(L->keyPopupClose->opacity(), 120);
    EXPECT_TRUE(t.settingsDisabled()) << "the keys popup locks the settings menu";
}

// The drop point (300, 400) is well short of the cover at about (451, 120). The stage stays open
// so that the child can try again, and the one running action is the pulse, which a successful
// drag leaves stopped.
TEST(Level1Tool2, DroppedBeforeTheHoleCoverGoesBackAndPulsesAgain) {
    Level1 t;
    auto* L = t.level;
    t.finishLice();
    t.dragPath({L->tool2Icon->position(), t.at({300, 400})});
    EXPECT_TRUE(L->tool2Stage);
    EXPECT_EQ(L->tool2Icon->position(), t.at({102, 612}));
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 1u);
    // Twice the wait that opens the popup after a good drag, so a popup that was merely late would
    // show up here.
    t.h.advance(1.0);
    EXPECT_FALSE(L->keyPopupStage);
}

TEST(Level1Pile, ARockIsGoneAtItsTapAndFallsBelowTheScreen) {
    KeysPopup t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.h.tap(L->rock2->position());
    // The arrays count from zero, so rock 2 is entry 1. The flag is set in the tap itself, while a
    // leaf's flag waits for its hide callback.
    EXPECT_EQ(L->rockGone[1], 1);
    EXPECT_EQ(L->rockGone[0] + L->rockGone[2], 0);
    EXPECT_EQ(t.played("Bell.mp3"), 1u);
    EXPECT_FALSE(L->rockHint->isVisible());
    t.h.advance(0.5);
    EXPECT_EQ(L->rock2->position(), t.at({490, -500}));
}

// One touch is tried against the whole pile. The rocks set their flags at once, so leaf 7 finds
// all three gone within the same touch and reacts too: three bells for the rocks and one for the
// leaf make four. Leaf 6 cannot join in, since leaf 7 counts as gone only later.
TEST(Level1Pile, OneTouchOverOverlappingRocksTakesThemAllAndLeafSevenUnderThem) {
    KeysPopup t;
    auto* L = t.level;
    // Rocks piled on one spot, over leaf 7.
    const Vec2 spot = L->leaf7->position();
    for (int n = 1; n <= 3; ++n) L->rock(n)->setPosition(spot + Vec2{float(n), 0});
    t.h.audio().clearCalls();
    t.h.tap(spot);
    EXPECT_EQ(L->rockGone[0] + L->rockGone[1] + L->rockGone[2], 3);
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::Leaf7Hide)) << "leaf 7 falls with them";
    EXPECT_EQ(t.played("Bell.mp3"), 4u);
    EXPECT_EQ(L->leafGone[6], 0) << "set only 0.3 s after the tap";
    t.h.advance(0.3);
    EXPECT_EQ(L->leafGone[6], 1);
}

TEST(Level1Pile, ALeafOutOfTurnDoesNothingAndTheNextReactsOnly0point3sAfterThePrevious) {
    KeysPopup t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.h.tap(L->leaf7->position());  // rocks still there
    // Longer than the 0.3 s a leaf needs to count as gone, so a tap taken by mistake would have
    // set the flag by now.
    t.h.advance(0.4);
    EXPECT_FALSE(L->isScheduled(&LevelScreen1::Leaf7Hide));
    EXPECT_EQ(L->leafGone[6], 0);

    t.clearRocks();
    t.h.audio().clearCalls();
    // With the rocks gone leaf 7 is ready to fall, so this tap must also miss leaf 7, or its bell
    // would ring.
    t.h.tap(L->leaf6->position());  // leaf 7 is still on top
    t.h.advance(0.4);
    EXPECT_EQ(t.played("Bell.mp3"), 0u) << "no sound for a leaf out of turn";
    EXPECT_EQ(L->leaf6->runningActionCount(), 0u);

    t.h.tap(L->leaf7->position());
    EXPECT_EQ(t.played("Bell.mp3"), 1u);
    EXPECT_EQ(L->leaf7->runningActionCount(), 1u) << "falling";
    t.h.step();
    t.h.tap(L->leaf6->position());
    EXPECT_EQ(t.played("Bell.mp3"), 1u) << "leaf 7 counts as gone only 0.3 s after its tap";
    // One frame of 1/60 s has already passed in the step above, so the two waits add up to the 0.3
    // s of leaf 7.
    t.h.advance(0.3 - 1.0 / 60);
    EXPECT_EQ(L->leafGone[6], 1);
    t.h.tap(L->leaf6->position());
    EXPECT_EQ(t.played("Bell.mp3"), 2u);
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::Leaf6Hide));
    t.h.advance(0.5);
    EXPECT_EQ(L->leaf7->position(), t.at({287, -500}));
    EXPECT_EQ(L->leaf6->position(), t.at({287, -500})) << "every leaf falls to one point";
}

TEST(Level1Pile, TheKeysReactAfterLeafOneAndArmTheCloseButtonWhichOpensTheCollarStage) {
    KeysPopup t;
    auto* L = t.level;
    t.clearRocks();
    // Stops at leaf 2, so that leaf 1 can be tapped below without the wait and the keys tried
    // while it is still falling.
    for (int n = 7; n >= 2; --n) {
        t.h.tap(L->leaf(n)->position());
        t.h.advance(0.3);
    }
    t.h.tap(L->leaf1->position());
    t.h.tap(L->keys->position());
    EXPECT_EQ(L->keysFound, 0) << "leaf 1 is not gone yet";
    // The close button is visible but not armed until the keys are found, so the tap must not
    // schedule the closing.
    t.h.tap(t.closeSpot());
    EXPECT_FALSE(L->isScheduled(&LevelScreen1::Tool2PopupClose)) << "nothing before the keys";
    t.h.advance(0.3);

    t.h.audio().clearCalls();
    t.h.tap(L->keys->position());
    EXPECT_EQ(L->keysFound, 1);
    EXPECT_EQ(t.played("Bell.mp3"), 1u);
    ASSERT_NE(L->starsEmitter, nullptr);
    EXPECT_EQ(L->starsEmitter->localZOrder(), 200);
    EXPECT_EQ(L->starsEmitter->position(), t.at({374, 390}));
    EXPECT_TRUE(L->keyCloseArmed) << "the same touch arms the close button";
    EXPECT_EQ(L->keyPopupClose->opacity(), 255);
    EXPECT_GE(L->keyPopupClose->runningActionCount(), 1u);
    t.h.advance(0.5);
    EXPECT_EQ(L->keys->position(), t.at({351, -500}));

    t.h.audio().clearCalls();
    t.h.tap(t.closeSpot());
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    // Disarmed in the tap, before the popup has closed, so the closing callback that follows 0.1 s
    // later belongs to a single press.
    EXPECT_FALSE(L->keyCloseArmed);
    t.h.advance(0.1);
    for (auto* s : {L->keyPopupBg, L->keyPopupBack, L->keyPopupClose, L->keys, L->holeCover})
        EXPECT_FALSE(s->isVisible());
    for (int n = 1; n <= 7; ++n) EXPECT_FALSE(L->leaf(n)->isVisible());
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(L->rock(n)->isVisible());
    EXPECT_FALSE(L->tool2Stage);
    EXPECT_FALSE(L->keyPopupStage);
    EXPECT_TRUE(L->collarStage);
    EXPECT_EQ(L->collarIcon->runningActionCount(), 1u) << "the collar pulses";
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 0u);
    EXPECT_TRUE(t.settingsEnabled());
}

TEST(Level1Pile, AHiddenDeadLouseStillRingsAndItsReArmedCloseRunsBeforeTheKeysClose) {
    KeysPopup t;
    auto* L = t.level;
    // Closing the lice popup hides the lice but leaves their stage flag set, and that is what lets
    // a tap in the keys popup reach them.
    ASSERT_TRUE(L->liceStage) << "the lice stay tappable in the keys popup";
    ASSERT_FALSE(L->liceCloseArmed);
    // A tap where louse 3 died finds it there, hidden.
    t.h.audio().clearCalls();
    t.h.tap(L->louse3->position());
    // At least one, not exactly one: the fixture put all five lice on this spot, so the tap can
    // meet several.
    EXPECT_GE(t.played("Bell.mp3"), 1u);
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::DeadLiceShowNHide));
    t.h.advance(0.2);
    EXPECT_TRUE(L->liceCloseArmed) << "the lice close button is armed again";
    EXPECT_FALSE(L->licePopupClose->isVisible()) << "while it stays hidden";

    t.clearRocks();
    t.tapLeaves();
    t.tapKeys();
    ASSERT_TRUE(L->keyCloseArmed);
    t.h.audio().clearCalls();
    t.h.tap(t.closeSpot());  // the spot both close buttons share
    // One sound for each armed close button, as a single touch is handled by both.
    EXPECT_EQ(t.played("Button Tap.wav"), 2u);
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::CombPopupClose));
    EXPECT_TRUE(L->isScheduled(&LevelScreen1::Tool2PopupClose));
    t.h.advance(0.1);
    // CombPopupClose ran first (tool 2 open and pulsing), then Tool2PopupClose cleared it.
    EXPECT_FALSE(L->tool2Stage);
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 0u);
    EXPECT_TRUE(L->collarStage);
    EXPECT_TRUE(t.settingsEnabled());
}

TEST(Level1Pile, ARockALeafAndTheKeysTappedAgainWhileFallingReactAgain) {
    KeysPopup t;
    auto* L = t.level;
    // Counts only the pending callbacks aimed at the level, leaving out timers that belong to
    // other objects.
    const auto timersOfLevel = [L] {
        size_t n = 0;
        for (const auto& timer : engine::scheduler().pending())
            if (timer.key.target == L) ++n;
        return n;
    };
    t.h.audio().clearCalls();
    t.h.tap(L->rock2->position());
    t.h.frames(3);
    t.h.tap(L->rock2->position());  // caught on its way down
    EXPECT_EQ(t.played("Bell.mp3"), 2u);
    EXPECT_EQ(L->rock2->runningActionCount(), 2u) << "a second fall to the same point";
    t.h.advance(0.5);
    EXPECT_EQ(L->rock2->position(), t.at({490, -500}));
    // Leaf 7 reacts only when all three rocks are gone, so the other two go before it is tried.
    t.h.tap(L->rock1->position());
    t.h.tap(L->rock3->position());
    t.h.advance(0.6);

    t.h.audio().clearCalls();
    t.h.tap(L->leaf7->position());
    // Taken after the first tap, so the number already includes Leaf7Hide; a second request for it
    // would raise the count.
    const size_t pending = timersOfLevel();
    t.h.frames(3);
    t.h.tap(L->leaf7->position());
    EXPECT_EQ(t.played("Bell.mp3"), 2u);
    EXPECT_EQ(L->leaf7->runningActionCount(), 2u);
    EXPECT_EQ(timersOfLevel(), pending) << "its hide callback is not asked for twice";
    t.h.advance(0.3);
    EXPECT_EQ(L->leafGone[6], 1);
    for (int n = 6; n >= 1; --n) {
        t.h.tap(L->leaf(n)->position());
        t.h.advance(0.3);
    }
    t.h.advance(0.3);

    t.h.tap(L->keys->position());
    // Kept because the next tap on the keys overwrites the member, and the old emitter is then
    // reachable only through this pointer.
    engine::Emitter* first = L->starsEmitter;
    ASSERT_NE(first, nullptr);
    t.h.frames(3);
    t.h.audio().clearCalls();
    t.h.tap(L->keys->position());
    EXPECT_EQ(t.played("Bell.mp3"), 1u);
    ASSERT_NE(L->starsEmitter, nullptr);
    EXPECT_NE(L->starsEmitter, first) << "the member holds the second stars";
    EXPECT_EQ(first->parent(), L) << "the first stay in the scene";
    t.h.advance(0.5);
    EXPECT_EQ(L->keys->position(), t.at({351, -500}));
}

}  // namespace
