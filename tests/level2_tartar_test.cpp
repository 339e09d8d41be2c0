// Level 2, stages 1 and 2: the closed face tapped open, then the tartar brush over the four
// tartar spots with its foam, the fade counts, the shared bursts and the scrub sound.
#include <gtest/gtest.h>

#include "game/sound_flag.hpp"
#include "level2_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen2;
using test::Level2;

// The constructor runs openMouth(), so a test starts with tartarStage on and the brush ready to be
// picked up. The face test uses plain Level2 instead, because the opening itself is what it
// checks. Every other test here builds its own TartarStage, so opacities, cleaned flags and sound
// counts start afresh each time.
struct TartarStage : Level2 {
    TartarStage() { openMouth(); }
    // A finger spot where the brush's tip covers lower tooth 2's tartar and no other spot.
    Vec2 onlySpot0() const { return fingerAtTip(LevelScreen2::kTartarBrushCode, {340, 520}); }
};

// Three taps in order: one that misses the face and must change nothing, one that opens the mouth,
// and one on the opened mouth that must find the face stage already over.
TEST(Level2Face, ATapOnTheClosedFaceOpensTheMouthAndOffersTheTartarBrush) {
    Level2 t;
    auto* L = t.level;
    t.h.tap(t.at({105, 80}));  // beside the face
    EXPECT_TRUE(L->faceStage);
    EXPECT_TRUE(L->lionClosedFace->isVisible());
    EXPECT_TRUE(t.h.audio().effectsPlayed().empty());

    t.h.tap(L->lionClosedFace->position());
    EXPECT_FALSE(L->lionClosedFace->isVisible()) << "the open mouth and its teeth show";
    EXPECT_FALSE(L->faceArrow->isVisible());
    EXPECT_TRUE(L->lionOpenMouth->isVisible());
    EXPECT_FALSE(L->faceStage);
    EXPECT_TRUE(L->tartarStage);
    // The whole list is compared, not a count, so any other effect played by the tap would fail
    // here. This relies on the missed tap having left the list empty.
    EXPECT_EQ(t.h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    t.h.advance(0.3);
    // The expected size is a multiple of the level's own scale, because that scale depends on the
    // frame. With a scaleX of 0.5, for example, the icon should measure 0.55 at this moment of the
    // pulse.
    EXPECT_NEAR(L->tartarBrushIcon->scaleX(), 1.1f * L->scaleX, 1e-4) << "the brush pulses";

    t.h.tap(L->lionOpenMouth->position());
    EXPECT_EQ(t.played("Button Tap.wav"), 1u) << "the face reacts once";
}

// The hand, the foam and the probe are placed at every move, whether or not tartar is under the
// brush. Only the scrub sound waits for a rub.
TEST(Level2Tartar, PickedUpItShowsTheArrowsAndItsFoamFollowsTheBrushEverywhere) {
    TartarStage t;
    auto* L = t.level;
    // The tap that opens the mouth plays Button Tap.wav too, so the record is emptied for the
    // count below to belong to the pick-up alone.
    t.h.audio().clearCalls();
    t.pickUp(L->tartarBrushIcon);
    EXPECT_EQ(L->activeTool, LevelScreen2::kTartarBrushCode);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->tartarBrushIcon->runningActionCount(), 0u) << "its pulse stops";
    for (auto* arrow : {L->tartarArrow1, L->tartarArrow2, L->tartarArrow3, L->tartarArrow4})
        EXPECT_TRUE(arrow->isVisible());

    const Vec2 far = t.at({250, 900});
    t.h.touchMoved(far);
    EXPECT_FALSE(L->tartarBrushIcon->isVisible());
    EXPECT_TRUE(L->tartarBrushHand->isVisible());
    EXPECT_EQ(L->tartarBrushHand->localZOrder(), 100);
    EXPECT_EQ(L->tartarBrushHand->position(), far + t.at({-1, 1}));
    EXPECT_EQ(L->brushFoam->position(), far + t.at({-60, 60})) << "foam far from the teeth too";
    // One below the hand's 100, so the foam is drawn over the mouth but under the brush that makes
    // it.
    EXPECT_EQ(L->brushFoam->localZOrder(), 99);
    // The probe shares the foam's point, 60 left and 60 up from the finger in design units. A
    // finger placed straight on a spot would therefore miss it, which is why the tests aim through
    // helpers such as onlySpot0().
    EXPECT_EQ(L->brushProbe->position(), far + t.at({-60, 60}));
    EXPECT_TRUE(t.h.audio().loopsSounding().empty()) << "no scrub off the tartar";
}

