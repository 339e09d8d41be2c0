// One-shot timers on the stepped clock: dedupe, order, re-request, requests from callbacks,
// exact tick counting, and timers that die with their node.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/events.hpp"
#include "engine/scheduler.hpp"
#include "support/engine_fixture.hpp"

using test::EngineTest;
using test::TimerLayer;

using Timers = EngineTest;

// The first request falls due at frame 60. A second one queued at frame 30 would fire at frame 90,
// so the last 60 frames run on to 119 and beyond to show that it was never added.
TEST_F(Timers, DedupeKeepsTheFirstDueTimeAndQueuesOnce) {
    layer->scheduleOnce(&TimerLayer::First, 1.0f);
    frames(30);
    layer->scheduleOnce(&TimerLayer::First, 1.0f);  // asked again half-way: changes nothing
    EXPECT_TRUE(layer->isScheduled(&TimerLayer::First));
    EXPECT_EQ(engine::scheduler().pending().size(), 1u);
    frames(29);
    EXPECT_EQ(layer->count("First"), 0);
    frames(1);  // 1.0 s after the first request, not the second
    EXPECT_EQ(layer->count("First"), 1);
    frames(60);
    EXPECT_EQ(layer->count("First"), 1) << "queued twice";
}

// A repeated request leaves the entry where it is in the queue. If it were removed and added
// again, Second would run first.
TEST_F(Timers, DedupeKeepsTheFirstPlaceInTheOrder) {
    layer->scheduleOnce(&TimerLayer::First, 0.1f);
    layer->scheduleOnce(&TimerLayer::Second, 0.1f);
    layer->scheduleOnce(&TimerLayer::First, 0.1f);  // does not move First behind Second
    frames(6);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"First", "Second"}));
}

// Node and method together identify a timer: the same method on another node, or another method on
// the same node, is a separate entry.
TEST_F(Timers, DifferentMethodsAndDifferentNodesNeverDedupeOneAnother) {
    auto* other = scene_->addChild(std::make_unique<TimerLayer>());
    layer->scheduleOnce(&TimerLayer::First, 0.1f);
    layer->scheduleOnce(&TimerLayer::Second, 0.1f);
    other->scheduleOnce(&TimerLayer::First, 0.1f);
    EXPECT_EQ(engine::scheduler().pending().size(), 3u);
    frames(6);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(other->calls, (std::vector<std::string>{"First"}));
}

TEST_F(Timers, SameFrameTimersRunInRequestOrderNotDueTimeOrder) {
    // All three fall due inside one 0.1 s step, at different moments of it.
    layer->scheduleOnce(&TimerLayer::Third, 0.09f);
    layer->scheduleOnce(&TimerLayer::First, 0.01f);
    layer->scheduleOnce(&TimerLayer::Second, 0.05f);
    // One large step makes all three due together. Sorting by due time would give First, Second,
    // Third instead.
    h.step(0.1);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"Third", "First", "Second"}));
}

TEST_F(Timers, SameFrameTimersAtOneDelayRunInRequestOrder) {
    layer->scheduleOnce(&TimerLayer::Second, 0.1f);  // like CombPopupClose ...
    layer->scheduleOnce(&TimerLayer::First, 0.1f);   // ... then Tool2PopupClose: it runs last
    frames(6);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"Second", "First"}));
}

TEST_F(Timers, AFiredTimerCanBeAskedForAgain) {
    layer->scheduleOnce(&TimerLayer::First, 0.1f);
    frames(6);
    ASSERT_EQ(layer->count("First"), 1);
    // The entry has to be gone once it has fired, or the next request would be taken for a
    // duplicate and dropped.
    EXPECT_FALSE(layer->isScheduled(&TimerLayer::First)) << "a fired timer stays pending";
    EXPECT_TRUE(engine::scheduler().pending().empty());

    layer->scheduleOnce(&TimerLayer::First, 0.1f);
    EXPECT_TRUE(layer->isScheduled(&TimerLayer::First));
    // The new delay counts from the second request: five frames are 50000 of the 60000 ticks
    // needed, and the sixth completes them.
    frames(5);
    EXPECT_EQ(layer->count("First"), 1);
    frames(1);
    EXPECT_EQ(layer->count("First"), 2);
}

