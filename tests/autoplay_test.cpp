// The scripted child: its steps one per frame through the real touch path, waits counted in
// simulated time, the stuck line, and the shell part of the whole run on the headless core.
#include "game/autoplay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/scene.hpp"
#include "game/host_bridge.hpp"
#include "game/level_select.hpp"
#include "game/levels/level_frame.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

using game::Autoplay;

// A layer that writes down every touch event it gets, with the frame it came in.
class RecordingLayer : public engine::Layer {
  public:
    // The lambdas write into this layer's own vectors, so the layer has to be alive while events
    // go out. Only the began handler passes on the true that note returns.
    RecordingLayer() {
        auto t = std::make_shared<engine::TouchListener>();
        t->onBegan = [this](const engine::Touch& e) { return note('b', e); };
        t->onMoved = [this](const engine::Touch& e) { note('m', e); };
        t->onEnded = [this](const engine::Touch& e) { note('e', e); };
        t->onCancelled = [this](const engine::Touch& e) { note('c', e); };
        engine::events().addTouchListener(t, this);
        auto k = std::make_shared<engine::KeyListener>();
        k->onReleased = [this](int code) { keys.push_back(code); };
        engine::events().addKeyListener(k, this);
    }
    struct Event {
        char kind;
        engine::Vec2 at;
        uint64_t frame;
    };
    bool note(char kind, const engine::Touch& e) {
        events.push_back({kind, e.location, engine::director().frameCount()});
        return true;
    }
    std::vector<Event> events;
    std::vector<int> keys;
};

class AutoplayTest : public ::testing::Test {
  protected:
    // The hook is static and the tests install lambdas holding a reference to a local vector,
    // which is gone once the test body ends; left in place, the hook would write into it from a
    // later test.
    void TearDown() override { Autoplay::setScreenshotHook(nullptr); }

    RecordingLayer* runRecorder() {
        auto scene = engine::Scene::create();
        auto* layer = scene->addChild(std::make_unique<RecordingLayer>());
        h.run(std::move(scene));
        return layer;
    }
    // Runs the script frame by frame (the script first, then the engine); false if stuck.
    bool runToEnd(Autoplay& play, double maxSeconds) {
        // The limit is simulated seconds, not clock time: each turn adds one kFrame. Running out
        // of it also gives false, because the result is finished() as it stands after the loop.
        for (double t = 0; t < maxSeconds && !play.finished(); t += test::kFrame) {
            if (!play.update(test::kFrame)) return false;
            h.step();
        }
        return play.finished();
    }

    test::Harness h;
};

TEST_F(AutoplayTest, TapsAndDragsGoInOneEventPerFrame) {
    RecordingLayer* layer = runRecorder();
    Autoplay play;
    play.tap({100, 200}, "a tap");
    play.drag({10, 10}, {40, 70}, 3, "a drag");
    play.dragPath({{0, 0}, {10, 0}, {10, 20}}, 2, "a path");
    play.backKey();
    ASSERT_TRUE(runToEnd(play, 2.0));
    struct Want {
        char kind;
        float x, y;
    };
    // A drag in n steps gives n moves between began and ended, so 3 steps from (10,10) to (40,70)
    // advance by (10,20) each. The path takes its 2 steps per leg, not for the whole path: 5
    // across twice, then 10 down twice. Ended repeats the last point. That makes 2 + 5 + 6 = 13
    // events.
    const std::vector<Want> want = {
        {'b', 100, 200}, {'e', 100, 200},                                               // tap
        {'b', 10, 10},   {'m', 20, 30},   {'m', 30, 50}, {'m', 40, 70}, {'e', 40, 70},  // drag
        {'b', 0, 0},     {'m', 5, 0},     {'m', 10, 0},  {'m', 10, 10}, {'m', 10, 20},
        {'e', 10, 20},  // path
    };
    ASSERT_EQ(layer->events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layer->events[i].kind, want[i].kind);
        EXPECT_FLOAT_EQ(layer->events[i].at.x, want[i].x);
        EXPECT_FLOAT_EQ(layer->events[i].at.y, want[i].y);
        if (i > 0) {
            // The gap is exactly one frame across gestures as well, so no frame passes idle
            // between the end of the tap and the start of the drag.
            EXPECT_EQ(layer->events[i].frame, layer->events[i - 1].frame + 1);
        }
    }
    EXPECT_EQ(layer->keys, std::vector<int>{engine::kKeyBack});
}

