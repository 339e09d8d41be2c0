// Level 4's autoplay script plays the level to its popup through the real touch path on the
// frames the game ships on, leaving one screenshot per stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/autoplay.hpp"
#include "game/levels/level4.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

using game::Autoplay;

// The parameter is the frame's size in pixels, which the harness is built with.
class Level4Autoplay : public ::testing::TestWithParam<engine::Size> {};

// Each round lets the script act and then runs one frame, so its touches meet the level as it
// stands at that moment. An update that returns false fails at once, naming what the script was
// waiting for.
TEST_P(Level4Autoplay, PlaysThePigToItsPopupWithAScreenshotPerStage) {
    test::Harness h(GetParam());
    h.run(game::makeLevelScene(4));
    std::vector<std::string> shots;
    // The lambda holds a reference to the local shots, so it is valid only while this test body
    // runs.
    Autoplay::setScreenshotHook([&shots](const std::string& name) { shots.push_back(name); });
    Autoplay play;
    ASSERT_TRUE(game::appendLevelScript(play, 4));
    for (double t = 0; t < 120 && !play.finished(); t += test::kFrame) {
        ASSERT_TRUE(play.update(test::kFrame)) << play.waitingFor();
        h.step();
    }
    Autoplay::setScreenshotHook(nullptr);
    // The loop also ends after 120 seconds of game time, so reaching this line does not yet mean
    // that the script is done.
    ASSERT_TRUE(play.finished()) << play.waitingFor();
    auto* level = h.screen<game::LevelScreen4>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isCompleted());
    EXPECT_TRUE(level->happyPig->isVisible());
    // Comparing the whole list catches a missing, repeated or misplaced stage.
    EXPECT_EQ(shots, (std::vector<std::string>{
                         "level4_start", "level4_gel", "level4_gel_done", "level4_magnet_open",
                         "level4_magnet_cleared", "level4_remover_open", "level4_remover_cleared",
                         "level4_tweezers_open", "level4_tweezers_cleared", "level4_germs",
                         "level4_germs_gone", "level4_happy_pig", "level4_complete"}));
}

INSTANTIATE_TEST_SUITE_P(Frames, Level4Autoplay,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 2048}, engine::Size{1080, 2400}),
                         test::FrameName());

}  // namespace
