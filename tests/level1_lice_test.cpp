// Level 1, stage 1: the comb onto the lice, the lice close-up, tapping the five crawling lice and
// the close button that opens the keys stage.
#include <gtest/gtest.h>

#include "level1_fixture.hpp"

namespace {

using engine::Vec2;
using test::Level1;

// One touch is carried through the whole sequence: begin on the icon, a move off it, contact with
// the lice, the popup, release. The order of the steps matters, because each block checks the
// state that the step before it left behind.
TEST(Level1Comb, PickedUpDraggedOntoTheLiceOpensThePopupHalfASecondAfterContact) {
    Level1 t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.h.touchBegan(L->combIcon->position());
    EXPECT_EQ(L->activeTool, 1);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->combIcon->runningActionCount(), 0u) << "the pulse ends";
    EXPECT_TRUE(L->liceHint->isVisible());
    EXPECT_TRUE(L->combIcon->isVisible()) << "the icon stays until the first move";

    // The first move goes to a point clear of the lice, so the swap from icon to hand sprite is
    // seen on its own, with combStage still open.
    const Vec2 away = t.at({300, 500});
    t.h.touchMoved(away);
    EXPECT_FALSE(L->combIcon->isVisible());
    EXPECT_TRUE(L->combHand->isVisible());
    EXPECT_EQ(L->combHand->position(), away);
    EXPECT_TRUE(L->combStage);

    // Contact is judged on the move itself. The stage flag drops and the popup is scheduled within
    // this call, before a frame has run.
    t.h.touchMoved(L->liceOverlay->position());
    EXPECT_FALSE(L->liceHint->isVisible());
    EXPECT_EQ(L->combReachedLice, 1);
    EXPECT_FALSE(L->combStage);
    EXPECT_TRUE(L->isScheduled(&game::LevelScreen1::CombPopupOpen));
    t.h.touchMoved(L->liceOverlay->position() + Vec2{5, 0});  // more contact, still one popup

    // Stops one frame short of the delay: 29 frames of 1/60 s leave the popup hidden, and the step
    // below is the 30th, which completes 0.5 s.
    t.h.advance(0.5 - 1.0 / 60);
    EXPECT_FALSE(L->liceStage);
    EXPECT_FALSE(L->licePopupBack->isVisible());
    t.h.step();
    EXPECT_TRUE(L->liceStage);
    for (auto* s :
         {L->licePopupBg, L->licePopupBack, L->licePopupClose, L->hairFront, L->hairFrontCat})
        EXPECT_TRUE(s->isVisible());
    // 120 is the dimmed look of a close button that does not react yet; it rises to 255 once the
    // fifth louse is dead.
    EXPECT_EQ(L->licePopupClose->opacity(), 120);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(L->louse(n)->isVisible());
        EXPECT_FALSE(L->deadLouse(n)->isVisible());
    }
    EXPECT_TRUE(t.settingsDisabled()) << "the popup locks the settings menu";
    // The finger is still down: the comb keeps following it under the popup.
    t.h.touchMoved(t.at({420, 650}));
    EXPECT_EQ(L->combHand->position(), t.at({420, 650}));

    t.h.touchEnded(t.at({420, 650}));
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_FALSE(L->combHand->isVisible());
    EXPECT_TRUE(L->combIcon->isVisible());
    // The icon returns to its own place wherever the finger lifts, here from {420, 650}.
    EXPECT_EQ(L->combIcon->position(), t.at({104, 760}));
    EXPECT_EQ(L->combIcon->runningActionCount(), 0u) << "stays still for the rest of the level";
}