// Chain asks for Second with chainDelay. Even with a delay of zero, the new timer waits for the
// next step, so a callback cannot lengthen the walk that is running it.
TEST_F(Timers, TimersAskedForInsideACallbackDoNotRunInThatWalk) {
    layer->chainDelay = 0.0f;
    layer->scheduleOnce(&TimerLayer::Chain, 0.1f);
    frames(6);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"Chain"}));
    EXPECT_TRUE(layer->isScheduled(&TimerLayer::Second));
    frames(1);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"Chain", "Second"}));
}

// Chain fires at frame 30, so Second is due at frame 90. If the frame in which it was requested
// were counted as well, it would fire at frame 89, which the check after 59 frames would catch.
TEST_F(Timers, TimersAskedForInsideACallbackCountFromTheirRequest) {
    layer->chainDelay = 1.0f;
    layer->scheduleOnce(&TimerLayer::Chain, 0.5f);
    frames(30);
    ASSERT_EQ(layer->count("Chain"), 1);
    frames(59);
    EXPECT_EQ(layer->count("Second"), 0) << "charged the frame it was asked for in";
    frames(1);
    EXPECT_EQ(layer->count("Second"), 1);
}

// With a zero delay, a timer that requests itself would loop without end if new entries joined the
// current walk; here it gives one call per frame.
TEST_F(Timers, ACallbackThatAsksForItselfRunsOncePerFrame) {
    layer->scheduleOnce(&TimerLayer::Rearm, 0.0f);
    frames(3);
    EXPECT_EQ(layer->count("Rearm"), 3);
}

// One way of reaching a delay: after the given number of steps of dt seconds the timer must have
// fired, and not one step sooner.
struct StepCase {
    const char* name;
    double dt;
    int steps;
    float delay;
};

// Time is counted in whole ticks because sums of doubles drift: ten additions of 0.1 give slightly
// less than 1.0 and would miss the timer by one step. In ticks, ten steps of 60000 are exactly
// 600000.
TEST(TimerTicks, ExactTicksTenTenthSecondStepsAndSixtyFramesReachAOneSecondTimer) {
    const StepCase cases[] = {
        {"ten 0.1 s steps", 0.1, 10, 1.0f},
        {"sixty 1/60 s frames", 1.0 / 60.0, 60, 1.0f},
        {"two 0.5 s steps", 0.5, 2, 1.0f},
        {"thirty 1/30 s steps", 1.0 / 30.0, 30, 1.0f},
        {"six frames for 0.1 s", 1.0 / 60.0, 6, 0.1f},
        {"thirty frames for 0.5 s", 1.0 / 60.0, 30, 0.5f},
        {"ninety frames for 1.5 s", 1.0 / 60.0, 90, 1.5f},
        {"a zero delay runs at the next step", 1.0 / 60.0, 1, 0.0f},
    };
    for (const auto& c : cases) {
        test::Harness fresh;  // each case starts from nothing, at clock 0
        auto scene = engine::Scene::create();
        auto* l = scene->addChild(std::make_unique<TimerLayer>());
        // The layer lives on the heap, so the pointer taken above stays valid when ownership of
        // the scene moves into the harness.
        fresh.run(std::move(scene));
        l->scheduleOnce(&TimerLayer::First, c.delay);
        // For the zero delay case this loop does not run at all, so the check after it proves that
        // the request itself does not call the method.
        for (int i = 0; i < c.steps - 1; ++i) fresh.step(c.dt);
        EXPECT_EQ(l->count("First"), 0) << c.name << ": fired a step early";
        fresh.step(c.dt);
        EXPECT_EQ(l->count("First"), 1) << c.name << ": not fired on time";
    }
}

