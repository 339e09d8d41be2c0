// Touch and key dispatch: scene-graph order, claim, swallow, cancel, one finger, listeners added
// or removed mid-dispatch, and pausing one node's listeners.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/action.hpp"
#include "engine/events.hpp"
#include "support/engine_fixture.hpp"

using engine::Vec2;
using test::EngineTest;

namespace {

// Listeners that write "name:began" and so on into one shared list.
struct Recorder {
    // One list for all listeners, in the order their handlers ran. The tests compare it whole, so
    // it shows the order of the walk as well as who was reached.
    std::vector<std::string> seen;

    // `claims` is what the began handler answers, and `swallows` is set on the listener itself, so
    // a test can vary the two separately. The handlers write through `this`, so the recorder must
    // be alive whenever one of them runs.
    std::shared_ptr<engine::TouchListener> touch(engine::Node* node, const std::string& name,
                                                 bool claims = true, bool swallows = false) {
        auto l = std::make_shared<engine::TouchListener>();
        l->swallowTouches = swallows;
        // `name` and `claims` are copied into the handlers, because the parameters are gone by the
        // time a touch arrives.
        l->onBegan = [this, name, claims](const engine::Touch&) {
            seen.push_back(name + ":began");
            return claims;
        };
        l->onMoved = [this, name](const engine::Touch&) { seen.push_back(name + ":moved"); };
        l->onEnded = [this, name](const engine::Touch&) { seen.push_back(name + ":ended"); };
        l->onCancelled = [this, name](const engine::Touch&) {
            seen.push_back(name + ":cancelled");
        };
        engine::events().addTouchListener(l, node);
        return l;
    }
    // Writes the code into the entry, for example "layer:key6", so that a test sees which key
    // arrived and not just that one did.
    void key(engine::Node* node, const std::string& name) {
        auto l = std::make_shared<engine::KeyListener>();
        l->onReleased = [this, name](int code) {
            seen.push_back(name + ":key" + std::to_string(code));
        };
        engine::events().addKeyListener(l, node);
    }
    size_t count(const std::string& what) const {
        return size_t(std::count(seen.begin(), seen.end(), what));
    }
};

using Strings = std::vector<std::string>;

}  // namespace

class Events : public EngineTest {
  protected:
    // gtest builds a new fixture object for each test, so the list starts empty every time.
    Recorder r;
};

TEST_F(Events, TheBackKeyIsCodeSix) {
    EXPECT_EQ(engine::kKeyBack, 6);
}

// The walk is the reverse of the drawing order: children at 0 and above from the highest down,
// then the layer, then children below 0. None of the five claims the touch, so the walk goes
// through all of them.
TEST_F(Events, TheLayersListenerIsAskedAfterItsChildrenTopmostFirst) {
    r.touch(layer, "layer", false);
    auto* low = sprite(10, 10, {}, 0);
    auto* high = sprite(10, 10, {}, 90);
    auto* under = sprite(10, 10, {}, -1);
    auto* top = sprite(10, 10, {}, 552);
    r.touch(low, "z0", false);
    r.touch(high, "z90", false);
    r.touch(under, "z-1", false);
    r.touch(top, "z552", false);
    h.touchBegan({1, 1});
    EXPECT_EQ(r.seen, (Strings{"z552:began", "z90:began", "z0:began", "layer:began", "z-1:began"}));
}

// The menu both claims and swallows, so the layer below it gets no began and therefore no ended
// either.
TEST_F(Events, ASwallowingClaimStopsTheWalk) {
    r.touch(layer, "layer");
    auto* menu = sprite(10, 10, {}, 90);
    r.touch(menu, "menu", true, true);
    h.tap({1, 1});
    EXPECT_EQ(r.seen, (Strings{"menu:began", "menu:ended"}));
}

// Swallowing counts only together with a claim. The menu answers false, so the layer is asked,
// claims, and is the only one to hear the end.
TEST_F(Events, ASwallowerThatDoesNotClaimPassesTheTouchOn) {
    r.touch(layer, "layer");
    auto* menu = sprite(10, 10, {}, 90);
    r.touch(menu, "menu", false, true);
    h.tap({1, 1});
    EXPECT_EQ(r.seen, (Strings{"menu:began", "layer:began", "layer:ended"}));
}