TEST_F(AutoplayTest, TapAtReadsItsTargetWhenTheStepRuns) {
    RecordingLayer* layer = runRecorder();
    engine::Vec2 target{1, 1};
    Autoplay play;
    play.wait(0.5);
    play.tapAt([&target] { return target; }, "a moving target");
    // This update runs with the wait still pending and the target still at (1,1). A position read
    // when the step was queued, or in this frame, would show up below as 1 instead of 300 and 400.
    play.update(test::kFrame);
    target = {300, 400};
    ASSERT_TRUE(runToEnd(play, 2.0));
    ASSERT_EQ(layer->events.size(), 2u);
    EXPECT_FLOAT_EQ(layer->events[0].at.x, 300);
    EXPECT_FLOAT_EQ(layer->events[1].at.y, 400);
}

TEST_F(AutoplayTest, WaitsCountSimulatedTime) {
    runRecorder();
    Autoplay play;
    play.wait(0.5);
    int frames = 0;
    while (!play.finished() && frames < 1000) {
        play.update(test::kFrame);
        h.step();
        ++frames;
    }
    EXPECT_EQ(frames, 31);  // 30 frames of 1/60 s pass, then the step sees 0.5 s and ends
    // A step that is handed no time never finishes waiting, however often it runs.
    Autoplay frozen;
    frozen.wait(0.1);
    // Time comes only from the argument, so 1000 calls with 0.0 add nothing towards the 0.1 s;
    // true means that the script is not stuck.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(frozen.update(0.0));
    EXPECT_FALSE(frozen.finished());
}

TEST_F(AutoplayTest, ATimedOutWaitIsStuckAndSaysOnWhat) {
    runRecorder();
    Autoplay play;
    play.setScope("level 3");
    play.say("never printed");
    play.waitUntil(
        "the egg's last piece", [] { return false; }, 2.0);
    play.screenshot("never");
    std::vector<std::string> shots;
    Autoplay::setScreenshotHook([&shots](const std::string& n) { shots.push_back(n); });
    testing::internal::CaptureStdout();
    int frames = 0;
    while (play.update(test::kFrame) && frames < 10000) {
        h.step();
        ++frames;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // The say step does print, whatever its text claims, and the exact match shows that neither
    // the scope nor the stuck message goes to standard output.
    EXPECT_EQ(out, "never printed\n");
    EXPECT_TRUE(play.stuck());
    EXPECT_FALSE(play.finished());
    EXPECT_EQ(play.waitingFor(), "level 3 stuck: the egg's last piece");
    // Only the say counts as done; the wait that got stuck does not.
    EXPECT_EQ(play.stepsDone(), 1u);
    // The update that returns false is not counted. At 1/60 s a frame, the tolerance of two frames
    // around 121 accepts about 119 to 123.
    EXPECT_NEAR(frames * test::kFrame, 2.0 + test::kFrame, 2 * test::kFrame);
    EXPECT_FALSE(play.update(test::kFrame));  // stays stuck
    EXPECT_TRUE(shots.empty());
    // Clearing drops the remaining steps along with the stuck state, and an empty script counts as
    // finished.
    play.clear();
    EXPECT_FALSE(play.stuck());
    EXPECT_TRUE(play.finished());
    EXPECT_EQ(play.waitingFor(), "");
}

TEST_F(AutoplayTest, ShellPartOfTheFullRunReachesItsEnd) {
    // The advert count checked below must start from zero, or calls made earlier in the same
    // process would be added to the expected 2.
    game::resetHostCallCounts();
    h.run(game::makeMainMenuScene());
    std::vector<std::string> shots;
    Autoplay::setScreenshotHook([&shots](const std::string& n) { shots.push_back(n); });
    Autoplay play;
    game::appendFullScript(play, {});
    ASSERT_TRUE(runToEnd(play, 120.0)) << play.waitingFor();
    EXPECT_EQ(shots, (std::vector<std::string>{"menu", "select_page1", "select_page2",
                                               "select_page3", "select_page4", "select_page5"}));
    // It went there by touch: the arrows logged their pages and every touch end was logged.
    for (int page : {2, 3, 4, 5, 4, 3, 2, 1}) {
        char line[32];
        std::snprintf(line, sizeof line, "Next : %d", page);
        EXPECT_TRUE(h.logged(line)) << line;
    }
    EXPECT_FALSE(h.logged("Next : 6"));
    EXPECT_FALSE(h.logged("Next : 0"));
    // Play, home, play again: the level select was built twice, each time with its advert.
    EXPECT_EQ(game::hostCallsAsked(game::HostCall::ShowFullScreenAd), 2);
    auto* select = h.screen<game::LevelScreen>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->page, 1);
}

