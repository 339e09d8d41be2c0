// Level 4: a tool left in the hand by a cancelled touch, and what must not outlive its moment
// (the gel's scrub loop, a parked arrow's bob, a splash over the happy pig).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level4_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen4;
using test::Level4;

TEST(Level4Faults, ACancelledTouchLeavesTheGelInTheHandAndTheNextMovingTouchRubsOn) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(10, false);
    const Vec2 handWas = L->gelHand->position();
    t.h.touchCancelled(t.pig());
    EXPECT_TRUE(t.h.logged("touch cancelled"));
    EXPECT_EQ(L->activeTool, 1);
    EXPECT_TRUE(L->gelHand->isVisible());
    EXPECT_EQ(L->gelHand->position(), handWas);
    EXPECT_FALSE(L->gelIcon->isVisible());
    // A touch that begins anywhere and moves drags the gel again.
    t.h.touchBegan(t.at({650, 900}));
    t.rubOn(3);
    EXPECT_EQ(L->gelPatch->opacity(), 13);
    t.h.touchEnded(t.pig());
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(t.loopsSounding().empty());
}

TEST(Level4Faults, PickingTheMagnetUpAfterACancelledGelTouchPutsTheGelDownAndStopsItsScrub) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(244, false);
    t.h.touchCancelled(t.pig());
    ASSERT_EQ(t.loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    t.h.advance(1.05);
    ASSERT_TRUE(L->magnetStage);
    t.h.touchBegan(L->magnetIcon->position());
    EXPECT_TRUE(t.loopsSounding().empty()) << "the scrub stops with the gel";
    EXPECT_EQ(L->scrubSoundOn, 0);
    EXPECT_FALSE(L->gelHand->isVisible()) << "no gel floating over the pig";
    EXPECT_TRUE(L->gelIcon->isVisible());
    EXPECT_EQ(L->activeTool, 2);
    EXPECT_TRUE(L->pigArrow->isVisible()) << "the magnet's pick-up shows the arrow";
    t.h.touchMoved(t.at({300, 600}));
    EXPECT_TRUE(L->magnetHand->isVisible());
    EXPECT_FALSE(L->gelHand->isVisible());
    EXPECT_EQ(L->gelPatch->opacity(), 244) << "the gel no longer rubs";
    t.h.touchEnded(t.at({300, 600}));
}

TEST(Level4Faults, TweezersLeftInTheHandWithAllSixPickedArmTheButtonAtTheNextTouchsEnd) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.playToTweezers();
    t.pick({1, 2, 3, 4, 5, 6}, false);
    t.h.touchCancelled(t.at({384, 400}));
    EXPECT_TRUE(L->tweezersHand->isVisible());
    EXPECT_EQ(L->activeTool, 11);
    EXPECT_FALSE(L->tweezersCloseArmed);
    // Any tap ends a touch with the tweezers still held: they are put down and the button lights.
    t.h.tap(t.at({700, 100}));
    EXPECT_FALSE(L->tweezersHand->isVisible());
    EXPECT_TRUE(L->tweezersIcon->isVisible());
    EXPECT_TRUE(L->tweezersCloseArmed);
    EXPECT_EQ(L->activeTool, 0);
}

TEST(Level4Faults, LeavingTheLevelFromTheSettingsColumnStopsTheScrubOfAGelLeftInTheHand) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(20, false);
    t.h.touchCancelled(t.pig());
    ASSERT_EQ(t.loopsSounding().size(), 1u);
    t.h.advance(0.6);
    t.h.tap(t.at({694, 812}));
    t.h.advance(0.6);
    ASSERT_FALSE(L->menuClosed);
    t.h.tap(t.at({694, 482}));  // restart
    EXPECT_TRUE(t.loopsSounding().empty());
    t.h.finishFade();
    auto* fresh = t.h.screen<LevelScreen4>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, L);
    EXPECT_EQ(fresh->gelPatch->opacity(), 0);
}

}  // namespace