// Each move over a spot takes 3 off its opacity, even when the finger stays at the same point.
// From 255, 83 moves leave 255 - 249 = 6, the 84th leaves 3 and asks for the burst, and the 85th
// leaves 0 and sets the cleaned flag. The burst and the flag thus belong to two different moves.
TEST(Level2Tartar, The84thMoveAsksForTheBurstAndThe85thCleansTheSpot) {
    TartarStage t;
    auto* L = t.level;
    t.pickUp(L->tartarBrushIcon);
    t.moves(t.onlySpot0(), 83);
    EXPECT_EQ(L->downTooth2Tartar->opacity(), 6);
    // The other three at full opacity prove that the chosen finger point reaches one spot only, so
    // the counts below are not mixed with a neighbour's.
    for (int k = 1; k < 4; ++k) EXPECT_EQ(L->tartarSpot(k)->opacity(), 255) << "spot " << k;
    EXPECT_FALSE(L->isScheduled(&LevelScreen2::DownParticle));
    EXPECT_FALSE(L->tartarArrow1->isVisible()) << "its arrow hides at the first rub";
    EXPECT_TRUE(L->tartarArrow3->isVisible());

    t.h.touchMoved(t.onlySpot0());  // 84th
    EXPECT_EQ(L->downTooth2Tartar->opacity(), 3);
    EXPECT_EQ(L->tartarCleaned[0], 0);
    EXPECT_TRUE(L->isScheduled(&LevelScreen2::DownParticle));
    t.h.touchMoved(t.onlySpot0());  // 85th
    EXPECT_EQ(L->downTooth2Tartar->opacity(), 0);
    EXPECT_EQ(L->tartarCleaned[0], 1);
    t.h.touchMoved(t.onlySpot0());  // a clean spot stays clean
    EXPECT_EQ(L->tartarCleaned[0], 1);

    const auto burst = t.burstsInASecond();
    EXPECT_EQ(burst.bells, 1u);
    // An assertion rather than an expectation, since the depth and position of the last burst mean
    // nothing if there was none.
    ASSERT_EQ(burst.stars, 1);
    EXPECT_EQ(burst.lastZ, 250);
    EXPECT_EQ(burst.lastAt, t.at({396, 470})) << "over the lower left teeth";
}

// Both spots of a pair lose 3 at each shared move, so both reach 3 on the 84th and each has reason
// to ask for the burst. The second request must merge into the one already pending.
TEST(Level2Tartar, TwoSpotsOfOnePairAlmostGoneTogetherGiveOneBurst) {
    TartarStage t;
    auto* L = t.level;
    t.pickUp(L->tartarBrushIcon);
    t.moves(t.lowerTartarSpot(), 84);
    EXPECT_EQ(L->downTooth2Tartar->opacity(), 3);
    EXPECT_EQ(L->downTooth3Tartar->opacity(), 3);
    const auto lower = t.burstsInASecond();
    EXPECT_EQ(lower.bells, 1u) << "one pending DownParticle, not two";
    EXPECT_EQ(lower.stars, 1);
    // The upper pair bursts over the upper teeth.
    t.moves(t.upperTartarSpot(), 84);
    EXPECT_EQ(t.burstsInASecond().lastAt, t.at({497, 643}));
}

