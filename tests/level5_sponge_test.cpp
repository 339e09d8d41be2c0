// Level 5, stage 2: the sponge wiping the dirt beside both eyes, the scrub sound, the sparkles,
// and the laser offered when the sponge is put down with both sides clean.
#include <gtest/gtest.h>

#include "game/sound_flag.hpp"
#include "level5_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen5;
using test::Level5;

// Building one plays the level up to the sponge, so each test that uses it starts with the sponge
// on offer and its own touches are the first to reach it.
struct SpongeStage : Level5 {
    SpongeStage() { playToSponge(); }
    // The touch is left down on purpose: the moves and rubs that follow belong to it, and the
    // stage can only end when the test lifts it. The single step lets one frame run before the
    // checks.
    void pickUp() {
        h.touchBegan(level->spongeIcon->position());
        h.step();
    }
    Vec2 onLeft() const { return level->eyeDirtLeft->position(); }
    Vec2 onRight() const { return level->eyeDirtRight->position(); }
    Vec2 offTheDirt() const { return at({300, 250}); }
};

// One second is short of the second and a half the clean eyes need, so a touch on the icon must
// leave no tool active.
TEST(Level5Sponge, NotBeforeTheCleanEyesHaveShownForASecondAndAHalf) {
    Level5 t;
    t.fillBothDrops();
    t.h.advance(1.0);
    t.h.touchBegan(t.level->spongeIcon->position());
    EXPECT_EQ(t.level->activeTool, 0);
    t.h.touchEnded(t.level->spongeIcon->position());
}

TEST(Level5Sponge, PickedUpItShowsTheArrowsFollowsTheFingerAtItsOwnZAndScrubsFromTheFirstMove) {
    SpongeStage t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.pickUp();
    EXPECT_EQ(L->activeTool, 2);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->spongeIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->spongeArrowLeft->isVisible());
    EXPECT_TRUE(L->spongeArrowRight->isVisible());

    t.h.touchMoved(t.offTheDirt());
    EXPECT_FALSE(L->spongeIcon->isVisible());
    EXPECT_TRUE(L->spongeHand->isVisible());
    EXPECT_EQ(L->spongeHand->position(), t.offTheDirt());
    EXPECT_EQ(L->spongeHand->localZOrder(), 52) << "not raised";
    EXPECT_EQ(t.loops(), std::vector<std::string>{"Mask.mp3"}) << "wherever the finger is";
    // A second move while the loop is already sounding; the count would rise to 2 if each move
    // started the scrub anew.
    t.h.touchMoved(t.offTheDirt() + Vec2{5, 0});
    EXPECT_EQ(t.played("Mask.mp3"), 1u) << "started once";
    EXPECT_TRUE(L->spongeArrowLeft->isVisible()) << "no dirt under it yet";

    t.lift(t.offTheDirt());
    EXPECT_TRUE(t.loops().empty());
    EXPECT_EQ(L->scrubSoundOn, 0);
    EXPECT_FALSE(L->spongeArrowLeft->isVisible());
    EXPECT_FALSE(L->spongeArrowRight->isVisible());
    EXPECT_TRUE(L->spongeStage);
    EXPECT_GT(L->spongeIcon->runningActionCount(), 0u) << "pulses again";
}

