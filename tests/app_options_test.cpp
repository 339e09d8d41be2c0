// The desktop program's command line: every option read strictly, a number that is not plain
// digits or does not fit refused with one line and exit code 2, help and version on stdout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "game/screens.hpp"

namespace {

// Puts the program's name in front, as main would get it, then passes pointers into the strings of
// args. args must not change once those pointers are taken, and it outlives the call because it is
// held by value. Unlike main's argv, this one has no null pointer at its end, so the count alone
// says where it stops.
tinyvet::ParsedOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tinyvet");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return tinyvet::parseOptions(int(argv.size()), argv.data());
}

TEST(AppOptions, NothingGivenMeansAWindowOfTheDefaultFrame) {
    const tinyvet::ParsedOptions p = parse({});
    // exitCode is empty when the program should go on and run. A set one, even 0, means parsing
    // has already settled the outcome.
    EXPECT_FALSE(p.exitCode);
    EXPECT_EQ(p.options.size.width, 600);
    EXPECT_EQ(p.options.size.height, 800);
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.autoplay);
    EXPECT_FALSE(p.options.verbose);
    EXPECT_EQ(p.options.seed, 1u);
    EXPECT_EQ(p.options.frames, 0u);
}

TEST(AppOptions, GoodValuesInBothSpellings) {
    // Mixes a value in the next argument with one after an equals sign. The seed is 2^64 - 1, the
    // largest a 64-bit number holds, and 007 must come out as decimal 7.
    const tinyvet::ParsedOptions p =
        parse({"--size", "1080x1920", "--headless", "--seed=18446744073709551615", "--frames",
               "007", "--screenshots=shots", "--autoplay=3,1", "--verbose"});
    ASSERT_FALSE(p.exitCode) << p.error;
    EXPECT_EQ(p.options.size.width, 1080);
    EXPECT_EQ(p.options.size.height, 1920);
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.seed, 18446744073709551615u);
    EXPECT_EQ(p.options.frames, 7u);
    EXPECT_EQ(p.options.screenshots, "shots");
    EXPECT_TRUE(p.options.autoplay);
    // The levels keep the order they were given in; they are not sorted.
    EXPECT_EQ(p.options.levels, (std::vector<int>{3, 1}));
    EXPECT_TRUE(p.options.verbose);
}

TEST(AppOptions, AutoplayWithoutLevelsPlaysEveryLevelInOrder) {
    // In the second list an option follows --autoplay, and it must not be swallowed as the level
    // list.
    for (const auto& args : {std::vector<std::string>{"--autoplay"},
                             std::vector<std::string>{"--autoplay", "--headless"}}) {
        const tinyvet::ParsedOptions p = parse(args);
        ASSERT_FALSE(p.exitCode) << p.error;
        // The size is asserted first because the loop below indexes levels by n - 1.
        ASSERT_EQ(p.options.levels.size(), size_t(game::kLevelCount));
        for (int n = 1; n <= game::kLevelCount; ++n) EXPECT_EQ(p.options.levels[n - 1], n);
    }
}

