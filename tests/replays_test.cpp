// The recorded play sessions in tests/replays, each played back headless at its recorded size and
// seed: every screen the recording saw comes at the same frame, and the session reaches its
// level's complete popup. A session is named after its level: level<N>[-what].rec.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/input_record.hpp"
#include "engine/particles.hpp"
#include "game/replay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"

namespace {

namespace fs = std::filesystem;

// Called while gtest registers the suite, before a test runs; a missing folder makes the iterator
// throw there.
std::vector<std::string> sessions() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(TINYVET_REPLAY_DIR))
        if (entry.path().extension() == ".rec") files.push_back(entry.path().filename());
    // Directory order is unspecified; sorting keeps the test order the same everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

// Empty because the harness needs the frame size from the recording, which is known only inside
// the test.
class Replays : public ::testing::TestWithParam<std::string> {};

TEST_P(Replays, TheSessionPlaysAgainToItsLevelCompletePopup) {
    const std::string file = GetParam();
    // The character after "level": level3-x.rec gives '3' - '0' = 3. A name too short to have one
    // gives 0, refused below.
    const int level = file.size() > 5 ? file[5] - '0' : 0;
    ASSERT_TRUE(file.rfind("level", 0) == 0 && level >= 1 && level <= 5)
        << file << ": a session is named after its level";
    engine::InputRecording rec;
    std::string error;
    ASSERT_TRUE(engine::loadInputRecording(fs::path(TINYVET_REPLAY_DIR) / file, rec, error))
        << error;
    EXPECT_EQ(rec.cutShortAtLine, 0);
    test::Harness h(rec.header.size, /*makeView=*/false);
    // Seeded before the launch, so emitters made by the first screen already draw from the
    // recorded seed.
    engine::Emitter::setSeed(rec.header.seed);
    ASSERT_TRUE(test::launchGame());
    // Moves rec away; its header must be read before this.
    engine::InputReplayer replay(std::move(rec));
    replay.begin(game::replayScreenName());
    while (!replay.done()) {
        // The replayer brackets each step, and afterStep is given the screen that step left
        // showing.
        replay.beforeStep();
        engine::director().step(test::kFrame);
        replay.afterStep(game::replayScreenName());
    }
    // Fatal, so a replay that went astray reports its own error and not a missing popup as well.
    ASSERT_FALSE(replay.failed()) << replay.error();
    const std::string complete = "level " + std::to_string(level) + " complete";
    const auto& seen = replay.screensSeen();
    EXPECT_NE(std::find(seen.begin(), seen.end(), complete), seen.end())
        << file << " never shows " << complete;
}

INSTANTIATE_TEST_SUITE_P(Sessions, Replays, ::testing::ValuesIn(sessions()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem();
                             // gtest allows only letters, digits and underscores here: level3-x
                             // becomes level3_x. Names must stay unique after this.
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

}  // namespace
