// Level 1, stage 5: the sponge over the four dirty patches, the scrub sound, the bursts, and the
// level-complete popup one second after the sponge is put down.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/particles.hpp"
#include "game/sound_flag.hpp"
#include "level1_fixture.hpp"

namespace {

using engine::Vec2;
using test::Level1;

// Starts each test with the four earlier stages played and the sponge waiting on its icon. The
// patches are untouched then, at opacity 255.
struct SpongeStage : Level1 {
    SpongeStage() { playToSponge(); }
    // A finger spot where the sponge covers patch 1 and no other.
    Vec2 onlyPatch1() const { return at({560, 700}); }
    // Leaves the finger down, so the test goes on with touchMoved and ends the drag itself where
    // that matters.
    void pickUp() { h.touchBegan(level->spongeIcon->position()); }
};

TEST(Level1Sponge, PickedUpItShowsTheHintAndFollowsTheFinger) {
    SpongeStage t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.pickUp();
    EXPECT_EQ(L->activeTool, 16);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->spongeIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->dirtHint->isVisible());
    // This spot is off the dirt, which keeps the pick-up apart from the effects of scrubbing.
    t.h.touchMoved(t.at({300, 300}));
    EXPECT_FALSE(L->spongeIcon->isVisible());
    EXPECT_TRUE(L->spongeHand->isVisible());
    EXPECT_EQ(L->spongeHand->position(), t.at({300, 300}));
    EXPECT_TRUE(t.h.audio().loopsSounding().empty()) << "no scrub sound off the dirt";
}

// Each move over a patch is one hit and takes 3 off its opacity, even when the finger stays on the
// same spot. From 255, 83 hits leave 6, the 84th leaves 3 and sets off the burst, and the 85th
// reaches 0 and marks the patch done.
TEST(Level1Sponge, The84thHitBurstsAndThe85thFinishesThePatchWhichStillReactsAfter) {
    SpongeStage t;
    auto* L = t.level;
    t.pickUp();
    // Stars are counted against this baseline, because the stages played before may have left
    // emitters of the same kind in the level.
    const int startStars = t.emitters("Clean Stars.plist");
    for (int i = 1; i <= 83; ++i) t.h.touchMoved(t.onlyPatch1());
    EXPECT_EQ(L->dirt1->opacity(), 6);
    EXPECT_EQ(L->dirt2->opacity(), 255) << "only patch 1 under the sponge";
    const size_t before = t.callCount();
    t.h.touchMoved(t.onlyPatch1());  // 84th
    EXPECT_EQ(L->dirt1->opacity(), 3);
    EXPECT_EQ(L->dirtDone[0], 0);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    EXPECT_EQ(t.emitters("Clean Stars.plist"), startStars + 1);
    // The burst was added by the move just made, so it is the last child.
    const auto& burst = L->children().back();
    EXPECT_EQ(burst->localZOrder(), 250);
    EXPECT_EQ(burst->position(), t.at({640, 481}));
    EXPECT_FLOAT_EQ(burst->scaleX(), 1.0f) << "the burst is not scaled";

    t.h.touchMoved(t.onlyPatch1());  // 85th
    EXPECT_EQ(L->dirt1->opacity(), 0);
    EXPECT_EQ(L->dirtDone[0], 1);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);

    // A clean patch still reacts: the hint hides, the sponge squeezes, no second burst.
    L->dirtHint->setVisible(true);
    // No frame runs between the two counts, so no earlier squeeze can end and hide the new one.
    const size_t actions = L->spongeHand->runningActionCount();
    t.h.touchMoved(t.onlyPatch1());
    EXPECT_FALSE(L->dirtHint->isVisible());
    EXPECT_EQ(L->spongeHand->runningActionCount(), actions + 1);
    EXPECT_EQ(L->dirtDone[0], 1);
    EXPECT_EQ(t.emitters("Clean Stars.plist"), startStars + 1);
}

TEST(Level1Sponge, OneMoveOverSeveralPatchesFadesEachOfThem) {
    SpongeStage t;
    auto* L = t.level;
    t.pickUp();
    t.h.touchMoved(t.scrubSpot());
    // One hit each: 255 - 3 = 252, the same loss as when a single patch is under the sponge.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(L->dirt(n)->opacity(), 252) << "patch " << n;
}

TEST(Level1Sponge, PatchesThreeAndFourBurstAtOnePoint) {
    SpongeStage t;
    auto* L = t.level;
    t.pickUp();
    // 84 moves bring all four patches to their burst at the same time, one hit short of done.
    for (int i = 0; i < 84; ++i) t.h.touchMoved(t.scrubSpot());
    for (int n = 1; n <= 4; ++n) ASSERT_EQ(L->dirt(n)->opacity(), 3) << "patch " << n;
    int atSharedPoint = 0;
    for (const auto& c : L->children()) {
        auto* e = dynamic_cast<engine::Emitter*>(c.get());
        // Order 250 singles out the bursts; the stars of the collar stage sit at 200 and must not
        // be counted.
        if (!e || e->localZOrder() != 250) continue;
        if (e->position() == t.at({451, 366})) ++atSharedPoint;
    }
    EXPECT_EQ(atSharedPoint, 2);
}

