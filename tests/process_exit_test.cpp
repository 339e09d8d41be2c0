// Leaving the process with a screen up: std::exit (or a library calling exit(), as Xlib does when
// the display goes away) runs the process-wide destructors with the game's scenes still alive.
// Each case launches the game the way the desktop program does, plays a little, and calls
// std::exit(0) in a child process, which must end with status 0: no crash, and under the
// sanitizers no report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/application.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "game/app.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

struct ExitCase {
    std::string name;
    std::function<void(test::Harness&)> play;
};

void launch() {
    JNI_OnLoad(nullptr, nullptr);
    engine::Application::instance()->onLaunchFinished();
}

const ExitCase kCases[] = {
    {"the main menu after one step",
     [](test::Harness& h) {
         launch();
         h.step();
     }},
    {"the level select fading in over the main menu",
     [](test::Harness& h) {
         launch();
         h.step();
         h.tap(h.screen<game::HelloWorld>()->playButton->position());
         h.frames(10);
         ASSERT_TRUE(engine::director().isFading());
     }},
    {"a level with a touch down and timers pending",
     [](test::Harness& h) {
         launch();
         engine::director().replaceScene(game::makeLevelScene(1), 0.5f);
         h.advance(1.0);
         h.touchBegan({384, 512});
         h.touchMoved({390, 500});
         ASSERT_TRUE(engine::events().hasActiveTouch());
     }},
    {"a level replaced twice before its fade moved",
     [](test::Harness&) {
         launch();
         engine::director().replaceScene(game::makeLevelScene(1), 0.5f);
         engine::director().replaceScene(game::makeLevelSelectScene(), 0.5f);
     }},
};

TEST(ProcessExit, StdExitWithAScreenUpEndsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ExitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                test::Harness h({600, 800}, /*makeView=*/false);
                c.play(h);
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace
