// Level 5, stage 1: the dropper over both eyes, the drops' fill step, the sparkles, the drip
// sound while the tip is over a drop, and the clean eyes that open the sponge stage.
#include <gtest/gtest.h>

#include "engine/particles.hpp"
#include "game/sound_flag.hpp"
#include "level5_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen5;
using test::Level5;

struct DropStage : Level5 {
    using Level5::Level5;
    // Touch down on the dropper; the moves that follow are counted by the test.
    void pickUp() {
        h.touchBegan(level->dropperIcon->position());
        h.step();
    }
    // Both drops filled by exactly 83 moves each, the finger left down on the right drop.
    void fillBothHeld() {
        pickUp();
        rub(onLeftDrop(), 83);
        rub(onRightDrop(), 83);
    }
    // A finger spot where the tip is over neither drop.
    Vec2 offTheDrops() const { return at({300, 900}); }
};

TEST(Level5Drops, PickedUpTheDropperClicksStandsStillAndFollowsTheFingerWithItsTipBelowLeft) {
    for (engine::Size frame : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        DropStage t(frame);
        auto* L = t.level;
        SCOPED_TRACE(frame.width);
        t.h.audio().clearCalls();
        t.pickUp();
        EXPECT_EQ(L->activeTool, 1);
        EXPECT_EQ(t.played("Button Tap.wav"), 1u);
        EXPECT_EQ(L->dropperIcon->runningActionCount(), 0u) << "the pulse stops";
        EXPECT_TRUE(L->dropArrowLeft->isVisible());
        EXPECT_TRUE(L->dropArrowRight->isVisible());

        const Vec2 finger = t.offTheDrops();
        t.h.touchMoved(finger);
        EXPECT_FALSE(L->dropperIcon->isVisible());
        EXPECT_TRUE(L->dropperHand->isVisible());
        EXPECT_EQ(L->dropperHand->localZOrder(), 100);
        const engine::Size v = engine::director().visibleSize();
        const Vec2 unit{v.width / 1024, v.height / 768};
        EXPECT_NEAR(L->dropperHand->position().x, finger.x + unit.x, 1e-3);
        EXPECT_NEAR(L->dropperHand->position().y, finger.y + unit.y, 1e-3);
        EXPECT_NEAR(L->dropperProbe->position().x, finger.x - 110 * unit.x, 1e-3);
        EXPECT_NEAR(L->dropperProbe->position().y, finger.y - 100 * unit.y, 1e-3);
        if (frame.width == 768) {  // on the design screen the tip is (-82.5, -133.3) away
            EXPECT_NEAR(L->dropperProbe->position().x - finger.x, -82.5f, 1e-3);
            EXPECT_NEAR(L->dropperProbe->position().y - finger.y, -133.333f, 1e-2);
        }
        EXPECT_TRUE(t.loops().empty()) << "no drip off the drops";

        t.lift(finger);
        EXPECT_TRUE(L->dropperIcon->isVisible());
        EXPECT_FALSE(L->dropperHand->isVisible());
        EXPECT_FALSE(L->dropArrowLeft->isVisible());
        EXPECT_FALSE(L->dropArrowRight->isVisible());
        EXPECT_EQ(L->activeTool, 0);
        EXPECT_GT(L->dropperIcon->runningActionCount(), 0u) << "pulses again, drops not full";
    }
}

TEST(Level5Drops, The81stMoveGives243AndAsksForTheSparkleThe82nd246The83rdFillsTheDrop) {
    DropStage t;
    auto* L = t.level;
    t.pickUp();
    t.rub(t.onLeftDrop(), 80);
    EXPECT_EQ(L->dropLeft->opacity(), 240);
    EXPECT_FALSE(L->dropArrowLeft->isVisible()) << "the arrow hides at the first drop";
    EXPECT_TRUE(t.timersOf(&LevelScreen5::LEyeParticle).empty());

    t.rub(t.onLeftDrop(), 1);  // 81st
    EXPECT_EQ(L->dropLeft->opacity(), 243);
    EXPECT_EQ(t.timersOf(&LevelScreen5::LEyeParticle).size(), 1u);
    t.rub(t.onLeftDrop(), 1);  // 82nd
    EXPECT_EQ(L->dropLeft->opacity(), 246);
    EXPECT_EQ(L->leftDropDone, 0);
    EXPECT_TRUE(t.timersOf(&LevelScreen5::ShowCleanEye).empty());
    t.rub(t.onLeftDrop(), 1);  // 83rd
    EXPECT_EQ(L->dropLeft->opacity(), 255);
    EXPECT_EQ(L->leftDropDone, 1);
    EXPECT_EQ(t.timersOf(&LevelScreen5::ShowCleanEye).size(), 1u);
    EXPECT_EQ(L->dropRight->opacity(), 0) << "the right drop is not under the tip";

    // One second after the 81st move the left eye sparkles, with the bell.
    const size_t before = t.callCount();
    const int stars = t.emitters("Clean Stars.plist");
    t.h.advance(1.0);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    ASSERT_EQ(t.emitters("Clean Stars.plist"), stars + 1);
    const auto* burst = t.newestEmitter();
    EXPECT_EQ(burst->localZOrder(), 250);
    EXPECT_EQ(burst->position(), t.at({392, 689}));
}