TEST(Level1Sponge, TheScrubSoundLoopsFromTheFirstHitUntilTheSpongeIsPutDown) {
    SpongeStage t;
    auto* L = t.level;
    t.pickUp();
    t.h.touchMoved(t.at({300, 300}));
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    t.h.touchMoved(t.scrubSpot());
    EXPECT_EQ(t.h.audio().loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    EXPECT_EQ(L->scrubSoundOn, 1);
    // A second hit on the dirt, where a sound started on every hit would give two loops.
    t.h.touchMoved(t.scrubSpot());
    t.h.touchMoved(t.at({300, 300}));  // off the dirt: it keeps looping
    EXPECT_EQ(t.h.audio().loopsSounding().size(), 1u) << "started once per drag";
    // The loop is tied to the drag and not to the dirt: only putting the sponge down stops it
    // here, and that also clears scrubSoundOn so the next drag can start it again.
    t.h.touchEnded(t.at({300, 300}));
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    EXPECT_EQ(L->scrubSoundOn, 0);
    EXPECT_EQ(L->spongeIcon->runningActionCount(), 1u) << "patches left: it pulses again";
    EXPECT_FALSE(L->dirtHint->isVisible());
}

TEST(Level1Sponge, WithSoundOffNoScrubAndNoBellButTheStarsStillBurst) {
    SpongeStage t;
    auto* L = t.level;
    // Sound is switched off only once the sponge stage is reached, and the log is cleared after
    // it, so the empty list covers just the scrubbing.
    game::MUSIC = 0;
    const int startStars = t.emitters("Clean Stars.plist");
    t.h.audio().clearCalls();
    t.pickUp();
    // 85 moves take the patch through both its burst and its end, so the bell's moment is
    // included.
    for (int i = 0; i < 85; ++i) t.h.touchMoved(t.onlyPatch1());
    EXPECT_EQ(L->dirtDone[0], 1);
    EXPECT_EQ(L->scrubSoundOn, 0);
    EXPECT_TRUE(t.h.audio().effectsPlayed().empty());
    EXPECT_EQ(t.emitters("Clean Stars.plist"), startStars + 1);
}

// Leaving has to stop the loop itself, because the release that normally ends it may not come.
// Each block builds its own level, one left by the back key and one through the menu.
TEST(Level1Sponge, AScrubSoundStillLoopingStopsWhenTheLevelIsLeft) {
    {
        SpongeStage t;
        t.pickUp();
        t.h.touchMoved(t.scrubSpot());
        ASSERT_EQ(t.h.audio().loopsSounding().size(), 1u);
        t.h.backKey();
        EXPECT_TRUE(t.h.audio().loopsSounding().empty()) << "back key";
    }
    {
        // The system cancels the touch, so the sponge is never put down; then home.
        SpongeStage t;
        auto* L = t.level;
        t.pickUp();
        t.h.touchMoved(t.scrubSpot());
        t.h.touchCancelled(t.scrubSpot());
        ASSERT_EQ(t.h.audio().loopsSounding().size(), 1u) << "a cancel does not put it down";
        t.h.tap(L->settingsItem->convertToWorldSpace({40, 40}));
        // The home item can be tapped only after the menu has finished opening.
        t.h.advance(0.6);
        ASSERT_FALSE(L->menuClosed);
        t.h.tap(L->homeItem->convertToWorldSpace({40, 40}));
        EXPECT_TRUE(t.h.audio().loopsSounding().empty()) << "home";
    }
}

TEST(Level1Sponge, TheLevelCompletesOneSecondAfterTheFingerLiftsNotWhenTheLastPatchGoes) {
    SpongeStage t;
    auto* L = t.level;
    // 90 is more than the 85 hits a patch needs, and false keeps the finger down at the end.
    t.scrub(90, false);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(L->dirtDone[n], 1);
    // Twice the completion delay, so a countdown started by the last patch would have run out.
    t.h.advance(2.0);
    EXPECT_FALSE(L->isCompleted()) << "the finger is still down";
    EXPECT_FALSE(L->isScheduled(&game::LevelFrame::LevelCompleted));
    t.h.touchEnded(t.scrubSpot());
    EXPECT_FALSE(L->spongeStage);
    // With patches left the icon would pulse again; here there is nothing more to scrub, so it
    // returns without a pulse.
    EXPECT_EQ(L->spongeIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->spongeIcon->isVisible());
    EXPECT_TRUE(t.h.audio().loopsSounding().empty());
    // The second runs from the release: 59 frames are not enough, and the 60th completes the
    // level.
    t.h.advance(1.0 - 1.0 / 60);
    EXPECT_FALSE(L->isCompleted());
    t.h.step();
    EXPECT_TRUE(L->isCompleted());
    EXPECT_TRUE(t.settingsDisabled());
}

}  // namespace
