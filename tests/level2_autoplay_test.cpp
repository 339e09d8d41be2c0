// Level 2's autoplay: from the level select into the lion, every stage played through the real
// touch path with its screenshot, the popup, and back out, on a wide and a narrow frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/autoplay.hpp"
#include "game/level_select.hpp"
#include "game/levels/level2.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

using game::Autoplay;

class Level2Autoplay : public ::testing::TestWithParam<engine::Size> {
  protected:
    // The hook is held by Autoplay itself, not by one player, and the test's lambda refers to its
    // own local variables. Clearing it here also covers a failed ASSERT, which leaves the test
    // body early.
    void TearDown() override { Autoplay::setScreenshotHook(nullptr); }
};

TEST_P(Level2Autoplay, PlaysEveryStageToThePopupWithAScreenshotOfEach) {
    test::Harness h(GetParam());
    h.run(game::makeMainMenuScene());
    struct Shot {
        std::string name;
        bool complete = false;
    };
    std::vector<Shot> shots;
    Autoplay::setScreenshotHook([&](const std::string& name) {
        // The script starts from the main menu, so shots of other screens may come through the
        // same hook; only names that start with "level2_" are kept.
        if (name.rfind("level2_", 0) != 0) return;
        auto* level = h.screen<game::LevelScreen2>();
        shots.push_back({name, level && level->isCompleted()});
    });
    Autoplay play;
    game::appendFullScript(play, {2});
    // The limit is 300 simulated seconds, so a script that gets stuck ends in the check after the
    // loop, which names what it was waiting for. The script acts first, then the frame passes.
    for (double t = 0; t < 300 && !play.finished(); t += test::kFrame) {
        ASSERT_TRUE(play.update(test::kFrame)) << play.waitingFor();
        h.step();
    }
    ASSERT_TRUE(play.finished()) << play.waitingFor();
    std::vector<std::string> names;
    for (const Shot& s : shots) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "level2_start", "level2_open_mouth", "level2_tartar_brushing",
                         "level2_tartar_gone", "level2_food_gone", "level2_bad_teeth_out",
                         "level2_new_teeth_in", "level2_filling1", "level2_filling2",
                         "level2_whitening", "level2_whitened", "level2_complete"}));
    // The comparison of names above does not stop the test, and back() and front() need at least
    // one shot.
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shots.back().complete);
    EXPECT_FALSE(shots.front().complete);
    EXPECT_NE(h.screen<game::LevelScreen>(), nullptr) << "left through the popup";
}

INSTANTIATE_TEST_SUITE_P(Frames, Level2Autoplay,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 2400}));

}  // namespace