TEST(Level5Drops, ShowCleanEyeIsAskedOnceHoweverLongTheFingerRubsAndWaitsForBothDrops) {
    DropStage t;
    auto* L = t.level;
    t.pickUp();
    t.rub(t.onLeftDrop(), 83);
    const auto first = t.timersOf(&LevelScreen5::ShowCleanEye);
    ASSERT_EQ(first.size(), 1u);
    t.rub(t.onLeftDrop(), 60);  // a second more over the full drop
    const auto later = t.timersOf(&LevelScreen5::ShowCleanEye);
    ASSERT_EQ(later.size(), 1u) << "asked again while pending: not doubled";
    EXPECT_EQ(later.front().dueAt, first.front().dueAt) << "nor put off";
    EXPECT_EQ(L->dropLeft->opacity(), 255);

    t.lift(t.onLeftDrop());
    t.h.advance(1.1);  // past its due time: only one drop is full, so nothing happens
    EXPECT_TRUE(t.timersOf(&LevelScreen5::ShowCleanEye).empty());
    EXPECT_TRUE(L->dropperStage);
    EXPECT_EQ(L->cleanEyes->opacity(), 0);
    EXPECT_EQ(L->dropLeft->opacity(), 255);
    EXPECT_TRUE(t.timersOf(&LevelScreen5::SpongeTrue).empty());
    EXPECT_GT(L->dropperIcon->runningActionCount(), 0u);

    // Picked up again, only the right eye's arrow shows.
    t.pickUp();
    EXPECT_FALSE(L->dropArrowLeft->isVisible());
    EXPECT_TRUE(L->dropArrowRight->isVisible());
}

TEST(Level5Drops, BothDropsFullMeltIntoCleanEyesAndTheSpongeOpensOneAndAHalfSecondsLater) {
    DropStage t;
    auto* L = t.level;
    t.fillBothDrops();
    EXPECT_EQ(L->leftDropDone, 1);
    EXPECT_EQ(L->rightDropDone, 1);
    EXPECT_EQ(L->dropperIcon->runningActionCount(), 0u) << "put down full: it stands still";
    EXPECT_TRUE(L->dropperStage) << "until the clean eyes show";
    ASSERT_EQ(t.timersOf(&LevelScreen5::ShowCleanEye).size(), 1u);
    for (int frame = 0; frame < 150 && L->dropperStage; ++frame) t.h.step();
    ASSERT_FALSE(L->dropperStage) << "at most 2 s after the second drop is full";
    EXPECT_FALSE(L->spongeStage) << "a pause with no stage open";
    EXPECT_EQ(t.timersOf(&LevelScreen5::SpongeTrue).size(), 1u);
    t.h.advance(1.0);
    EXPECT_EQ(L->dropLeft->opacity(), 0);
    EXPECT_EQ(L->dropRight->opacity(), 0);
    EXPECT_EQ(L->cleanEyes->opacity(), 255);
    EXPECT_FALSE(L->spongeStage);
    t.h.advance(0.5);
    EXPECT_TRUE(L->spongeStage);
    EXPECT_GT(L->spongeIcon->runningActionCount(), 0u) << "the sponge pulses";

    // The dropper can no longer be picked up.
    t.h.audio().clearCalls();
    t.h.tap(L->dropperIcon->position());
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(t.played("Button Tap.wav"), 0u);
}