// Claiming alone does not end the walk. Both listeners own the touch from then on, and each later
// event goes to both in the order of the first walk.
TEST_F(Events, ANonSwallowingClaimLetsTheNextListenersClaimToo) {
    r.touch(layer, "layer");
    auto* child = sprite(10, 10, {}, 1);
    r.touch(child, "child");
    h.drag({1, 1}, {5, 5}, 1);
    EXPECT_EQ(r.seen, (Strings{"child:began", "layer:began", "child:moved", "layer:moved",
                               "child:ended", "layer:ended"}));
}

// Answering false to the began gives up the whole touch: the three moves and the end pass the
// child by.
TEST_F(Events, OnlyClaimersGetTheMovesAndTheEnd) {
    r.touch(layer, "layer");
    auto* child = sprite(10, 10, {}, 1);
    r.touch(child, "child", false);
    h.drag({1, 1}, {5, 5}, 3);
    EXPECT_EQ(r.seen, (Strings{"child:began", "layer:began", "layer:moved", "layer:moved",
                               "layer:moved", "layer:ended"}));
}

TEST_F(Events, EveryMoveEventArrivesOnceAndAPressAndReleaseWithNoMotionGivesNoMove) {
    r.touch(layer, "layer");
    // As many moves as were sent, so none is merged with another or dropped.
    h.drag({1, 1}, {50, 50}, 85);
    EXPECT_EQ(r.count("layer:moved"), 85u);
    r.seen.clear();
    h.touchBegan({10, 10});
    // The finger rests for ten frames. Passing time alone must not produce a move.
    frames(10);
    h.touchEnded({10, 10});
    EXPECT_EQ(r.seen, (Strings{"layer:began", "layer:ended"}));
}

TEST_F(Events, CancelGoesInsteadOfEnd) {
    r.touch(layer, "layer");
    h.touchBegan({1, 1});
    h.touchMoved({2, 2});
    // A touch finishes once, by an end or by a cancel. After the cancel nobody owns it any more,
    // which is why the stray end finds no one.
    h.touchCancelled({2, 2});
    EXPECT_EQ(r.seen, (Strings{"layer:began", "layer:moved", "layer:cancelled"}));
    h.touchEnded({2, 2});  // a stray end after the cancel reaches nobody
    EXPECT_EQ(r.count("layer:ended"), 0u);
}

TEST_F(Events, TheTouchCarriesGLPointsAndTheStart) {
    std::vector<engine::Touch> got;
    auto l = std::make_shared<engine::TouchListener>();
    l->onBegan = [&](const engine::Touch& t) {
        got.push_back(t);
        // Without this claim the end would not be delivered and the second copy would be missing.
        return true;
    };
    l->onEnded = [&](const engine::Touch& t) { got.push_back(t); };
    engine::events().addTouchListener(l, layer);
    h.touchBegan({100, 200});
    h.touchEnded({300, 400});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].location, Vec2(300, 400));
    // The start stays at the point of the began while the location follows the finger.
    EXPECT_EQ(got[1].startLocation, Vec2(100, 200));
    // View points count y down from the top of a view 1024 high, so a GL y of 400 is 624 there.
    EXPECT_EQ(got[1].viewLocation, Vec2(300, 1024 - 400));
}

TEST_F(Events, ASecondFingerIsIgnoredWithOneLogLine) {
    r.touch(layer, "layer");
    h.clearLog();
    // The dispatcher is called directly because its first argument tells the fingers apart, here 0
    // and 1.
    auto& ev = engine::events();
    ev.touchBegan(0, {1, 1}, {});
    ev.touchBegan(1, {9, 9}, {});
    ev.touchMoved(1, {8, 8}, {});
    ev.touchMoved(1, {7, 7}, {});
    ev.touchMoved(0, {2, 2}, {});
    ev.touchEnded(1, {7, 7}, {});
    ev.touchEnded(0, {2, 2}, {});
    EXPECT_EQ(r.seen, (Strings{"layer:began", "layer:moved", "layer:ended"}));
    // Only one line for the whole second finger: its two moves and its end are dropped without
    // another.
    EXPECT_EQ(h.log().size(), 1u);
    // Once both are up, the other finger works as the only one.
    r.seen.clear();
    ev.touchBegan(1, {3, 3}, {});
    ev.touchEnded(1, {3, 3}, {});
    EXPECT_EQ(r.seen, (Strings{"layer:began", "layer:ended"}));
}

TEST_F(Events, ASecondFingerThatOutlivesTheFirstStaysIgnoredUntilItLifts) {
    r.touch(layer, "layer");
    auto& ev = engine::events();
    ev.touchBegan(0, {1, 1}, {});
    ev.touchBegan(1, {9, 9}, {});
    // The first finger lifts while the second is still down. The second must not take over the
    // touch, or the layer would get a move and an end with no began of their own.
    ev.touchEnded(0, {1, 1}, {});
    ev.touchMoved(1, {8, 8}, {});
    ev.touchEnded(1, {8, 8}, {});
    EXPECT_EQ(r.seen, (Strings{"layer:began", "layer:ended"}));
}