TEST_F(Timers, TheCallbackReceivesTheTimeSinceItsRequest) {
    layer->scheduleOnce(&TimerLayer::First, 0.5f);
    frames(30);
    ASSERT_EQ(layer->elapsed.size(), 1u);
    EXPECT_FLOAT_EQ(layer->elapsed[0], 0.5f);
}

// All three timers are due in frame 6. Destroy runs first and frees the victim, whose own timer
// comes next in the same walk; the walk must skip it and still reach Second.
TEST_F(Timers, ANodeDestroyedInsideTheWalkLosesItsTimerDueInTheSameFrame) {
    auto* victim = layer->addChild(std::make_unique<TimerLayer>());
    layer->doomed = victim;
    layer->scheduleOnce(&TimerLayer::Destroy, 0.1f);
    victim->scheduleOnce(&TimerLayer::First, 0.1f);
    layer->scheduleOnce(&TimerLayer::Second, 0.1f);  // after the victim's in the order
    frames(6);
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"Destroy", "Second"}));
    EXPECT_TRUE(engine::scheduler().pending().empty());
}

TEST_F(Timers, TimersDieWithTheirNode) {
    auto* child = layer->addChild(std::make_unique<TimerLayer>());
    child->scheduleOnce(&TimerLayer::First, 0.1f);
    ASSERT_EQ(engine::scheduler().pending().size(), 1u);
    child->removeFromParent();  // the owner it returns drops the node at once
    EXPECT_TRUE(engine::scheduler().pending().empty());
    frames(10);  // under ASan a fired timer on the freed node would show here
}

// Pausing affects the layer's input listeners only; its timers go on counting.
TEST_F(Timers, TimersKeepRunningWhileTheLayersListenersArePaused) {
    engine::events().pauseListenersFor(layer);
    layer->scheduleOnce(&TimerLayer::First, 0.1f);
    frames(6);
    EXPECT_EQ(layer->count("First"), 1);
}

TEST_F(Timers, AReparentedNodeKeepsItsPendingTimers) {
    auto* child = layer->addChild(std::make_unique<TimerLayer>());
    child->scheduleOnce(&TimerLayer::First, 0.1f);
    auto* grid = layer->addChild(engine::Node::create(), 3);
    // The owner returned by removeFromParent goes straight into the new parent, so the node is
    // never destroyed. Leaving a parent does not cancel timers; destruction does.
    grid->addChild(child->removeFromParent(), 3);
    EXPECT_TRUE(child->isScheduled(&TimerLayer::First));
    frames(6);
    EXPECT_EQ(child->count("First"), 1);
}

// At 600000 ticks a second, the steps in use are whole numbers: 1/60 s is 10000 ticks and 0.1 s is
// 60000. Converting rounds to the nearest tick, so the float 0.1f, which is slightly above 0.1,
// still gives 60000 and does not cost an extra frame.
TEST(TicksTest, SecondsToTicksIsExactAndRejectsNonsense) {
    EXPECT_EQ(engine::kTicksPerSecond, 600000);
    EXPECT_EQ(engine::secondsToTicks(1.0 / 60.0), 10000);
    EXPECT_EQ(engine::secondsToTicks(0.1f), 60000) << "a float 0.1 is still six frames";
    EXPECT_EQ(engine::secondsToTicks(0.3f), 180000);
    // Negative and NaN delays become zero, which means the next step.
    EXPECT_EQ(engine::secondsToTicks(-1.0), 0);
    EXPECT_EQ(engine::secondsToTicks(std::nan("")), 0);
    // A huge value must stay larger than a billion seconds rather than wrap round to a small or
    // negative count.
    EXPECT_GT(engine::secondsToTicks(1e300), engine::secondsToTicks(1e9));
}