// Each wipe takes 3 from an opacity of 255: 83 wipes leave 255 - 249 = 6, the 84th leaves 3 and
// the 85th reaches 0. The sparkle is asked for at 3, one wipe before the side counts as clean.
TEST(Level5Sponge, The84thWipeLeaves3AndAsksForTheSparkleThe85thCleansTheSide) {
    SpongeStage t;
    auto* L = t.level;
    t.pickUp();
    t.rub(t.onLeft(), 83);
    EXPECT_EQ(L->eyeDirtLeft->opacity(), 6);
    EXPECT_EQ(L->eyeDirtRight->opacity(), 255) << "only the left side under the sponge";
    EXPECT_FALSE(L->spongeArrowLeft->isVisible());
    EXPECT_TRUE(L->spongeArrowRight->isVisible());
    t.rub(t.onLeft(), 1);  // 84th
    EXPECT_EQ(L->eyeDirtLeft->opacity(), 3);
    EXPECT_EQ(L->leftEyeClean, 0);
    EXPECT_EQ(t.timersOf(&LevelScreen5::LEyeParticle).size(), 1u);
    t.rub(t.onLeft(), 1);  // 85th
    EXPECT_EQ(L->eyeDirtLeft->opacity(), 0);
    EXPECT_EQ(L->leftEyeClean, 1);
    // One wipe too many: taking 3 from 0 must not carry the opacity below zero or undo the clean
    // mark.
    t.rub(t.onLeft(), 1);  // a clean side stays clean
    EXPECT_EQ(L->eyeDirtLeft->opacity(), 0);
    EXPECT_EQ(L->leftEyeClean, 1);

    // Both counts are taken before the waiting timer fires, so the bell and the one new emitter
    // can only come from it.
    const size_t before = t.callCount();
    const int stars = t.emitters("Clean Stars.plist");
    t.h.advance(1.0);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    ASSERT_EQ(t.emitters("Clean Stars.plist"), stars + 1);
    EXPECT_EQ(t.newestEmitter()->position(), t.at({392, 689})) << "over the left eye";
}

// The hand-over to the laser is decided when a touch ends, not when the last dirt goes, so the
// test cleans one side per touch and checks the stages before and after each lift.
TEST(Level5Sponge, TheStageEndsWhenTheTouchThatCleanedTheLastSideEnds) {
    SpongeStage t;
    auto* L = t.level;
    t.pickUp();
    t.rub(t.onLeft(), 85);
    t.lift(t.onLeft());
    EXPECT_TRUE(L->spongeStage) << "one side still dirty";
    EXPECT_FALSE(L->laserStage);

    t.pickUp();
    EXPECT_FALSE(L->spongeArrowLeft->isVisible()) << "only the dirty side's arrow";
    EXPECT_TRUE(L->spongeArrowRight->isVisible());
    t.rub(t.onRight(), 85);
    EXPECT_EQ(L->rightEyeClean, 1);
    EXPECT_TRUE(L->spongeStage) << "not on the move";
    EXPECT_FALSE(L->laserStage);
    t.h.advance(1.0);
    EXPECT_EQ(t.newestEmitter()->position(), t.at({555, 714})) << "over the right eye";
    t.lift(t.onRight());
    EXPECT_FALSE(L->spongeStage);
    EXPECT_TRUE(L->laserStage);
    EXPECT_EQ(L->spongeIcon->runningActionCount(), 0u);
    EXPECT_GT(L->laserIcon->runningActionCount(), 0u) << "the laser pulses";
    EXPECT_TRUE(t.loops().empty());
}

// Sound goes off only after the fixture has played the earlier stage, so the sounds of that stage
// are cleared before the silence is checked.
TEST(Level5Sponge, WithSoundOffTheSpongeScrubsInSilence) {
    SpongeStage t;
    game::MUSIC = 0;
    t.h.audio().clearCalls();
    t.wipeBothSides();
    t.h.advance(1.0);
    EXPECT_TRUE(t.h.audio().effectsPlayed().empty());
    EXPECT_EQ(t.level->scrubSoundOn, 0);
    EXPECT_TRUE(t.level->laserStage);
}

TEST(Level5Sponge, TheScrubStopsWhenTheLevelIsLeftWithTheSpongeHeld) {
    SpongeStage t;
    t.pickUp();
    t.rub(t.onLeft(), 5);
    ASSERT_EQ(t.loops(), std::vector<std::string>{"Mask.mp3"});
    // No touch end is sent here, so leaving the level has to stop the loop itself.
    t.h.backKey();
    EXPECT_TRUE(t.loops().empty());
}

}  // namespace
