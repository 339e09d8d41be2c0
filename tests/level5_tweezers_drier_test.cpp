// Level 5, stages 4 and 5: the tweezers taking three pieces off the owl, each falling to its own
// point in 1.5 s; the drier blowing six patches away; the level-complete popup of the last level,
// with home and restart only, one second after the drier is put down.
#include <gtest/gtest.h>

#include "engine/director.hpp"
#include "game/sound_flag.hpp"
#include "level5_fixture.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen5;
using test::Level5;

// Starts with the tweezers on offer. As with the sponge, picking up leaves the finger down, and
// the test must lift it before the stage can change.
struct TweezersStage : Level5 {
    TweezersStage() { playToTweezers(); }
    void pickUp() {
        h.touchBegan(level->tweezersIcon->position());
        h.step();
    }
};

struct DrierStage : Level5 {
    DrierStage() { playToDrier(); }
    void pickUp() {
        h.touchBegan(level->drierIcon->position());
        h.step();
    }
    // A finger spot where the air is over no patch.
    Vec2 offThePatches() const { return at({700, 900}); }
};

// The hand sits almost on the finger, while the probe is 45 to the left and about 66.7 above it. A
// finger placed straight on a piece therefore does not put the tip there.
TEST(Level5Tweezers, PickedUpTheyShowTheArrowsAndFollowTheFingerWithTheTipUpAndLeft) {
    TweezersStage t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.pickUp();
    EXPECT_EQ(L->activeTool, 5);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->tweezersIcon->runningActionCount(), 0u);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(L->debrisArrow(k)->isVisible()) << "arrow " << k;
    const Vec2 finger = t.at({300, 900});
    t.h.touchMoved(finger);
    EXPECT_FALSE(L->tweezersIcon->isVisible());
    EXPECT_TRUE(L->tweezersHand->isVisible());
    EXPECT_EQ(L->tweezersHand->localZOrder(), 120);
    // The expected thirds are written rounded, so these positions are compared with a tolerance
    // and not exactly.
    EXPECT_NEAR(L->tweezersHand->position().x, finger.x + 0.75f, 1e-3);
    EXPECT_NEAR(L->tweezersHand->position().y, finger.y + 1.3333f, 1e-3);
    EXPECT_NEAR(L->tweezersProbe->position().x, finger.x - 45.0f, 1e-3);
    EXPECT_NEAR(L->tweezersProbe->position().y, finger.y + 66.667f, 1e-2);
}

TEST(Level5Tweezers, EachPieceGoesWithABellAndAPinchAndFallsToItsOwnPointInOneAndAHalfSeconds) {
    struct Case {
        int k;
        Vec2 fallsTo;
    };
    // Each case builds its own stage, so the pieces picked in one case cannot affect the next. The
    // three end points share their height and differ only in x.
    for (const Case& c : {Case{1, {600, -500}}, Case{2, {500, -500}}, Case{3, {400, -500}}}) {
        SCOPED_TRACE(c.k);
        TweezersStage t;
        auto* L = t.level;
        Sprite* piece = L->debris(c.k);
        // Read before the touch, because the piece starts to move once it is picked and the
        // halfway point is worked out from here.
        const Vec2 start = piece->position();
        t.pickUp();
        const size_t before = t.callCount();
        t.h.touchMoved(t.onPiece(c.k));
        EXPECT_EQ(t.played("Bell.mp3", before), 1u);
        EXPECT_EQ(L->debrisPicked[c.k - 1], 1);
        EXPECT_FALSE(L->debrisArrow(c.k)->isVisible());
        // One touch must take just the piece under the tip: the other two flags have to stay 0.
        for (int other = 1; other <= 3; ++other) {
            EXPECT_EQ(L->debrisPicked[other - 1], other == c.k ? 1 : 0) << "piece " << other;
        }
        ASSERT_NE(L->tweezersAnimate, nullptr) << "the tweezers pinch";
        t.h.step();
        EXPECT_EQ(L->tweezersHand->pictureName(), "L3_tweezers_1.png");
        // The step above already used one frame, so this brings the fall to 0.75 s, half of its
        // 1.5 s. The piece falls at an even speed, so half the time is also half the way between
        // its start and its end point.
        t.h.advance(0.75 - test::kFrame);
        const Vec2 half = (start + t.at(c.fallsTo)) * 0.5f;
        EXPECT_NEAR(piece->position().x, half.x, 1.0f);
        EXPECT_NEAR(piece->position().y, half.y, 1.0f);
        EXPECT_EQ(L->tweezersHand->pictureName(), "L3_tweezers_3.png") << "the pinch is over";
        t.h.advance(0.75);
        EXPECT_NEAR(piece->position().x, t.at(c.fallsTo).x, 1e-3);
        EXPECT_NEAR(piece->position().y, t.at(c.fallsTo).y, 1e-3) << "below the screen";
    }
}

