// Level 3, clearing the shell: nine picks in a fixed order, each carrying one piece on the
// tweezers' tip onto the plate; a piece out of turn stays put, a piece dropped on the way waits
// for the same pick, and once the last piece is on the plate the lift sends the plate away and
// offers the shower. A carried piece never leaves the screen.
#include <gtest/gtest.h>

#include "level3_fixture.hpp"

namespace {

using engine::Rect;
using engine::Vec2;
using game::LevelScreen3;
using test::expectAt;
using test::Level3;

const Vec2 kPlateSpots[9] = {{482, 408}, {500, 418}, {452, 428}, {482, 428}, {442, 408},
                             {462, 408}, {432, 408}, {500, 408}, {452, 408}};

TEST(Level3Tweezers, NinePicksInTheirOrderEachLaysItsPieceInItsPlaceOnThePlate) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.hatch();
    for (int r = 1; r <= 9; ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(L->pickStage[r - 1]);
        const int piece = 10 - r;
        ASSERT_EQ(L->pickPiece(r), L->eggPart(piece));
        t.h.touchBegan(L->tweezersIcon->position());
        EXPECT_EQ(L->activeTool, r + 1);
        EXPECT_TRUE(L->tweezersArrow->isVisible());
        if (r == 1) {
            EXPECT_EQ(L->tweezersPlate->position(), t.at({1482, 408})) << "it slides in";
        } else {
            EXPECT_EQ(L->tweezersPlate->position(), t.at({482, 408})) << "it is there at once";
        }
        t.h.touchEnded(L->tweezersIcon->position());
        t.carry(r, false);
        EXPECT_EQ(L->partOnPlate[piece - 1], 1);
        expectAt(L->eggPart(piece), t.at(kPlateSpots[r - 1]));
        EXPECT_EQ(L->eggPart(piece)->localZOrder(), r == 1 ? 90 : 91);
        EXPECT_FALSE(L->pickStage[r - 1]);
        EXPECT_FALSE(L->tweezersArrow->isVisible());
        if (r < 9) {
            EXPECT_EQ(L->activeTool, 0) << "the pick ends on the move that lays the piece";
            EXPECT_TRUE(L->pickStage[r]);
            EXPECT_EQ(L->tweezersIcon->runningActionCount(), 1u) << "pulsing between picks";
        } else {
            EXPECT_EQ(L->activeTool, 10) << "the last pick waits for the lift";
            EXPECT_EQ(L->tweezersIcon->runningActionCount(), 0u) << "its pulse ends";
        }
        t.h.touchEnded(t.fingerOnPlate());
    }
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->showerStage);
    EXPECT_EQ(L->showerIcon->runningActionCount(), 1u) << "the shower pulses";
    t.h.advance(1.0);
    expectAt(L->tweezersPlate, t.at({1482, 408}));
    for (int n = 1; n <= 9; ++n) expectAt(L->eggPart(n), t.at({1482, 408}));
}

TEST(Level3Tweezers, APieceOutOfTurnCannotBeTaken) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.hatch();
    // Pick 1 wants eggPart9; the tip goes over eggPart8 (pick 2's) and onto the plate.
    const Vec2 eight = L->eggPart8->position();
    t.dragPath({L->tweezersIcon->position(), t.fingerOnPiece(2), t.fingerOnPlate()}, 12, false);
    t.rub(t.fingerOnPlate(), 50);
    t.h.touchEnded(t.fingerOnPlate());
    EXPECT_EQ(L->eggPart8->position(), eight);
    EXPECT_EQ(L->partOnPlate[7], 0);
    EXPECT_TRUE(L->pickStage[0]) << "pick 1 is still open";
    EXPECT_EQ(L->tweezersAnimate, nullptr) << "no pinch on another piece";
}

TEST(Level3Tweezers, ADroppedPieceLiesWhereTheFingerLiftedAndTheSamePickGoesOn) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.hatch();
    const Vec2 halfway = t.at({300, 500});
    t.dragPath({L->tweezersIcon->position(), t.fingerOnPiece(1), halfway});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->tweezersIcon->isVisible());
    EXPECT_FALSE(L->tweezersHand->isVisible());
    const Vec2 tipThere = L->tweezersFingerFor({0, 0});
    expectAt(L->eggPart9, halfway - tipThere, 1e-2f);
    EXPECT_FLOAT_EQ(L->eggPart9->scaleX(), 0.5f) << "still at half scale";
    EXPECT_TRUE(L->pickStage[0]);
    // The next pick-up takes up the same piece from there.
    t.carry(1);
    EXPECT_EQ(L->partOnPlate[8], 1);
    EXPECT_TRUE(L->pickStage[1]);
}