// The loop and scrubSoundOn go on together at the first rub and off together at the put-down.
// Moving off the tartar in between changes neither, so a drag that wanders on and off the teeth
// keeps one unbroken sound.
TEST(Level2Tartar, TheScrubSoundLoopsFromTheFirstRubUntilTheBrushIsPutDown) {
    TartarStage t;
    auto* L = t.level;
    t.pickUp(L->tartarBrushIcon);
    t.h.touchMoved(t.at({250, 900}));
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    t.h.touchMoved(t.lowerTartarSpot());
    EXPECT_EQ(t.h.audio().loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    EXPECT_EQ(L->scrubSoundOn, 1);
    t.h.touchMoved(t.lowerTartarSpot());
    t.h.touchMoved(t.at({250, 900}));
    EXPECT_EQ(t.h.audio().loopsSounding().size(), 1u) << "started once per drag";
    t.h.touchEnded(t.at({250, 900}));
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    EXPECT_EQ(L->scrubSoundOn, 0);

    // Set between two drags, while no loop is running, so the silence of the next drag can only
    // come from this switch.
    game::MUSIC = 0;
    t.pickUp(L->tartarBrushIcon);
    t.moves(t.lowerTartarSpot(), 5);
    EXPECT_EQ(L->scrubSoundOn, 0) << "never with sound off";
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    t.h.touchEnded(t.lowerTartarSpot());
}

// The put-down hides all four arrows, including those of the spots still dirty. The next pick-up
// then chooses them from tartarCleaned: with spots 2 and 3 clean, arrows 1 and 2 return while 3
// and 4 stay hidden.
TEST(Level2Tartar, LiftedWithASpotLeftTheBrushPulsesAndOnlyDirtyArrowsComeBack) {
    TartarStage t;
    auto* L = t.level;
    t.pickUp(L->tartarBrushIcon);
    t.moves(t.upperTartarSpot(), 85);
    ASSERT_EQ(L->tartarCleaned[2], 1);
    ASSERT_EQ(L->tartarCleaned[3], 1);
    t.h.touchEnded(t.upperTartarSpot());
    for (auto* arrow : {L->tartarArrow1, L->tartarArrow2, L->tartarArrow3, L->tartarArrow4})
        EXPECT_FALSE(arrow->isVisible()) << "put down hides them all";
    EXPECT_TRUE(L->tartarStage);
    EXPECT_TRUE(L->tartarBrushIcon->isVisible());
    EXPECT_FALSE(L->tartarBrushHand->isVisible());
    EXPECT_EQ(L->tartarBrushIcon->runningActionCount(), 1u) << "it pulses again";
    // The parking point is a raw position, not passed through at(), so it is the same on every
    // frame.
    EXPECT_EQ(L->brushFoam->position(), (Vec2{2000, 2000})) << "its foam is parked";

    t.pickUp(L->tartarBrushIcon);
    EXPECT_TRUE(L->tartarArrow1->isVisible());
    EXPECT_TRUE(L->tartarArrow2->isVisible());
    EXPECT_FALSE(L->tartarArrow3->isVisible());
    EXPECT_FALSE(L->tartarArrow4->isVisible());
    t.h.touchEnded(L->tartarBrushIcon->position());
}

TEST(Level2Tartar, TheStageEndsWhenTheTouchThatCleanedTheLastSpotEnds) {
    TartarStage t;
    auto* L = t.level;
    // The last argument keeps the finger down, so both pairs are cleaned within a single touch and
    // the end of the stage can be told apart from the last rub.
    t.pickUpAndRub(L->tartarBrushIcon, t.lowerTartarSpot(), 85, false);
    t.rubTowards(t.upperTartarSpot(), 85);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(L->tartarCleaned[k], 1);
    EXPECT_TRUE(L->tartarStage) << "the finger is still down";
    EXPECT_FALSE(L->foodStage);
    t.h.touchEnded(t.upperTartarSpot());
    EXPECT_FALSE(L->tartarStage);
    EXPECT_TRUE(L->foodStage);
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(L->tartarBrushIcon->runningActionCount(), 0u) << "the brush stays still";
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    t.h.advance(0.3);
    EXPECT_NEAR(L->foodRemoverIcon->scaleX(), 1.1f * L->scaleX, 1e-4) << "the remover pulses";
    // The brush is done with: it no longer picks up.
    t.h.touchBegan(L->tartarBrushIcon->position());
    EXPECT_EQ(L->activeTool, 0);
    t.h.touchEnded(L->tartarBrushIcon->position());
}

// Three ways a drag can be broken off, each in its own scope with its own level, so a loop left by
// one case cannot be counted in the next.
TEST(Level2Tartar, AScrubSoundStillLoopingStopsWhenTheLevelIsLeft) {
    {
        TartarStage t;
        t.pickUp(t.level->tartarBrushIcon);
        t.h.touchMoved(t.lowerTartarSpot());
        ASSERT_EQ(t.h.audio().loopsSounding().size(), 1u);
        t.h.backKey();
        EXPECT_TRUE(t.h.audio().loopsSounding().empty()) << "back key";
    }
    {
        // The system cancels the touch, so the brush is never put down; then restart.
        TartarStage t;
        auto* L = t.level;
        t.pickUp(L->tartarBrushIcon);
        t.h.touchMoved(t.lowerTartarSpot());
        t.h.touchCancelled(t.lowerTartarSpot());
        ASSERT_EQ(t.h.audio().loopsSounding().size(), 1u) << "a cancel does not put it down";
        t.h.tap(L->settingsItem->convertToWorldSpace({40, 40}));
        // The restart button is reachable only once the column has had time to unfold, hence the
        // wait before it is tapped.
        t.h.advance(0.6);
        ASSERT_FALSE(L->menuClosed);
        t.h.tap(L->restartItem->convertToWorldSpace({40, 40}));
        EXPECT_TRUE(t.h.audio().loopsSounding().empty()) << "restart";
    }
    {
        // Picked up again after a cancel, the same brush keeps one loop until it is put down.
        TartarStage t;
        t.pickUp(t.level->tartarBrushIcon);
        t.h.touchMoved(t.lowerTartarSpot());
        t.h.touchCancelled(t.lowerTartarSpot());
        t.pickUp(t.level->tartarBrushIcon);
        t.h.touchMoved(t.lowerTartarSpot());
        EXPECT_EQ(t.h.audio().loopsSounding().size(), 1u);
        t.h.touchEnded(t.lowerTartarSpot());
        EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    }
}

}  // namespace
