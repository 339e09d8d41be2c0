// Level 4, stage 1: the gel rubbed over the pig until its layer is full, the scrub sound while it
// rubs, and the magnet offered one second after the reward was asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sound_flag.hpp"
#include "level4_fixture.hpp"

namespace {

using game::LevelScreen4;
using test::Level4;

// Drives the touch by hand instead of through rubGel, because the checks fall between the press, a
// move beside the pig and the first move over it. The press alone sets activeTool. The gel changes
// from icon to hand at the first move, and the lift changes it back.
TEST(Level4Gel, PickingTheGelUpStopsItsPulseAndShowsThePigsArrow) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.h.advance(0.3);
    t.h.touchBegan(L->gelIcon->position());
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->activeTool, 1);
    EXPECT_EQ(L->gelIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->pigArrow->isVisible());
    t.h.touchMoved(t.at({300, 800}));
    EXPECT_FALSE(L->gelIcon->isVisible());
    EXPECT_TRUE(L->gelHand->isVisible());
    EXPECT_EQ(L->gelHand->position(), t.at({300, 800})) << "the gel sits right under the finger";
    EXPECT_EQ(L->gelHand->localZOrder(), 100);
    EXPECT_TRUE(L->pigArrow->isVisible()) << "not over the pig yet";
    EXPECT_EQ(L->gelPatch->opacity(), 0);
    // The move to (300, 800) left the layer at 0, so this one overlapping move is the whole
    // difference: one rub takes the opacity from 0 to 1.
    t.h.touchMoved(t.pig());
    EXPECT_FALSE(L->pigArrow->isVisible()) << "the first rub hides the arrow";
    EXPECT_EQ(L->gelPatch->opacity(), 1);
    t.h.touchEnded(t.pig());
    EXPECT_TRUE(L->gelIcon->isVisible());
    EXPECT_FALSE(L->gelHand->isVisible());
    EXPECT_EQ(L->gelIcon->position(), t.at({104, 757}));
    EXPECT_EQ(L->gelIcon->runningActionCount(), 1u) << "pulsing again, the layer is not full";
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->gelStage);
}

TEST(Level4Gel, TheTwoHundredAndFortyFourthRubAsksForTheRewardAndTheTwoHundredAndFortySixthFills) {
    struct Case {
        int moves;
        int opacity;
        bool rewardAsked;
        int done;
    };
    // Each rub adds 1 to the opacity up to 245, and the 246th jumps to 255 and sets gelDone. The
    // reward is asked for two rubs earlier: 244 moves give opacity 244 with DownParticle scheduled
    // but gelDone still 0. At 260 moves the layer must simply stay at 255.
    const Case cases[] = {
        {243, 243, false, 0}, {244, 244, true, 0}, {245, 245, true, 0},
        {246, 255, true, 1},  {260, 255, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        Level4 t;
        LevelScreen4* L = t.level;
        // The finger stays down and the clock gets no extra second, so the scheduled reward has
        // not fired yet and isScheduled can still see it, even 16 moves after the ask.
        t.rubGel(c.moves, false);
        EXPECT_EQ(L->gelPatch->opacity(), c.opacity);
        EXPECT_EQ(L->isScheduled(&LevelScreen4::DownParticle), c.rewardAsked);
        EXPECT_EQ(L->gelDone, c.done);
    }
}

TEST(Level4Gel, MovesBesideThePatchDoNotCount) {
    Level4 t;
    LevelScreen4* L = t.level;
    // The drag starts on the gel icon, so the gel really is in the hand, but its path stays at y
    // 900, far above the patch at (461, 352). A count of 0 therefore comes from the missing
    // overlap and not from a missed pick-up.
    t.dragPath({L->gelIcon->position(), t.at({250, 900}), t.at({650, 900}), t.at({250, 900})}, 20);
    EXPECT_EQ(L->gelPatch->opacity(), 0);
    EXPECT_FALSE(L->isScheduled(&LevelScreen4::DownParticle));
}

TEST(Level4Gel, TheRewardComesASecondAfterTheAskWithTheBellAndStarsAndOffersTheMagnet) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(246);
    EXPECT_EQ(L->gelIcon->runningActionCount(), 0u) << "a full layer leaves the gel still";
    EXPECT_FALSE(L->pigArrow->isVisible());
    // Remembers how many sound calls were made before the wait, so that the bell is counted from
    // here on.
    const size_t before = t.callCount();
    t.h.advance(0.9);
    EXPECT_TRUE(L->gelStage);
    EXPECT_TRUE(t.bursts("Clean Stars.plist").empty());
    // 0.9 s and 0.15 s make 1.05 s, just past the one-second delay. The two checks enclose the
    // moment the reward fires, so one that came early or late would fail.
    t.h.advance(0.15);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    const auto stars = t.bursts("Clean Stars.plist");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0]->localZOrder(), 250);
    EXPECT_EQ(stars[0]->position(), t.at({466, 359}));
    EXPECT_FALSE(L->gelStage);
    EXPECT_TRUE(L->magnetStage);
    EXPECT_EQ(L->magnetIcon->runningActionCount(), 1u) << "the magnet pulses";
    t.h.tap(L->gelIcon->position());
    EXPECT_EQ(L->activeTool, 0) << "the gel no longer answers";
}