// The drip sound plays once from the first move over a drop for as long as the tip stays over
// either drop, and stops once the tip is over neither.
TEST(Level5Drops, TheDripSoundPlaysWhileTheTipIsOverEitherDropAndStopsOverNeither) {
    enum Over { Left, Right, Both, Neither };
    struct Case {
        const char* name;
        Over over;
        bool sounding;
    };
    for (const Case& c : {Case{"left", Left, true}, Case{"right", Right, true},
                          Case{"both", Both, true}, Case{"neither", Neither, false}}) {
        SCOPED_TRACE(c.name);
        DropStage t;
        auto* L = t.level;
        // For both at once the right drop is moved next to the left one, under the same tip.
        if (c.over == Both) L->dropRight->setPosition(L->dropLeft->position() + Vec2{20, 0});
        const Vec2 spot = c.over == Right     ? t.onRightDrop()
                          : c.over == Neither ? t.offTheDrops()
                                              : t.onLeftDrop();
        t.pickUp();
        const size_t before = t.callCount();
        t.rub(spot, 10);
        EXPECT_EQ(t.played("Button Tap.wav", before), c.sounding ? 1u : 0u)
            << "started once, not again at every move";
        EXPECT_EQ(t.loops(), c.sounding ? std::vector<std::string>{"Button Tap.wav"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(L->scrubSoundOn, c.sounding ? 1 : 0);

        // Off the drops it stops; back on it starts again.
        t.rub(t.offTheDrops(), 1);
        EXPECT_TRUE(t.loops().empty());
        EXPECT_EQ(L->scrubSoundOn, 0);
        t.rub(t.onLeftDrop(), 2);
        EXPECT_EQ(t.loops(), std::vector<std::string>{"Button Tap.wav"});
        t.lift(t.onLeftDrop());
        EXPECT_TRUE(t.loops().empty()) << "put down, it stops";
    }
}

TEST(Level5Drops, WithSoundOffTheDropsFillInSilence) {
    DropStage t;
    game::MUSIC = 0;
    t.h.audio().clearCalls();
    t.fillBothDrops();
    t.h.advance(3.5);
    EXPECT_TRUE(t.h.audio().effectsPlayed().empty());
    EXPECT_TRUE(t.level->spongeStage);
    EXPECT_EQ(t.emitters("Clean Stars.plist"), 2) << "the sparkles still show";
}

TEST(Level5Drops, TheDripStopsWhenTheLevelIsLeftWithTheDropperHeld) {
    DropStage t;
    t.pickUp();
    t.rub(t.onLeftDrop(), 5);
    ASSERT_EQ(t.loops(), std::vector<std::string>{"Button Tap.wav"});
    t.h.backKey();
    EXPECT_TRUE(t.loops().empty());
    t.h.finishFade();
    EXPECT_EQ(t.h.screen<LevelScreen5>(), nullptr) << "on the level select now";
}

// A finger that goes on rubbing after the drops have melted fills them again; a drop full again
// melts once more and asks for the sponge again, which is already open.
TEST(Level5Drops, RubbingOnAfterTheMeltFillsTheDropsAgainAndMeltsThemOnceMore) {
    DropStage t;
    auto* L = t.level;
    t.fillBothHeld();
    ASSERT_EQ(L->rightDropDone, 1);
    t.h.advance(3.1);  // the melt has run; the finger is still down on the right drop
    ASSERT_FALSE(L->dropperStage);
    EXPECT_EQ(L->dropRight->opacity(), 0);
    t.rub(t.onRightDrop(), 10);
    EXPECT_EQ(L->dropRight->opacity(), 30) << "filled again by the same rule";
    t.rub(t.onRightDrop(), 75);
    EXPECT_EQ(L->dropRight->opacity(), 255);
    EXPECT_EQ(t.timersOf(&LevelScreen5::ShowCleanEye).size(), 1u);
    t.lift(t.onRightDrop());
    t.h.advance(2.05);
    EXPECT_EQ(t.timersOf(&LevelScreen5::SpongeTrue).size(), 1u);
    t.h.advance(1.5);
    EXPECT_TRUE(L->spongeStage);
    EXPECT_EQ(L->dropRight->opacity(), 0);
}

}  // namespace

// A cancelled touch leaves the dropper in the hand, still dripping. When the sponge opens and is
// picked up, the dropper is put down first: its drip stops and only the sponge is held.
TEST(Level5Drops, ADropperLeftInTheHandByACancelledTouchIsPutDownWhenTheSpongeIsPickedUp) {
    DropStage t;
    auto* L = t.level;
    t.fillBothHeld();
    ASSERT_EQ(L->rightDropDone, 1);
    t.h.touchCancelled(t.onRightDrop());
    EXPECT_EQ(L->activeTool, 1) << "a cancel changes nothing";
    EXPECT_TRUE(L->dropperHand->isVisible());
    EXPECT_EQ(t.loops(), std::vector<std::string>{"Button Tap.wav"});

    t.h.advance(3.6);
    ASSERT_TRUE(L->spongeStage);
    t.h.touchBegan(L->spongeIcon->position());
    EXPECT_EQ(L->activeTool, 2);
    EXPECT_FALSE(L->dropperHand->isVisible());
    EXPECT_TRUE(L->dropperIcon->isVisible());
    EXPECT_TRUE(t.loops().empty()) << "the drip stopped";
    t.h.touchMoved(L->eyeDirtLeft->position());
    EXPECT_EQ(t.loops(), std::vector<std::string>{"Mask.mp3"});
    t.lift(L->eyeDirtLeft->position());
    EXPECT_TRUE(t.loops().empty());
}