TEST(AppOptions, BadValuesAreRefusedWithOneLineAndExitCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* named;  // what the line must name
    };
    // Several numbers sit just past an edge: 18446744073709551616 is 2^64, one more than 64 bits
    // hold, and 4294967297 is 2^32 + 1, which would pass as 1 if it were cut to 32 bits before the
    // range check. -0 is refused for its sign although its value is zero. The last entries leave
    // out the value altogether or name no known option.
    const Case cases[] = {
        {{"--frames", " -1"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "+5"}, "--frames"},
        {{"--frames", " 5"}, "--frames"},
        {{"--frames", "5 "}, "--frames"},
        {{"--frames", "5x"}, "--frames"},
        {{"--frames", "0x10"}, "--frames"},
        {{"--frames", "18446744073709551616"}, "--frames"},
        {{"--frames", ""}, "--frames"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--seed", "1e3"}, "--seed"},
        {{"--seed", "-0"}, "--seed"},
        {{"--size", "4294967297x4294967297"}, "--size"},
        {{"--size", "16385x100"}, "--size"},
        {{"--size", "0x100"}, "--size"},
        {{"--size", "100x"}, "--size"},
        {{"--size", "x100"}, "--size"},
        {{"--size", "100X100"}, "--size"},
        {{"--size", "100x100x1"}, "--size"},
        {{"--size", "-100x100"}, "--size"},
        {{"--size", "100 x100"}, "--size"},
        {{"--autoplay=0"}, "--autoplay"},
        {{"--autoplay=6"}, "--autoplay"},
        {{"--autoplay=1,,2"}, "--autoplay"},
        {{"--autoplay=1,"}, "--autoplay"},
        {{"--autoplay=-1"}, "--autoplay"},
        {{"--autoplay=4294967297"}, "--autoplay"},
        {{"--screenshots="}, "--screenshots"},
        {{"--frames"}, "--frames"},
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"level1"}, "level1"},
        {{"--size"}, "--size"},
        {{"--record"}, "--record"},
        {{"--replay"}, "--replay"},
        {{"--screenshots"}, "--screenshots"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets around each argument make blanks and empty strings visible in a failure, as in
        // [--frames][ -1].
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const tinyvet::ParsedOptions p = parse(c.args);
        // Must be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(p.exitCode);
        EXPECT_EQ(*p.exitCode, 2);
        EXPECT_TRUE(p.output.empty());
        EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(p.error.rfind("tinyvet: ", 0), 0u) << p.error;
        // The first newline must also be the last character. With an empty error both sides would
        // be npos and agree, but the prefix check above has already failed by then.
        EXPECT_EQ(p.error.find('\n'), p.error.size() - 1) << "one line: " << p.error;
    }
}