TEST(Level3Tweezers, EachMoveOnThePiecePinchesTheTweezers) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.hatch();
    t.dragPath({L->tweezersIcon->position(), t.fingerOnPiece(1)}, 12, false);
    ASSERT_NE(L->tweezersAnimate, nullptr);
    const engine::ActionPtr first = L->tweezersAnimate;
    EXPECT_EQ(L->tweezersHand->pictureName(), "L3_tweezers_1.png") << "pinched shut";
    t.h.touchMoved(t.fingerOnPiece(1) + Vec2{2, 2});
    EXPECT_NE(L->tweezersAnimate, first) << "a new pinch at every carried move";
    t.h.advance(0.25);
    EXPECT_EQ(L->tweezersHand->pictureName(), "L3_tweezers_3.png") << "open again";
    t.h.touchEnded(t.fingerOnPiece(1));
}

TEST(Level3Tweezers, AfterTheLastPieceLandsTheSameTouchCanLiftItAndLayItBack) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.hatch();
    for (int r = 1; r <= 8; ++r) t.carry(r);
    t.carry(9, false);
    ASSERT_EQ(L->partOnPlate[0], 1);
    EXPECT_FALSE(L->tweezersHand->isVisible());
    // More moves in the same touch: the hand shows again, takes eggPart1 off the plate with a
    // pinch and, the tip being over the plate, lays it straight back.
    t.h.touchMoved(t.fingerOnPlate() + t.at({0, 200}));
    EXPECT_TRUE(L->tweezersHand->isVisible()) << "the hand shows again";
    EXPECT_FALSE(L->tweezersIcon->isVisible());
    const engine::ActionPtr before = L->tweezersAnimate;
    t.h.touchMoved(t.fingerOnPlate());
    EXPECT_NE(L->tweezersAnimate, before) << "picked up again";
    EXPECT_FALSE(L->tweezersHand->isVisible()) << "and laid back at once";
    expectAt(L->eggPart1, t.at({452, 408}));
    EXPECT_EQ(L->activeTool, 10);
    EXPECT_FALSE(L->showerStage) << "the stage ends only when the finger lifts";
    t.h.touchEnded(t.fingerOnPlate());
    EXPECT_TRUE(L->showerStage);
}

TEST(Level3Tweezers, LiftingDuringTheLastPickBeforeItsPieceLandsKeepsThePlateAndThePick) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.hatch();
    for (int r = 1; r <= 8; ++r) t.carry(r);
    t.dragPath({L->tweezersIcon->position(), t.fingerOnPiece(9), t.at({300, 600})});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->pickStage[8]);
    EXPECT_FALSE(L->showerStage);
    t.h.advance(1.0);
    expectAt(L->tweezersPlate, t.at({482, 408}));
    expectAt(L->eggPart9, t.at({482, 408}));
    EXPECT_EQ(L->tweezersIcon->runningActionCount(), 1u) << "it still pulses";
}

// A finger lifted near the bottom or left edge, or a mouse dragged out of the window, never
// leaves the carried piece out of sight, on any frame.
TEST(Level3Tweezers, ACarriedPieceStaysWhollyOnScreenAtTheEdgesAndBeyond) {
    const Vec2 edges[] = {{400, 2}, {2, 400}, {0, 0}, {300, -120}, {-150, 300}, {-150, -150}};
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 1920},
                            engine::Size{1536, 2048}, engine::Size{1080, 2400}}) {
        for (Vec2 edge : edges) {
            SCOPED_TRACE(std::to_string(px.width) + "x" + std::to_string(px.height) + " to " +
                         std::to_string(edge.x) + "," + std::to_string(edge.y));
            Level3 t(px);
            LevelScreen3* L = t.level;
            t.hatch();
            const Vec2 to = t.at(edge);
            t.dragPath({L->tweezersIcon->position(), t.fingerOnPiece(1), to}, 30);
            const Rect box = L->eggPart9->boundingBox();
            const engine::Size visible = L->scaling().visible;
            EXPECT_GE(box.minX(), -1e-3f);
            EXPECT_GE(box.minY(), -1e-3f);
            EXPECT_LE(box.maxX(), visible.width + 1e-3f);
            EXPECT_LE(box.maxY(), visible.height + 1e-3f);
            EXPECT_TRUE(L->pickStage[0]) << "the pick stays open";
            // And the next pick-up finds it there and carries it home.
            t.carry(1);
            EXPECT_EQ(L->partOnPlate[8], 1);
        }
    }
}

// Every piece can be reached with the finger on the screen, on every frame.
TEST(Level3Tweezers, EveryPieceCanBeTakenWithTheFingerOnScreen) {
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 1920},
                            engine::Size{1536, 2048}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(px.width);
        Level3 t(px);
        LevelScreen3* L = t.level;
        t.hatch();
        const engine::Size visible = L->scaling().visible;
        for (int r = 1; r <= 9; ++r) {
            const Vec2 finger = t.fingerOnPiece(r);
            EXPECT_GE(finger.y, 10.0f) << "pick " << r;
            EXPECT_LE(finger.x, visible.width - 10.0f) << "pick " << r;
            EXPECT_GE(finger.x, 10.0f) << "pick " << r;
        }
        t.clearShell();
        EXPECT_TRUE(L->showerStage);
    }
}

}  // namespace