TEST_F(Events, ATouchThatBeginsTwiceKeepsTheFirstAndStillEnds) {
    r.touch(layer, "layer");
    h.clearLog();
    h.touchBegan({1, 1});
    // The repeated began is dropped with one log line. The first touch stays in charge, and a
    // single end is enough to close it.
    h.touchBegan({1, 1});
    h.touchEnded({1, 1});
    EXPECT_EQ(r.seen, (Strings{"layer:began", "layer:ended"}));
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_FALSE(engine::events().hasActiveTouch());
}

TEST_F(Events, ListenersRegisteredDuringADispatchDoNotGetThatEvent) {
    auto* child = sprite(10, 10, {}, 1);
    auto first = std::make_shared<engine::TouchListener>();
    first->onBegan = [&](const engine::Touch&) {
        // The layer's turn comes after the child's, so a walk over a live list would reach the
        // newcomer. It has to work on the listeners that were there when the touch began.
        r.touch(layer, "late");  // asked later in this very walk
        return true;
    };
    engine::events().addTouchListener(first, child);
    h.drag({1, 1}, {2, 2}, 2);
    EXPECT_TRUE(r.seen.empty()) << "the late listener saw the touch that registered it";
    // The handler runs again on this tap and adds another listener, which must also miss it. So
    // the count is 1, from the first newcomer alone.
    h.tap({1, 1});
    EXPECT_EQ(r.count("late:began"), 1u) << "the next touch reaches it";
}

TEST_F(Events, KeyListenersRegisteredDuringAKeyDispatchDoNotGetThatKey) {
    auto l = std::make_shared<engine::KeyListener>();
    l->onReleased = [&](int) { r.key(layer, "late"); };
    engine::events().addKeyListener(l, layer);
    h.backKey();
    EXPECT_TRUE(r.seen.empty());
    // The second press also registers one more listener, and that one must not hear it either;
    // only the one from the first press answers.
    h.backKey();
    EXPECT_EQ(r.count("late:key6"), 1u);
}

TEST_F(Events, AListenerWhoseNodeDiesMidDispatchIsSkippedSafely) {
    auto* victim = sprite(10, 10, {}, 1);
    r.touch(victim, "victim");
    // Higher up than the victim, so the killer is asked first and the victim is still waiting its
    // turn when its node goes.
    auto* top = sprite(10, 10, {}, 2);
    auto killer = std::make_shared<engine::TouchListener>();
    killer->onBegan = [victim](const engine::Touch&) {
        victim->removeFromParent();  // destroyed here
        // Answers false so that the walk goes on to the victim's place; a swallowing claim would
        // stop it too early to test anything.
        return false;
    };
    engine::events().addTouchListener(killer, top);
    h.tap({1, 1});
    EXPECT_TRUE(r.seen.empty());
}

TEST_F(Events, WhenTheClaimersNodeDiesTheRestOfTheTouchGoesNowhere) {
    auto* child = sprite(10, 10, {}, 1);
    r.touch(child, "child");
    h.touchBegan({1, 1});
    // The only claimer dies between the began and the move. What is left of the touch must not be
    // offered to anyone new.
    child->removeFromParent();
    h.touchMoved({2, 2});
    h.touchEnded({2, 2});
    EXPECT_EQ(r.seen, (Strings{"child:began"}));
}

TEST_F(Events, APausedNodesListenersGetNothingButItsChildrensDoAndItsActionsAndTimersGoOn) {
    r.touch(layer, "layer");
    r.key(layer, "layer");
    auto* menu = sprite(10, 10, {}, 552);
    r.touch(menu, "menu");
    layer->runAction(engine::moveTo(1.0f, {0, 60}));
    layer->scheduleOnce(&test::TimerLayer::First, 0.5f);
    // The pause holds for this one node and not for the tree below it, so the menu, a child of the
    // layer, still gets its touch.
    engine::events().pauseListenersFor(layer);
    EXPECT_TRUE(engine::events().isPaused(layer));
    EXPECT_FALSE(engine::events().isPaused(menu));
    h.tap({1, 1});
    h.backKey();
    EXPECT_EQ(r.seen, (Strings{"menu:began", "menu:ended"}));
    // A second of frames is enough for the move to end and the half-second timer to fire once. A
    // pause of listeners touches neither.
    frames(60);
    EXPECT_EQ(layer->position(), Vec2(0, 60));
    EXPECT_EQ(layer->count("First"), 1);
    engine::events().resumeListenersFor(layer);
    r.seen.clear();
    h.backKey();
    EXPECT_EQ(r.seen, (Strings{"layer:key6"}));
}

