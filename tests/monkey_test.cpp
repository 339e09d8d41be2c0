// The monkey on a few seeds: random touches, keys, trips to the background and frames across
// every screen, with its checks on (see support/monkey.hpp). Each seed plays on its own frame
// shape. The events per seed and the seeds can be set for a long run:
//   TINYVET_MONKEY_EVENTS=1000000 TINYVET_MONKEY_SEEDS=1,2,3 build/sanitize-clang/tests/monkey_test
#include "support/monkey.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint64_t eventsPerSeed() {
    const char* text = std::getenv("TINYVET_MONKEY_EVENTS");
    if (!text || !*text) return 50000;
    return std::strtoull(text, nullptr, 10);
}

TEST(Monkey, PlaysEveryScreenAndEveryCheckHolds) {
    const uint64_t events = eventsPerSeed();
    for (const uint64_t seed :
         test::parseSeeds(std::getenv("TINYVET_MONKEY_SEEDS"), {1, 2, 3, 4})) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test::Monkey monkey(seed);
        monkey.run(events);
        std::printf("seed %llu: %s", static_cast<unsigned long long>(seed),
                    monkey.report().c_str());
        std::fflush(stdout);
        EXPECT_EQ(monkey.failure(), "");
        EXPECT_EQ(monkey.figures().events, events);
        EXPECT_GT(monkey.figures().screenChanges, 1u) << "the monkey never left the main menu";
        EXPECT_GT(monkey.figures().leftMidLoop, 0u)
            << "the monkey never left a level with a finger down mid-scrub";
    }
}

}  // namespace
