// Level 3, the injection: the syringe comes to rest on the snake on the first move whose tip
// touches the spot, goes back to the panel pulsing when let go elsewhere, empties at a tap on its
// own picture, and the level-complete popup shows two seconds after that tap.
#include <gtest/gtest.h>

#include "game/levels/tool_kit.hpp"
#include "game/sound_flag.hpp"
#include "level3_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen3;
using test::Level3;

TEST(Level3Injection, TheSyringeRestsOnTheSnakeOnTheFirstMoveItsTipTouchesTheSpot) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToInjection();
    ASSERT_TRUE(L->injectionStage);
    t.h.touchBegan(L->injectionIcon->position());
    EXPECT_EQ(L->activeTool, 13);
    EXPECT_TRUE(L->injectionArrow->isVisible());
    EXPECT_EQ(L->injectionIcon->runningActionCount(), 0u) << "its pulse ends";
    // From the left, two units a move, straight at the spot.
    const Vec2 goal = t.fingerOnSpot();
    bool touchedBefore = false;
    int placedAt = -1;
    for (int i = 0; i <= 100 && placedAt < 0; ++i) {
        const Vec2 finger = goal + Vec2{-200.0f + 2.0f * i, 0};
        t.h.touchMoved(finger);
        if (L->injectionPlaced == 1) {
            placedAt = i;
            EXPECT_TRUE(game::kit::touches(L->injectionProbe, L->injectionTarget));
            EXPECT_EQ(L->injectionProbe->position(), finger + t.at({-80, 100}));
        } else {
            touchedBefore |= game::kit::touches(L->injectionProbe, L->injectionTarget);
            EXPECT_EQ(L->injectionHand->position(), finger + t.at({-1, 1}));
            EXPECT_EQ(L->injectionHand->localZOrder(), 52) << "it keeps its z";
        }
    }
    ASSERT_GE(placedAt, 0);
    EXPECT_FALSE(touchedBefore) << "placed on the very first contact";
    EXPECT_EQ(L->injectionHand->position(), t.at({536, 194})) << "it jumps to its rest";
    EXPECT_FALSE(L->injectionArrow->isVisible());
    EXPECT_TRUE(L->syringeArrow->isVisible());
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_FALSE(L->injectionStage);
    EXPECT_TRUE(L->syringeTapStage);
    // Later moves of the same touch do nothing; the lift neither.
    t.rub(t.at({300, 700}), 5);
    EXPECT_EQ(L->injectionHand->position(), t.at({536, 194}));
    t.h.touchEnded(t.at({300, 700}));
    EXPECT_TRUE(L->injectionHand->isVisible());
    EXPECT_FALSE(L->injectionIcon->isVisible());
}

// A child's aim: the tip may land a good way off the spot's centre.
TEST(Level3Injection, TheTipPlacesTheSyringeWithinTwentyUnitsOfTheSpotOnEveryFrame) {
    const Vec2 offs[] = {{20, 0}, {-20, 0}, {0, 20}, {0, -20}, {20, 20}, {-20, -20}};
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        for (Vec2 off : offs) {
            SCOPED_TRACE(std::to_string(px.width) + " " + std::to_string(off.x) + "," +
                         std::to_string(off.y));
            Level3 t(px);
            t.playToInjection();
            t.h.touchBegan(t.level->injectionIcon->position());
            t.h.touchMoved(t.fingerOnSpot() + t.at(off));
            EXPECT_EQ(t.level->injectionPlaced, 1);
            t.h.touchEnded(t.fingerOnSpot());
        }
    }
}

TEST(Level3Injection, LetGoAwayFromTheSpotTheSyringeGoesBackPulsingWithItsArrowShown) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToInjection();
    t.dragPath({L->injectionIcon->position(), t.at({600, 800})});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(L->injectionPlaced, 0);
    EXPECT_TRUE(L->injectionStage);
    EXPECT_TRUE(L->injectionIcon->isVisible());
    EXPECT_FALSE(L->injectionHand->isVisible());
    EXPECT_EQ(L->injectionIcon->position(), t.at({116, 172}));
    EXPECT_EQ(L->injectionIcon->runningActionCount(), 1u) << "it pulses again";
    EXPECT_TRUE(L->injectionArrow->isVisible()) << "the arrow still shows the spot";
    // And the next try places it.
    t.placeSyringe();
    EXPECT_EQ(L->injectionPlaced, 1);
}

TEST(Level3Injection, OnlyATapOnTheRestingSyringeEmptiesItAndThePopupFollowsTwoSecondsLater) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        Level3 t;
        LevelScreen3* L = t.level;
        t.playToInjection();
        t.placeSyringe();
        game::MUSIC = music;
        const size_t calls = t.callCount();
        // Beside the syringe's picture: nothing.
        const engine::Rect box = L->injectionHand->boundingBox();
        t.h.tap({box.maxX() + 5, box.midY()});
        t.h.tap({box.midX(), box.minY() - 5});
        EXPECT_TRUE(L->syringeTapStage);
        EXPECT_TRUE(L->injectionHand->isVisible());
        EXPECT_EQ(t.callCount(), calls);
        // On it: the click, the empty syringe, its arrow gone.
        t.h.tap(L->injectionHand->position());
        EXPECT_EQ(t.played("Button Tap.wav", calls), music == 1 ? 1u : 0u);
        EXPECT_FALSE(L->syringeTapStage);
        EXPECT_FALSE(L->injectionHand->isVisible());
        EXPECT_FALSE(L->syringeArrow->isVisible());
        EXPECT_TRUE(L->injectionEmpty->isVisible());
        t.h.advance(1.0);
        EXPECT_TRUE(L->injectionIcon->isVisible());
        EXPECT_EQ(L->injectionIcon->runningActionCount(), 0u) << "back on the panel, still";
        EXPECT_FALSE(L->injectionEmpty->isVisible());
        ASSERT_NE(L->starsEmitter, nullptr);
        EXPECT_EQ(L->starsEmitter->position(), t.at({470, 300}));
        EXPECT_EQ(L->starsEmitter->localZOrder(), 100);
        EXPECT_FLOAT_EQ(L->starsEmitter->scaleX(), L->scaleY);
        EXPECT_EQ(t.played("Bell.mp3", calls), music == 1 ? 1u : 0u);
        t.h.advance(0.95);
        EXPECT_FALSE(L->isCompleted());
        t.h.advance(0.05);
        EXPECT_TRUE(L->isCompleted()) << "2.0 s after the tap";
        EXPECT_EQ(t.played("Level_Finish.mp3", calls), music == 1 ? 1u : 0u);
        game::MUSIC = 1;
    }
}

}  // namespace