// The counterpart of a successful drag: without contact combStage stays true, so the comb can be
// picked up and tried again, and the icon pulses to invite that.
TEST(Level1Comb, DroppedBeforeTheLiceGoesBackAndPulsesAgain) {
    Level1 t;
    auto* L = t.level;
    t.dragPath({L->combIcon->position(), t.at({300, 400})});
    EXPECT_TRUE(L->combStage);
    EXPECT_EQ(L->combReachedLice, 0);
    EXPECT_EQ(L->combIcon->position(), t.at({104, 760}));
    EXPECT_TRUE(L->combIcon->isVisible());
    EXPECT_EQ(L->combIcon->runningActionCount(), 1u) << "pulsing again";
    EXPECT_FALSE(L->liceHint->isVisible());
    // Twice the popup delay, so a popup scheduled by mistake would have opened by now.
    t.h.advance(1.0);
    EXPECT_FALSE(L->liceStage);
}

// Once contact is made the popup no longer depends on the touch: the release neither cancels the
// pending call nor restarts its half second.
TEST(Level1Comb, ReleasedWithinHalfASecondOfContactStillOpensThePopupOnTime) {
    Level1 t;
    auto* L = t.level;
    t.combToLice();
    EXPECT_EQ(L->combIcon->runningActionCount(), 0u);
    t.h.advance(0.25);
    EXPECT_FALSE(L->liceStage);
    t.h.advance(0.25);
    EXPECT_TRUE(L->liceStage);
}

// The 0.2 s is counted in frames: louse 1 is tapped at frame 0 and louse 4 at frame 6, both are
// still hidden at frame 11, and frame 12 shows the two dead lice together.
TEST(Level1Lice, LiceTappedWithinAFifthOfASecondAreShownDeadByOneRun) {
    Level1 t;
    auto* L = t.level;
    t.openLicePopup();
    t.h.audio().clearCalls();
    t.h.tap(L->louse1->position());
    // louseKilled counts from 0 while the sprites count from 1, so louse 1 is entry 0 and louse 4
    // is entry 3.
    EXPECT_EQ(L->louseKilled[0], 1);
    EXPECT_FALSE(L->louse1->isVisible());
    EXPECT_EQ(L->louse1->runningActionCount(), 0u);
    EXPECT_EQ(L->deadLouse1->runningActionCount(), 0u);
    EXPECT_EQ(L->deadLouse1->position(), L->louse1->position()) << "both stop on one spot";
    t.h.frames(6);
    // Louse 4 is far from louse 1 on every path at this moment.
    ASSERT_EQ(L->louseKilled[3], 0);
    // The position is read at the moment of the tap because the louse has been crawling for six
    // frames since the popup opened for it.
    t.h.tap(L->louse4->position());
    EXPECT_EQ(L->louseKilled[3], 1);
    EXPECT_EQ(t.played("Bell.mp3"), 2u);
    t.h.frames(5);
    EXPECT_FALSE(L->deadLouse1->isVisible());
    t.h.step();  // 0.2 s after the first tap: one run shows both
    EXPECT_TRUE(L->deadLouse1->isVisible());
    EXPECT_TRUE(L->deadLouse4->isVisible());
    EXPECT_FALSE(L->isScheduled(&game::LevelScreen1::DeadLiceShowNHide))
        << "the second request came while the first was pending";
    t.h.advance(0.25);
    EXPECT_NEAR(L->deadLouse1->scaleX(), 0.0f, 1e-6) << "shrunk to nothing where it died";
    EXPECT_NEAR(L->deadLouse4->scaleX(), 0.0f, 1e-6);
    // Two dead lice out of five are not enough to arm the close button.
    EXPECT_FALSE(L->liceCloseArmed);
}

TEST(Level1Lice, OneTouchWhereLiceOverlapKillsThemAllWithABellEach) {
    Level1 t;
    auto* L = t.level;
    t.openLicePopup();
    const Vec2 spot = L->louse2->position();
    // No frame may run between this line and the tap, or the crawl could carry louse 5 off the
    // spot.
    L->louse5->setPosition(spot + Vec2{10, 5});  // crawled onto louse 2 this frame
    t.h.audio().clearCalls();
    // The tap falls between the two: {5, 2} from louse 2 and {-5, -3} from louse 5, so both are
    // hit by the same touch.
    t.h.tap(spot + Vec2{5, 2});
    EXPECT_EQ(L->louseKilled[1], 1);
    EXPECT_EQ(L->louseKilled[4], 1);
    EXPECT_EQ(t.played("Bell.mp3"), 2u);
}