TEST(AppOptions, TheLimitsHoldAtTheirBoundaryOnBothSides) {
    const std::string side = std::to_string(tinyvet::kLargestFrameSide);
    const std::string sideBeyond = std::to_string(tinyvet::kLargestFrameSide + 1);
    const std::string frames = std::to_string(tinyvet::kLargestFrames);
    const std::string framesBeyond = std::to_string(tinyvet::kLargestFrames + 1);
    // The command line and the recording format keep separate constants that must stay equal, so
    // changing one means changing the other.
    EXPECT_EQ(tinyvet::kLargestFrameSide, engine::kLargestRecordSide) << "a recording's too";
    EXPECT_EQ(tinyvet::kLargestFrames, engine::kLargestRecordFrame) << "a recording's too";
    struct Case {
        std::vector<std::string> args;
        bool taken;
    };
    // Each side goes over the limit on its own while the other stays at it, so a check of only one
    // side would be caught.
    const Case cases[] = {
        {{"--size", side + "x" + side}, true},
        {{"--size", "1x1"}, true},
        {{"--size", sideBeyond + "x" + side}, false},
        {{"--size", side + "x" + sideBeyond}, false},
        {{"--frames", frames}, true},
        {{"--frames", framesBeyond}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const tinyvet::ParsedOptions p = parse(c.args);
        EXPECT_EQ(!p.exitCode, c.taken) << p.error;
        if (c.taken) continue;
        EXPECT_EQ(*p.exitCode, 2);
        // The refusal must tell the user the accepted range, built here from the same constants.
        const std::string limit =
            c.args[0] == "--size" ? "each side 1 to " + side : "from 0 to " + frames;
        EXPECT_NE(p.error.find(limit), std::string::npos) << p.error;
    }
    const tinyvet::ParsedOptions largest = parse({"--size", side + "x" + side});
    // The cases above follow the constant wherever it goes; the literal 16384 pins its value, so a
    // changed limit fails here.
    EXPECT_EQ(largest.options.size, (engine::Size{16384, 16384}));
}

TEST(AppOptions, RecordAndReplayTakeAFileAndRefuseWhatWouldChangeTheSession) {
    const tinyvet::ParsedOptions record = parse({"--record", "play.rec", "--size", "768x1024"});
    ASSERT_FALSE(record.exitCode) << record.error;
    EXPECT_EQ(record.options.record, "play.rec");
    // Replaying works without a window, while recording with --headless is refused below.
    const tinyvet::ParsedOptions replay = parse({"--replay=play.rec", "--headless"});
    ASSERT_FALSE(replay.exitCode) << replay.error;
    EXPECT_EQ(replay.options.replay, "play.rec");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The size and seed given with --replay equal the defaults, 600x800 and 1, and are still
    // refused, so the parser has to know that an option was given and cannot just compare values.
    // --size comes once after --replay and once before it, because the order must not matter.
    const Case cases[] = {
        {{"--replay", "a.rec", "--size", "600x800"}, "--replay plays at the recorded size"},
        {{"--size=600x800", "--replay=a.rec"}, "--replay plays at the recorded size"},
        {{"--replay", "a.rec", "--seed", "1"}, "--replay plays with the recorded seed"},
        {{"--replay", "a.rec", "--record", "b.rec"}, "do not go together"},
        {{"--replay", "a.rec", "--autoplay"}, "--autoplay does not go with"},
        {{"--record", "a.rec", "--autoplay=1"}, "--autoplay does not go with"},
        {{"--record", "a.rec", "--headless"}, "drop --headless"},
        {{"--record="}, "--record"},
        {{"--replay", ""}, "--replay \"\": a recording needs a file"},
    };
    for (const Case& c : cases) {
        const tinyvet::ParsedOptions p = parse(c.args);
        ASSERT_TRUE(p.exitCode) << c.says;
        EXPECT_EQ(*p.exitCode, 2);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
        EXPECT_EQ(p.error.rfind("tinyvet: ", 0), 0u) << p.error;
    }
}

TEST(AppOptions, TheChildLockIsForTheWindowOnly) {
    // A frame size may be given along with the lock; only --headless clashes with it.
    const tinyvet::ParsedOptions locked = parse({"--kiosk", "--size", "768x1024"});
    ASSERT_FALSE(locked.exitCode) << locked.error;
    EXPECT_TRUE(locked.options.kiosk);
    EXPECT_FALSE(parse({}).options.kiosk);
    const tinyvet::ParsedOptions headless = parse({"--kiosk", "--headless"});
    ASSERT_TRUE(headless.exitCode);
    EXPECT_EQ(*headless.exitCode, 2);
    // Compares the whole text, so rewording the message or losing its newline fails here.
    EXPECT_EQ(headless.error, "tinyvet: --kiosk locks the window; drop --headless\n");
}

TEST(AppOptions, HelpDescribesEveryOptionAndVersionNamesTheProgram) {
    const tinyvet::ParsedOptions help = parse({"--help"});
    ASSERT_TRUE(help.exitCode);
    // Help ends the program too, but with code 0 and its text in output, leaving error empty.
    EXPECT_EQ(*help.exitCode, 0);
    EXPECT_TRUE(help.error.empty());
    // An option added to the parser needs its name in this list as well, or its missing help text
    // goes unnoticed.
    for (const char* option :
         {"--size", "--headless", "--autoplay", "--screenshots", "--seed", "--frames", "--record",
          "--replay", "--kiosk", "--verbose", "--version", "--help"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;

    const tinyvet::ParsedOptions version = parse({"--version"});
    ASSERT_TRUE(version.exitCode);
    EXPECT_EQ(*version.exitCode, 0);
    // The blank after the name is part of the check, so something is expected to follow it on the
    // same line.
    EXPECT_EQ(version.output.rfind("tinyvet ", 0), 0u) << version.output;
}

}  // namespace
