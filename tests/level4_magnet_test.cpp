// Level 4, stage 2: the magnet dragged onto the pig opens its close-up; five pieces go at their
// taps, in their fixed order only; the lit close button closes the close-up and offers the dirt
// remover.
#include <gtest/gtest.h>

#include "level4_fixture.hpp"

namespace {

using engine::Sprite;
using game::LevelScreen4;
using test::Level4;

// Plays the magnet stage through simulated touches and checks the level's flags, sprite
// visibility, running actions and sounds after each step. Every test gets its own Level4, which
// SetUp plays forward to the magnet, so no test depends on another. From there magnetToPig opens
// the close-up, taps take pieces 1 to 5 in turn, and the fifth arms the close button. Closing then
// ends the magnet stage and raises removerStage.
class Level4Magnet : public ::testing::Test {
  protected:
    Level4 t;
    LevelScreen4* L = t.level;
    void SetUp() override { t.playToMagnet(); }
};

TEST_F(Level4Magnet, TheCloseUpOpensWhileTheFingerIsStillDownAndLocksTheSettings) {
    // Passing false leaves the touch down, so the move and the lift further on belong to this same
    // drag.
    t.magnetToPig(false);
    EXPECT_EQ(L->magnetPopupShown, 1);
    EXPECT_FALSE(L->pigArrow->isVisible());
    EXPECT_FALSE(L->magnetStage);
    EXPECT_TRUE(L->magnetDirt1Ready);
    for (Sprite* s : {L->magnetPopupBg, L->magnetPopupBack, L->magnetPopupClose, L->magnetArrow1})
        EXPECT_TRUE(s->isVisible());
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(L->magnetDirt(k)->isVisible()) << k;
    for (int k = 2; k <= 5; ++k) EXPECT_FALSE(L->magnetArrow(k)->isVisible()) << k;
    // Opacity 120 is the button's unlit look; it goes to 255 once the fifth piece is gone.
    EXPECT_EQ(L->magnetPopupClose->opacity(), 120);
    EXPECT_EQ(L->gelPatch->position(), t.pig()) << "the magnet's close-up leaves the gel in place";
    EXPECT_TRUE(t.settingsDisabled());
    // The finger's later moves still drag the magnet picture, until the touch ends.
    t.h.touchMoved(t.at({300, 300}));
    EXPECT_EQ(L->magnetHand->position(), t.at({300, 300}));
    EXPECT_EQ(L->magnetHand->localZOrder(), 100);
    t.h.touchEnded(t.at({300, 300}));
    EXPECT_FALSE(L->magnetHand->isVisible());
    EXPECT_TRUE(L->magnetIcon->isVisible());
    EXPECT_EQ(L->magnetIcon->runningActionCount(), 0u) << "still, its work on the pig is done";
    // The same spot opens the menu once the close-up is closed, so menuClosed staying true shows
    // that this tap was ignored.
    t.h.tap(t.at({694, 812}));
    EXPECT_TRUE(L->menuClosed) << "the settings button does not answer";
}

TEST_F(Level4Magnet, LiftedShortOfThePigTheArrowStaysAndTheMagnetPulsesAgain) {
    t.dragPath({L->magnetIcon->position(), t.at({250, 700})});
    EXPECT_EQ(L->magnetPopupShown, 0);
    EXPECT_TRUE(L->pigArrow->isVisible()) << "the magnet's put-down leaves the arrow";
    EXPECT_EQ(L->magnetIcon->runningActionCount(), 1u);
    EXPECT_TRUE(L->magnetStage);
    // Hidden by hand because the lift left the arrow showing; otherwise the check after the touch
    // would pass even if the pick-up did nothing.
    L->pigArrow->setVisible(false);
    t.h.touchBegan(L->magnetIcon->position());
    EXPECT_TRUE(L->pigArrow->isVisible()) << "the next pick-up shows it again";
    t.h.touchEnded(L->magnetIcon->position());
}

TEST_F(Level4Magnet, OnlyTheReadyPieceGoesAtATapAndHandsTheTurnOn) {
    t.magnetToPig();
    // Out of turn: pieces 3, 5 and 2 before piece 1 do nothing.
    for (int k : {3, 5, 2}) {
        const size_t before = t.callCount();
        t.h.tap(L->magnetDirt(k)->position());
        t.h.step();
        EXPECT_EQ(t.played("Bell.mp3", before), 0u) << k;
        // An untouched piece keeps the screen's scale, so a shrink wrongly started by the tap
        // would already show after the one step.
        EXPECT_FLOAT_EQ(L->magnetDirt(k)->scaleX(), L->scaleX) << k;
    }
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        // Taken once per piece and used for both taps: a second removal would make the later count
        // 2 instead of 1.
        const size_t before = t.callCount();
        t.h.tap(L->magnetDirt(k)->position());
        EXPECT_EQ(t.played("Bell.mp3", before), 1u);
        EXPECT_FALSE(L->magnetDirtReady(k));
        EXPECT_FALSE(L->magnetArrow(k)->isVisible());
        // Piece 5 has no successor, so the hand-over is checked for pieces 1 to 4 only.
        if (k < 5) {
            EXPECT_TRUE(L->magnetDirtReady(k + 1));
            EXPECT_TRUE(L->magnetArrow(k + 1)->isVisible());
        }
        // The same piece tapped again while it shrinks is not removed twice.
        t.h.tap(L->magnetDirt(k)->position());
        EXPECT_EQ(t.played("Bell.mp3", before), 1u);
        t.h.advance(0.5);
        EXPECT_FLOAT_EQ(L->magnetDirt(k)->scaleX(), 0.0f) << "shrunk to nothing";
        // A removed piece is only scaled to zero; its visible flag is cleared later, when the
        // close-up closes.
        EXPECT_TRUE(L->magnetDirt(k)->isVisible());
    }
    EXPECT_TRUE(L->magnetCloseArmed);
}

