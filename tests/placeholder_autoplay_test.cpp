// The autoplay through the placeholder levels: each one's column seen open, then its
// level-complete popup, and on to the next level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.hpp"
#include "game/autoplay.hpp"
#include "game/level_select.hpp"
#include "game/levels/placeholder_level.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

using game::Autoplay;

game::LevelFrame* runningLevel(test::Harness& h) {
    return h.screen<game::LevelFrame>();
}

TEST(PlaceholderAutoplay, EachLevelIsSeenWithItsColumnOpenAndThenItsPopup) {
    test::Harness h;
    h.run(game::makeMainMenuScene());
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
    const std::vector<int> levels = {5};
    Autoplay play;
    game::appendFullScript(play, levels);
    for (double t = 0; t < 600 && !play.finished(); t += test::kFrame) {
        ASSERT_TRUE(play.update(test::kFrame)) << play.waitingFor();
        h.step();
    }
    Autoplay::setScreenshotHook(nullptr);
    ASSERT_TRUE(play.finished()) << play.waitingFor();

    for (int n : levels) {
        const std::string name = "level" + std::to_string(n);
        bool sawColumn = false, sawPopup = false;
        for (const Shot& s : shots) {
            if (s.name == name + "_column") {
                sawColumn = true;
                EXPECT_EQ(s.level, n);
                EXPECT_TRUE(s.columnOpen) << s.name;
                EXPECT_FALSE(s.complete) << s.name;
            }
            if (s.name == name + "_complete") {
                sawPopup = true;
                EXPECT_EQ(s.level, n);
                EXPECT_TRUE(s.complete) << s.name;
            }
        }
        EXPECT_TRUE(sawColumn) << name;
        EXPECT_TRUE(sawPopup) << name;
    }
    // The last popup (no next) led home, and the run ended back on the level select.
    EXPECT_NE(h.screen<game::LevelScreen>(), nullptr);
}

}  // namespace