// A piece that has been picked can still be hit while it falls. The second pick rings again and
// starts another pinch, and the piece must still end at the same point.
TEST(Level5Tweezers, AFallingPieceFollowedByTheTipIsPickedAgain) {
    TweezersStage t;
    auto* L = t.level;
    t.pickUp();
    t.h.touchMoved(t.onPiece(1));
    // Kept so that the pinch after the second pick can be told from this one by identity.
    const engine::ActionPtr firstPinch = L->tweezersAnimate;
    t.h.advance(0.2);
    const size_t before = t.callCount();
    t.h.touchMoved(t.onPiece(1));  // where it has fallen to by now
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    EXPECT_NE(L->tweezersAnimate, firstPinch) << "a new pinch";
    // A full 1.5 s is counted from the second pick, since the fall starts over from where the
    // piece was caught.
    t.h.advance(1.5);
    EXPECT_NEAR(L->debris1->position().y, t.at({600, -500}).y, 1e-3);
}

TEST(Level5Tweezers, LiftedWithAPieceLeftTheyPulseAgainAndShowOnlyItsArrowThenHandOverToTheDrier) {
    TweezersStage t;
    auto* L = t.level;
    t.pickUp();
    // The finger travels in two legs, from the icon to piece 1 and on to piece 3. The path must
    // not brush piece 2, and the check on its flag stops the test if it does, as the rest relies
    // on one piece being left.
    t.moveTo(L->tweezersIcon->position(), t.onPiece(1));
    t.moveTo(t.onPiece(1), t.onPiece(3));
    t.lift(t.onPiece(3));
    ASSERT_EQ(L->debrisPicked[1], 0);
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(L->debrisArrow(k)->isVisible());
    EXPECT_TRUE(L->tweezersStage);
    EXPECT_GT(L->tweezersIcon->runningActionCount(), 0u);

    t.pickUp();
    EXPECT_FALSE(L->debrisArrow1->isVisible());
    EXPECT_TRUE(L->debrisArrow2->isVisible());
    EXPECT_FALSE(L->debrisArrow3->isVisible());
    t.h.touchMoved(t.onPiece(2));
    // All three pieces are picked by now, but the drier is offered only when the finger lifts.
    EXPECT_FALSE(L->drierStage) << "not on the move";
    t.lift(t.onPiece(2));
    EXPECT_FALSE(L->tweezersStage);
    EXPECT_TRUE(L->drierStage);
    EXPECT_EQ(L->tweezersIcon->runningActionCount(), 0u);
    EXPECT_GT(L->drierIcon->runningActionCount(), 0u) << "the drier pulses";
}

// Hand and air are placed at different offsets from the finger, both scaled with the screen: the
// hand 1 unit left and 1 up, the air 70 left and 68 up. It is the air that has to be brought over
// a patch.
TEST(Level5Drier, TheHandAndTheAirFollowTheFingerAndTheAirIsParkedWhenItLifts) {
    DrierStage t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.pickUp();
    EXPECT_EQ(L->activeTool, 6);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    const Vec2 finger = t.offThePatches();
    t.h.touchMoved(finger);
    EXPECT_FALSE(L->drierIcon->isVisible());
    EXPECT_TRUE(L->drierHand->isVisible());
    EXPECT_EQ(L->drierHand->localZOrder(), 500);
    EXPECT_EQ(L->airEmitter->localZOrder(), 550);
    EXPECT_EQ(L->drierHand->position(), (finger + Vec2{-L->scaleX, L->scaleY}));
    EXPECT_EQ(L->airEmitter->position(), (finger + Vec2{-70 * L->scaleX, 68 * L->scaleY}));
    t.lift(finger);
    // The parking point is a fixed position, the same at every screen scale. It takes the air away
    // from the spot where the finger lifted.
    EXPECT_EQ(L->airEmitter->position(), (Vec2{2000, 2000}));
    EXPECT_FALSE(L->drierHand->isVisible());
    EXPECT_TRUE(L->drierIcon->isVisible());
    EXPECT_TRUE(L->drierStage);
    EXPECT_GT(L->drierIcon->runningActionCount(), 0u) << "pulses again";
}