// The claim made before the pause does not keep the listener in the touch: both the move and the
// end are held back.
TEST_F(Events, APauseDuringATouchStopsTheRestOfItForThatListener) {
    r.touch(layer, "layer");
    h.touchBegan({1, 1});
    engine::events().pauseListenersFor(layer);
    h.touchMoved({2, 2});
    h.touchEnded({2, 2});
    EXPECT_EQ(r.seen, (Strings{"layer:began"}));
}

TEST_F(Events, ListenersDieWithTheirNode) {
    auto* s = sprite(10, 10);
    r.touch(s, "s");
    r.key(s, "s");
    EXPECT_EQ(engine::events().listenerCountFor(s), 2u);
    // Removing hands the node over to the caller. As long as `held` owns it the node lives and
    // keeps both listeners, though it gets no input outside the scene.
    auto held = s->removeFromParent();
    EXPECT_EQ(engine::events().listenerCountFor(s), 2u) << "moving a node keeps its listeners";
    h.tap({1, 1});
    EXPECT_TRUE(r.seen.empty()) << "a node outside the scene gets no input";
    // Drops the last owner, which destroys the node and takes its touch and key listeners out of
    // the dispatcher.
    held.reset();
    EXPECT_EQ(engine::events().listenerCountFor(s), 0u);
}

// Keys are not claimed: every listener of the scene hears each one, in the same topmost-first
// order as touches.
TEST_F(Events, KeysReachEveryKeyListenerOfTheSceneWithTheirCode) {
    r.key(layer, "layer");
    auto* child = sprite(10, 10, {}, 1);
    r.key(child, "child");
    h.keyReleased(42);
    h.backKey();
    EXPECT_EQ(r.seen, (Strings{"child:key42", "layer:key42", "child:key6", "layer:key6"}));
}

TEST_F(Events, AKeyDispatchedFromInsideAKeyHandlerLeavesTheOuterWalkWhole) {
    auto* child = sprite(10, 10, {}, 1);
    auto inner = std::make_shared<engine::KeyListener>();
    bool nested = false;
    inner->onReleased = [&](int code) {
        r.seen.push_back("child:key" + std::to_string(code));
        // Sends the inner key only once; without the flag each inner key would send another,
        // without end.
        if (!nested) {
            nested = true;
            engine::events().keyReleased(42);
        }
    };
    engine::events().addKeyListener(inner, child);
    r.key(layer, "layer");
    h.backKey();
    // The inner key goes through its whole walk, child and layer, before the outer one continues.
    // The layer must then still get 6, so the outer walk has to keep its own code and its own
    // place.
    EXPECT_EQ(r.seen, (Strings{"child:key6", "child:key42", "layer:key42", "layer:key6"}));
}

TEST_F(Events, ATouchStartedFromInsideAnEndHandlerIsNotEndedByTheOuterWalk) {
    auto* child = sprite(10, 10, {}, 1);
    auto l = std::make_shared<engine::TouchListener>();
    bool again = false;
    l->onBegan = [&](const engine::Touch&) {
        r.seen.push_back("child:began");
        return true;
    };
    l->onEnded = [&](const engine::Touch&) {
        r.seen.push_back("child:ended");
        // Starts a second touch from the first end only, so that the end at the bottom of the test
        // really leaves no finger down.
        if (!again) {
            again = true;
            // Begun while the layer has yet to hear the end of the first touch. The new touch gets
            // its own began walk at once, then the outer walk gives the layer that one end and
            // must not clear the touch that has just begun.
            engine::events().touchBegan(0, {3, 3}, {});  // the next touch, begun mid-walk
        }
    };
    engine::events().addTouchListener(l, child);
    r.touch(layer, "layer");
    h.tap({1, 1});
    EXPECT_EQ(r.seen, (Strings{"child:began", "layer:began", "child:ended", "child:began",
                               "layer:began", "layer:ended"}));
    EXPECT_TRUE(engine::events().hasActiveTouch()) << "the new touch is still down";
    // Ends the new touch, so the child hears its second end.
    h.touchEnded({3, 3});
    EXPECT_EQ(r.count("child:ended"), 2u);
}
