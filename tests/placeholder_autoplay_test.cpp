// The autoplay's script for a placeholder level: its column seen open, then its level-complete
// popup. Every level of the game is played for real now, so the script runs on a placeholder
// scene made for the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.hpp"
#include "game/autoplay.hpp"
#include "game/levels/placeholder_level.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

using game::Autoplay;

game::LevelFrame* runningLevel(test::Harness& h) {
    return h.screen<game::LevelFrame>();
}

TEST(PlaceholderAutoplay, ItsColumnIsSeenOpenAndThenItsPopup) {
    test::Harness h;
    const int n = 5;
    h.run(game::makePlaceholderLevelScene(n));
    struct Shot {
        std::string name;
        int level = 0;
        bool columnOpen = false;
        bool complete = false;
    };
    std::vector<Shot> shots;
    Autoplay::setScreenshotHook([&](const std::string& name) {
        Shot shot{name};
        if (auto* level = runningLevel(h)) {
            shot.level = level->traits().number;
            shot.columnOpen = !level->menuClosed && level->homeItem->isEnabled() &&
                              level->homeItem->runningActionCount() == 0;
            shot.complete = level->isCompleted();
        }
        shots.push_back(shot);
    });
    Autoplay play;
    game::appendPlaceholderLevelScript(play, n);
    for (double t = 0; t < 600 && !play.finished(); t += test::kFrame) {
        ASSERT_TRUE(play.update(test::kFrame)) << play.waitingFor();
        h.step();
    }
    Autoplay::setScreenshotHook(nullptr);
    ASSERT_TRUE(play.finished()) << play.waitingFor();

    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].name, "level5_column");
    EXPECT_EQ(shots[0].level, n);
    EXPECT_TRUE(shots[0].columnOpen);
    EXPECT_FALSE(shots[0].complete);
    auto* level = h.screen<game::PlaceholderLevel>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isCompleted()) << "the script ends when the popup shows";
}

}  // namespace