// Every patch blown asks for the burst, but the callback shows it only if all six flags are set
// when it fires. The first request, with one patch blown, therefore ends without stars.
TEST(Level5Drier, AirOverAPatchClicksFadesItInASecondAndAsksForTheBurstWhichWaitsForAllSix) {
    DrierStage t;
    auto* L = t.level;
    t.pickUp();
    const size_t before = t.callCount();
    t.h.touchMoved(t.onPatch(1));
    EXPECT_EQ(t.played("Button Tap.wav", before), 1u);
    EXPECT_EQ(L->bodyDirtBlown[0], 1);
    EXPECT_EQ(t.timersOf(&LevelScreen5::DrayerCmplt).size(), 1u);
    t.h.advance(1.0);
    EXPECT_EQ(L->bodyDirt1->opacity(), 0);
    EXPECT_EQ(t.emitters("White Stars.plist"), 0) << "five patches left";

    // A blown patch keeps its box: air over it again clicks and asks for the burst again.
    const size_t again = t.callCount();
    t.h.touchMoved(t.onPatch(1));
    EXPECT_EQ(t.played("Button Tap.wav", again), 1u);
    EXPECT_EQ(t.timersOf(&LevelScreen5::DrayerCmplt).size(), 1u);

    // Five requests fall within the same second, yet they must give a single bell and a single
    // burst. The bell is counted from before the first patch, so it also shows that the two
    // earlier requests rang nothing.
    for (int k = 2; k <= 6; ++k) t.h.touchMoved(t.onPatch(k));
    t.h.advance(1.0);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    ASSERT_EQ(t.emitters("White Stars.plist"), 1);
    EXPECT_EQ(t.newestEmitter("White Stars.plist")->position(), t.at({388, 387}));
    EXPECT_EQ(t.newestEmitter("White Stars.plist")->localZOrder(), 250);
    EXPECT_FALSE(L->isCompleted()) << "the finger is still down";
}

TEST(Level5Drier, OneMoveBlowsAtEveryPatchTheAirCovers) {
    DrierStage t;
    auto* L = t.level;
    t.pickUp();
    // Patches 4 and 5 overlap; the air on their common edge blows at both.
    const Vec2 between = (L->bodyDirt4->position() + L->bodyDirt5->position()) * 0.5f;
    // Takes the air's offset off the wanted spot to find the finger. At scale 1 the finger goes 70
    // right of and 68 below the common edge, and the air then lands on it.
    t.h.touchMoved(between - Vec2{-70 * L->scaleX, 68 * L->scaleY});
    EXPECT_EQ(L->bodyDirtBlown[3], 1);
    EXPECT_EQ(L->bodyDirtBlown[4], 1);
    EXPECT_EQ(L->bodyDirtBlown[0], 0);
}

TEST(Level5Drier, TheLastLevelsPopupShowsOneSecondAfterTheDrierIsPutDownWithHomeAndRestartOnly) {
    DrierStage t;
    auto* L = t.level;
    // This ends with the finger lifted, so the second that leads to the popup starts here.
    t.blowAllPatches();
    EXPECT_FALSE(L->drierStage);
    EXPECT_EQ(L->drierIcon->runningActionCount(), 0u);
    EXPECT_EQ(L->airEmitter->position(), (Vec2{2000, 2000}));
    // The two waits lie on either side of the one-second mark: 0.9 s is too early, and 0.9 + 0.15
    // = 1.05 s is just past it.
    t.h.advance(0.9);
    EXPECT_FALSE(L->isCompleted());
    const size_t before = t.callCount();
    t.h.advance(0.15);
    ASSERT_TRUE(L->isCompleted());
    EXPECT_EQ(t.played("Level_Finish.mp3", before), 1u);
    EXPECT_EQ(L->completionNextItem, nullptr) << "the last level has no next";
    ASSERT_NE(L->completionHomeItem, nullptr);
    ASSERT_NE(L->completionRestartItem, nullptr);
    EXPECT_EQ(L->completionHomeItem->position(), t.at({300, 425}));
    EXPECT_EQ(L->completionRestartItem->position(), t.at({468, 425}));
    // Two children means that next is left out of the menu altogether, not merely hidden.
    EXPECT_EQ(L->completionMenu->children().size(), 2u);
    EXPECT_TRUE(t.loops().empty());

    // Restart builds the owl anew, in its first stage.
    t.h.tap(L->completionRestartItem->position());
    t.h.finishFade();
    auto* fresh = t.h.screen<LevelScreen5>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, L);
    // Every patch was blown on the old screen, so the first stage and a full opacity show that
    // nothing was carried over.
    EXPECT_TRUE(fresh->dropperStage);
    EXPECT_EQ(fresh->bodyDirt1->opacity(), 255);
}

}  // namespace