TEST_F(Level4Magnet, TheCloseButtonWaitsDimUntilTheFifthPieceThenClosesAndOffersTheRemover) {
    t.magnetToPig();
    t.tapMagnetPieces(4);
    t.tapClose();
    EXPECT_TRUE(L->magnetPopupBack->isVisible()) << "dimmed, it does nothing";
    EXPECT_EQ(L->magnetPopupClose->opacity(), 120);
    t.tapMagnetPieces(5);  // only piece 5 is still ready
    EXPECT_TRUE(L->magnetCloseArmed);
    EXPECT_EQ(L->magnetPopupClose->opacity(), 255);
    EXPECT_EQ(L->magnetPopupClose->runningActionCount(), 1u) << "pulsing";
    const size_t before = t.callCount();
    t.tapClose();
    EXPECT_EQ(t.played("Button Tap.wav", before), 1u);
    for (Sprite* s : {L->magnetPopupBg, L->magnetPopupBack, L->magnetPopupClose})
        EXPECT_FALSE(s->isVisible());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(L->magnetDirt(k)->isVisible());
        EXPECT_FALSE(L->magnetArrow(k)->isVisible());
        EXPECT_FALSE(L->magnetDirtReady(k));
    }
    // The pulse seen before the tap has to be stopped as well as hidden.
    EXPECT_EQ(L->magnetPopupClose->runningActionCount(), 0u);
    EXPECT_FALSE(L->magnetCloseArmed);
    EXPECT_FALSE(L->magnetStage);
    EXPECT_TRUE(L->removerStage);
    EXPECT_EQ(L->removerIcon->runningActionCount(), 1u) << "the dirt remover pulses";
    EXPECT_TRUE(t.settingsEnabled());
    t.h.tap(t.at({694, 812}));
    EXPECT_FALSE(L->menuClosed) << "the settings button answers again";
}

}  // namespace