TEST_F(AutoplayTest, ChosenLevelsAreVisitedInTurnAndLeftThroughTheirPopups) {
    h.run(game::makeMainMenuScene());
    std::vector<std::string> shots;
    Autoplay::setScreenshotHook([&shots](const std::string& n) { shots.push_back(n); });
    std::vector<int> visited;
    Autoplay play;
    game::appendFullScript(play, {3, 5});
    for (double t = 0; t < 300 && !play.finished(); t += test::kFrame) {
        ASSERT_TRUE(play.update(test::kFrame)) << play.waitingFor();
        h.step();
        if (auto* level = h.screen<game::LevelFrame>()) {
            // A level stays on screen for many frames, so its number is added only when it differs
            // from the last one. Going back to level 3 after 5 would give 3, 5, 3 and fail.
            if (visited.empty() || visited.back() != level->traits().number)
                visited.push_back(level->traits().number);
        }
    }
    ASSERT_TRUE(play.finished()) << play.waitingFor();
    EXPECT_EQ(visited, (std::vector<int>{3, 5}));
    // Both levels are played from their first frame to their popup, one after the other.
    auto at = [&shots](const std::string& name) {
        return std::find(shots.begin(), shots.end(), name) - shots.begin();
    };
    // A name that was not taken gives shots.size(), which is larger than any real index, so the
    // order check on level 3 would pass without its popup. Asserting it first rules that out and
    // also guarantees that shots is not empty when back() is called.
    ASSERT_LT(at("level3_complete"), std::ptrdiff_t(shots.size()));
    EXPECT_EQ(std::count(shots.begin(), shots.end(), "level3_start"), 1);
    EXPECT_LT(at("level3_start"), at("level3_complete"));
    EXPECT_LT(at("level3_complete"), at("level5_start"));
    EXPECT_LT(at("level5_start"), at("level5_new_eyes"));
    EXPECT_EQ(shots.back(), "level5_complete");
    EXPECT_NE(h.screen<game::LevelScreen>(), nullptr);
}

// Level 5's popup has no next button: its home leads to the main menu, and play brings the
// level select back for whatever level comes next, the same one included. The others' next
// leads to the level select.
TEST_F(AutoplayTest, EveryOrderOfLevelsPlaysOnAfterLevelFive) {
    // Every level followed by every level (the same one included), and a longer run.
    std::vector<std::vector<int>> orders{{2, 5, 4, 1, 3}};
    for (int first = 1; first <= game::kLevelCount; ++first)
        for (int second = 1; second <= game::kLevelCount; ++second)
            orders.push_back({first, second});
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        h.clearLog();
        h.run(game::makeMainMenuScene());
        std::vector<int> visited;
        Autoplay play;
        game::appendFullScript(play, order);
        bool wasLevel = false;
        for (double t = 0; t < 400 && !play.finished(); t += test::kFrame) {
            ASSERT_TRUE(play.update(test::kFrame)) << play.waitingFor();
            h.step();
            auto* level = h.screen<game::LevelFrame>();
            if (level && !wasLevel) visited.push_back(level->traits().number);
            wasLevel = level != nullptr;
        }
        ASSERT_TRUE(play.finished()) << play.waitingFor();
        EXPECT_EQ(visited, order);
        EXPECT_FALSE(h.logged("touch 0 began again while down; ignored"))
            << "a finger was left down";
        auto* select = h.screen<game::LevelScreen>();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->page, 1);
    }
}

}  // namespace