// 245 rubs are past the ask at 244 but short of the 246 that set gelDone. The lift looks at
// gelDone, so the gel pulses again, while the pending reward still moves the stage on to the
// magnet.
TEST(Level4Gel, LiftedBetweenTheAskAndTheFullLayerTheGelPulsesOnBesideTheMagnet) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(245);
    EXPECT_EQ(L->gelDone, 0);
    EXPECT_EQ(L->gelIcon->runningActionCount(), 1u);
    t.h.advance(1.0);
    EXPECT_TRUE(L->magnetStage);
    EXPECT_FALSE(L->gelStage);
    EXPECT_EQ(L->gelPatch->opacity(), 245) << "the layer stays short of full";
    EXPECT_EQ(L->gelIcon->runningActionCount(), 1u) << "both icons pulse";
    EXPECT_EQ(L->magnetIcon->runningActionCount(), 1u);
}

TEST(Level4Gel, AFingerThatStaysDownKeepsRubbingAfterTheMagnetHasBegunToPulse) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(244, false);
    t.h.advance(1.05);
    EXPECT_TRUE(L->magnetStage);
    EXPECT_EQ(L->activeTool, 1);
    // The stage has moved on, but activeTool is still 1, and that keeps the moves rubbing. From
    // 244 the first move gives 245 and the second fills the layer to 255.
    t.rubOn(2);
    EXPECT_EQ(L->gelPatch->opacity(), 255);
    EXPECT_EQ(L->gelDone, 1);
    EXPECT_EQ(t.loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    t.h.touchEnded(t.pig());
    EXPECT_TRUE(t.loopsSounding().empty());
    EXPECT_EQ(L->gelIcon->runningActionCount(), 0u);
}

TEST(Level4Gel, PickedUpAgainAfterTheLayerIsFullThePigsArrowStaysHidden) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.rubGel(246);
    // No second has passed since the ask, so gelStage still holds and the gel can be picked up.
    // The full layer alone keeps the arrow hidden.
    t.h.touchBegan(L->gelIcon->position());
    EXPECT_EQ(L->activeTool, 1);
    EXPECT_FALSE(L->pigArrow->isVisible());
    t.h.touchEnded(L->gelIcon->position());
}

TEST(Level4Gel, TheScrubSoundLoopsFromTheFirstMoveAnywhereUntilTheGelIsPutDown) {
    Level4 t;
    LevelScreen4* L = t.level;
    t.h.touchBegan(L->gelIcon->position());
    EXPECT_TRUE(t.loopsSounding().empty()) << "not at the pick-up";
    // This point is beside the pig, which shows that the loop depends on moving with the gel in
    // the hand and not on overlapping the patch.
    t.h.touchMoved(t.at({250, 900}));
    EXPECT_EQ(t.loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    EXPECT_EQ(L->scrubSoundOn, 1);
    t.rubOn(5);
    EXPECT_EQ(t.played("Mask.mp3"), 1u) << "started once per drag";
    t.h.touchEnded(t.pig());
    EXPECT_TRUE(t.loopsSounding().empty());
    EXPECT_EQ(L->scrubSoundOn, 0);
}

TEST(Level4Gel, WithSoundOffTheScrubNeverStartsUntilSoundComesBackMidDrag) {
    Level4 t;
    LevelScreen4* L = t.level;
    game::MUSIC = 0;
    t.rubGel(5, false);
    EXPECT_TRUE(t.loopsSounding().empty());
    EXPECT_EQ(L->scrubSoundOn, 0);
    // scrubSoundOn stayed 0 through the silent moves, so the next move still finds the loop
    // unstarted and starts it. Had the flag been set while the sound was off, the rest of the drag
    // would stay silent.
    game::MUSIC = 1;
    t.rubOn(1);
    EXPECT_EQ(t.loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    t.h.touchEnded(t.pig());
    EXPECT_TRUE(t.loopsSounding().empty());
}

TEST(Level4Gel, LeavingTheLevelMidRubStopsTheScrub) {
    Level4 t;
    t.rubGel(5, false);
    ASSERT_EQ(t.loopsSounding().size(), 1u);
    t.h.backKey();
    EXPECT_TRUE(t.loopsSounding().empty());
}

}  // namespace
