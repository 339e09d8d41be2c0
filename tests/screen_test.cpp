// What every screen does when the screen it leads to cannot be built: one log line naming it, no
// fade, the same screen running and answering as before; the next try leads on. A level that
// stays keeps its looping effects; one that leaves stops them.
#include "game/screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "frame_test_level.hpp"
#include "game/level_select.hpp"
#include "game/levels/level_frame.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"
#include "support/screen_fixture.hpp"

namespace {

using test::FrameTestLevel;
using test::Harness;

struct Case {
    const char* name;
    std::function<std::unique_ptr<engine::Scene>()> open;
    std::function<void(Harness&)> leave;
    std::string failure;  // the one line logged when the next screen cannot be built
};

game::Screen* runningScreen(const Harness& h) {
    return h.screen<game::Screen>();
}

void tapPlay(Harness& h) {
    h.tap(h.screen<game::HelloWorld>()->playButton->position());
}
void tapHome(Harness& h) {
    h.tap(h.screen<game::LevelScreen>()->homeButton->position());
}
void tapFirstLevel(Harness& h) {
    h.tap(h.screen<game::LevelScreen>()->levelPicture(1)->position());
}
void backKey(Harness& h) {
    h.backKey();
}

TEST(ScreenLeaving, WhenTheNextScreenCannotBeBuiltItIsLoggedAndTheScreenStays) {
    const Case cases[] = {
        {"main menu, play", game::makeMainMenuScene, tapPlay,
         "main menu: the level select could not be built; staying here"},
        {"level select, home", game::makeLevelSelectScene, tapHome,
         "level select: the main menu could not be built; staying here"},
        {"level select, back key", game::makeLevelSelectScene, backKey,
         "level select: the main menu could not be built; staying here"},
        {"level select, level 1", game::makeLevelSelectScene, tapFirstLevel,
         "level select: the level could not be built; staying here"},
        {"level 2, back key", [] { return FrameTestLevel::makeScene(2); }, backKey,
         "level 2: the next screen could not be built; staying"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        test::registerLevelSelectSizes();
        test::registerFramePictureSizes();
        h.run(c.open());
        game::Screen* before = runningScreen(h);
        ASSERT_NE(before, nullptr);
        h.advance(0.5);  // a level's column has folded

        engine::Layer::failNextInits(1);
        c.leave(h);
        EXPECT_EQ(h.countLogged(c.failure), 1u);
        EXPECT_FALSE(engine::director().isFading());
        h.advance(1.0);
        EXPECT_EQ(runningScreen(h), before);

        // Still answering: the same way out now leads on.
        h.clearLog();
        c.leave(h);
        EXPECT_TRUE(engine::director().isFading());
        EXPECT_EQ(h.countLogged(c.failure), 0u);
        h.finishFade();
        EXPECT_NE(runningScreen(h), before);
    }
}

TEST(ScreenLeaving, ALevelThatStaysKeepsItsLoopsAndOneThatLeavesStopsThem) {
    Harness h;
    test::registerFramePictureSizes();
    h.run(FrameTestLevel::makeScene(3));
    auto* level = h.screen<FrameTestLevel>();
    ASSERT_NE(level, nullptr);
    level->playLoop("Shower.mp3");

    engine::Layer::failNextInits(1);
    h.backKey();
    EXPECT_TRUE(h.logged("level 3: the next screen could not be built; staying"));
    EXPECT_EQ(h.audio().loopsSounding(), std::vector<std::string>{"Shower.mp3"});

    h.backKey();
    EXPECT_TRUE(engine::director().isFading());
    EXPECT_TRUE(h.audio().loopsSounding().empty());
}

}  // namespace
