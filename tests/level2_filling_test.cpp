// Level 2, stage 6: the filling tool on the two cavities; each touch of a cavity shows the
// filling close-up with bubbles, fades its upper picture for two seconds, then drops it off the
// screen and shows the tooth repaired.
#include <gtest/gtest.h>

#include "engine/particles.hpp"
#include "level2_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen2;
using test::expectNear;
using test::Level2;

struct FillingStage : Level2 {
    FillingStage() {
        playToFilling();
        h.advance(1.0);  // the plate slides away
    }
};

TEST(Level2Filling, PickedUpTheToolShowsTheArrowAndSitsRightUnderTheFinger) {
    FillingStage t;
    auto* L = t.level;
    ASSERT_TRUE(L->fillingStage1);
    t.h.audio().clearCalls();
    t.pickUp(L->fillingToolIcon);
    EXPECT_EQ(L->activeTool, LevelScreen2::kFillingCode1);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_TRUE(L->cavityArrow1->isVisible());
    EXPECT_FALSE(L->cavityArrow2->isVisible());
    EXPECT_EQ(L->fillingToolIcon->runningActionCount(), 0u);
    const Vec2 finger = t.at({300, 300});
    t.h.touchMoved(finger);
    EXPECT_EQ(L->fillingToolHand->position(), finger) << "no offset for this tool";
    EXPECT_EQ(L->fillingToolHand->localZOrder(), 100);
    EXPECT_FALSE(L->fillingToolIcon->isVisible());
    t.h.touchEnded(finger);
}

TEST(Level2Filling, TheFirstMoveOnTheCavityOpensTheCloseUpAndPutsTheToolBackAtOnce) {
    FillingStage t;
    auto* L = t.level;
    const int bubbles = t.emitters("Bubble.plist");
    t.dragThrough(L->fillingToolIcon, {t.fillingFinger(1)}, false);
    EXPECT_FALSE(L->cavityArrow1->isVisible());
    EXPECT_TRUE(L->fillingPopup1Back->isVisible());
    EXPECT_EQ(L->fillingPopup1Back->localZOrder(), 100);
    EXPECT_TRUE(L->fillingPopup1Front->isVisible());
    EXPECT_EQ(L->fillingPopup1Front->localZOrder(), 101);
    EXPECT_FALSE(L->fillingPopup2Back->isVisible());
    ASSERT_EQ(t.emitters("Bubble.plist"), bubbles + 1);
    ASSERT_NE(L->fillingBubbles, nullptr);
    EXPECT_EQ(L->fillingBubbles->position(), t.at({550, 495}));
    EXPECT_EQ(L->fillingBubbles->localZOrder(), 250);
    EXPECT_FLOAT_EQ(L->fillingBubbles->scaleX(), L->scaleY) << "scaled by scaleY alone";
    EXPECT_FLOAT_EQ(L->fillingBubbles->scaleY(), L->scaleY);
    // The filling is closed at the touch: the tool is back on the panel under the finger.
    EXPECT_FALSE(L->fillingStage1);
    EXPECT_FALSE(L->fillingStage2);
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->fillingToolIcon->isVisible());
    EXPECT_FALSE(L->fillingToolHand->isVisible());
    EXPECT_EQ(L->fillingToolIcon->runningActionCount(), 0u) << "its pulse stays stopped";
    EXPECT_TRUE(L->isScheduled(&LevelScreen2::FillingPopupHide));
    // Moving on and lifting the finger changes nothing.
    t.h.touchMoved(t.at({300, 300}));
    EXPECT_FALSE(L->fillingToolHand->isVisible());
    t.h.touchEnded(t.at({300, 300}));
    EXPECT_TRUE(L->fillingPopup1Front->isVisible());
    // During the close-up the tool cannot be picked up.
    t.h.touchBegan(L->fillingToolIcon->position());
    EXPECT_EQ(L->activeTool, 0);
    t.h.touchEnded(L->fillingToolIcon->position());
}

TEST(Level2Filling, TheUpperPictureFadesForTwoSecondsThenTheCloseUpDropsAndTheToothIsRepaired) {
    FillingStage t;
    auto* L = t.level;
    t.pickUp(L->fillingToolIcon);
    t.h.touchMoved(t.fillingFinger(1));  // straight onto the cavity
    t.h.touchEnded(t.fillingFinger(1));
    EXPECT_EQ(L->fillingPopup1Front->opacity(), 255);
    t.h.advance(1.0);
    EXPECT_NEAR(L->fillingPopup1Front->opacity(), 128, 3) << "half way through its fade";
    EXPECT_EQ(L->fillingPopup1Back->opacity(), 255);
    EXPECT_TRUE(L->upTooth1Cavity->isVisible());
    t.h.advance(1.0 - 1.0 / 60);
    EXPECT_FALSE(L->fillingStage2);
    t.h.step();
    EXPECT_EQ(L->fillingPopup1Front->opacity(), 0);
    EXPECT_FALSE(L->upTooth1Cavity->isVisible());
    EXPECT_TRUE(L->upTooth1->isVisible()) << "the repaired tooth shows";
    EXPECT_EQ(L->fillingBubbles->position(), (Vec2{2000, 2000})) << "bubbles parked";
    EXPECT_TRUE(L->fillingStage2);
    EXPECT_FALSE(L->fillingStage1);
    EXPECT_EQ(L->fillingToolIcon->runningActionCount(), 1u) << "the tool pulses for cavity 2";
    t.h.advance(1.0);
    expectNear(L->fillingPopup1Back->position(), t.at({467, -500}), 0.5f);
    expectNear(L->fillingPopup1Front->position(), t.at({467, -500}), 0.5f);
}

TEST(Level2Filling, ATouchEndedAwayFromTheCavityLeavesTheToolStillOnThePanel) {
    FillingStage t;
    auto* L = t.level;
    t.dragThrough(L->fillingToolIcon, {t.at({300, 300})});
    EXPECT_TRUE(L->fillingStage1);
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_FALSE(L->cavityArrow1->isVisible());
    EXPECT_TRUE(L->fillingToolIcon->isVisible());
    EXPECT_FALSE(L->fillingToolHand->isVisible());
    EXPECT_EQ(L->fillingToolIcon->runningActionCount(), 0u) << "no pulse until the next filling";
    EXPECT_FALSE(L->fillingPopup1Back->isVisible());
    // It can still be picked up and taken to the cavity.
    t.fill(1);
    EXPECT_TRUE(L->fillingStage2);
}

TEST(Level2Filling, TheSecondCavityMakesNewBubblesAndOpensTheWhiteningBrush) {
    FillingStage t;
    auto* L = t.level;
    t.fill(1);
    engine::Emitter* firstBubbles = L->fillingBubbles;
    // Filling 1's tool on cavity 2 does not fill it: only the open filling's cavity counts.
    t.pickUp(L->fillingToolIcon);
    EXPECT_EQ(L->activeTool, LevelScreen2::kFillingCode2);
    EXPECT_TRUE(L->cavityArrow2->isVisible());
    t.h.touchEnded(L->fillingToolIcon->position());
    t.dragThrough(L->fillingToolIcon, {t.fillingFinger(2)});
    EXPECT_TRUE(L->fillingPopup2Back->isVisible());
    EXPECT_TRUE(L->fillingPopup2Front->isVisible());
    EXPECT_NE(L->fillingBubbles, firstBubbles);
    EXPECT_EQ(firstBubbles->position(), (Vec2{2000, 2000})) << "the first stays parked";
    EXPECT_TRUE(L->isScheduled(&LevelScreen2::FillingPopupHide22));
    t.h.advance(2.0);
    EXPECT_FALSE(L->upTooth6Cavity->isVisible());
    EXPECT_TRUE(L->upTooth6->isVisible());
    EXPECT_FALSE(L->fillingStage2);
    EXPECT_TRUE(L->whiteningStage);
    EXPECT_EQ(L->whiteningBrushIcon->runningActionCount(), 1u);
    EXPECT_EQ(L->fillingToolIcon->runningActionCount(), 0u);
    // The filling close-ups take no menu lock: the column answers throughout.
    EXPECT_TRUE(L->settingsItem->isEnabled());
}

}  // namespace