TEST(Level1Lice, TheCloseButtonReactsOnlyOnceAllFiveAreDeadThenOpensTheKeysStage) {
    Level1 t;
    auto* L = t.level;
    t.openLicePopup();
    t.h.tap(t.closeSpot());
    // A close takes 0.1 s to hide the popup, so after twice that time a tap wrongly accepted would
    // show.
    t.h.advance(0.2);
    EXPECT_TRUE(L->licePopupBack->isVisible()) << "no reaction before the lice are dead";
    EXPECT_FALSE(L->isScheduled(&game::LevelScreen1::CombPopupClose));

    t.killAllLice();
    EXPECT_TRUE(L->liceCloseArmed);
    EXPECT_EQ(L->licePopupClose->opacity(), 255);
    EXPECT_GE(L->licePopupClose->runningActionCount(), 1u) << "the close button pulses";

    t.h.audio().clearCalls();
    t.h.tap(t.closeSpot());
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    // The tap disarms the button at once, while the sprites stay until the scheduled close runs
    // 0.1 s later.
    EXPECT_FALSE(L->liceCloseArmed);
    EXPECT_TRUE(L->licePopupBack->isVisible());
    t.h.advance(0.1);
    // The close also hides liceOverlay, the sprite the comb had to reach, along with the popup's
    // own pictures.
    for (auto* s : {L->licePopupBg, L->licePopupBack, L->licePopupClose, L->liceOverlay,
                    L->hairFront, L->hairFrontCat})
        EXPECT_FALSE(s->isVisible());
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(L->louse(n)->isVisible());
        EXPECT_FALSE(L->deadLouse(n)->isVisible());
    }
    EXPECT_TRUE(t.settingsEnabled()) << "the menu lock is lifted";
    EXPECT_TRUE(L->tool2Stage);
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 1u) << "tool 2 pulses";
    EXPECT_TRUE(L->liceStage) << "the lice stay tappable until the collar stage ends";
}

TEST(Level1Lice, TheSettingsButtonDoesNothingWhileThePopupIsOpen) {
    Level1 t;
    auto* L = t.level;
    t.openLicePopup();
    // The point {40, 40} is in the item's own space and has to be converted, since touches are
    // given in world coordinates.
    t.h.tap(L->settingsItem->convertToWorldSpace({40, 40}));
    // The wait is long enough for the menu to open when the button is live, so menuClosed staying
    // true means that the tap was ignored.
    t.h.advance(0.6);
    EXPECT_TRUE(L->menuClosed);
    EXPECT_TRUE(t.settingsDisabled());
}

TEST(Level1Comb, TouchedWithoutAMoveItStaysStillAndShownUntilTheTouchEndsThenPulses) {
    Level1 t;
    auto* L = t.level;
    // The touch must come in the middle of a pulse: at rest size, a pulse that stopped and one
    // that jumped back to the start would look the same.
    t.h.advance(0.15);  // half way up its pulse
    const float reached = L->combIcon->scaleX();
    t.h.touchBegan(L->combIcon->position());
    t.h.advance(0.5);
    EXPECT_TRUE(L->combIcon->isVisible());
    EXPECT_FALSE(L->combHand->isVisible());
    EXPECT_FLOAT_EQ(L->combIcon->scaleX(), reached) << "still at the scale it had reached";
    EXPECT_EQ(L->activeTool, 1);
    t.h.touchEnded(L->combIcon->position());
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_FALSE(L->liceHint->isVisible());
    EXPECT_EQ(L->combIcon->runningActionCount(), 1u) << "pulsing again";
    t.h.advance(0.3);
    // A running action alone does not prove movement, so the scale is also checked to have left
    // the value it was frozen at.
    EXPECT_NE(L->combIcon->scaleX(), reached);
    EXPECT_TRUE(L->combStage);
}

}  // namespace
