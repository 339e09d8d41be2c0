// The desktop program run as a parent or a script runs it: stdout carries only its results,
// the debug log comes only when asked for, and a missing display or asset folder is one clear
// line and a failing exit code instead of a game run blind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

using test::ProgramRun;
using test::readFile;

// Runs the program with `args`; `env` overrides the environment (an empty value removes one).
// A `fileLimit` (bytes) stands for a disk that fills up: no file the program writes grows past it.
ProgramRun runProgram(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}, rlim_t fileLimit = 0) {
    // Fixes the executable to the built program and leaves the launching, the environment changes
    // and the capture of both streams to the shared runner, so each test states only its arguments
    // and what it changes.
    return test::runProgram(TINYVET_PROGRAM, args, env, fileLimit);
}

// No display of any kind and no driver asked for by name.
const std::map<std::string, std::string> kNoDisplay{
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"TINYVET_VERBOSE", ""}};

TEST(Program, HeadlessAutoplayPrintsOnlyTheCompleteLines) {
    // The variable is removed so that a setting in the developer's own shell can't switch the
    // debug log on and fill stderr. Both streams are then compared whole: one extra warning or
    // progress line fails the test.
    const ProgramRun run = runProgram({"--headless", "--autoplay=1"}, {{"TINYVET_VERBOSE", ""}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "level 1 complete\n");
    EXPECT_EQ(run.err, "");
}

TEST(Program, TheDebugLogGoesToStderrOnlyWhenVerbose) {
    struct Case {
        std::vector<std::string> args;
        const char* verboseSwitch;  // TINYVET_VERBOSE
    };
    // The log is asked for by one means at a time, first by the option with the variable removed,
    // then by the variable without the option. Either one failing to work is then seen by itself.
    for (const Case& c : {Case{{"--headless", "--autoplay=1", "--verbose"}, ""},
                          Case{{"--headless", "--autoplay=1"}, "1"}}) {
        const ProgramRun run = runProgram(c.args, {{"TINYVET_VERBOSE", c.verboseSwitch}});
        EXPECT_EQ(run.status, 0) << run.err;
        // Still an exact comparison: switching the log on must not let a single line of it slip
        // into stdout, where a script reads the results.
        EXPECT_EQ(run.out, "level 1 complete\n");
        EXPECT_NE(run.err.find("x==>"), std::string::npos);
        EXPECT_NE(run.err.find("Next : 2"), std::string::npos);
    }
}

TEST(Program, WithoutADisplayItNamesHeadlessAndFails) {
    const ProgramRun run = runProgram({}, kNoDisplay);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    // The message is held to one line and must name the option that would have worked, so the user
    // learns the way out from the error itself.
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;

    // The same machine plays headless.
    const ProgramRun headless = runProgram({"--headless", "--frames", "3"}, kNoDisplay);
    // Same environment, so the failure above came from the missing display and not from something
    // else the machine lacks.
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(headless.err, "");
}

TEST(Program, AMissingOrEmptyAssetFolderIsNamedAndFails) {
    const test::TempFolder scratch("empty-assets");
    const fs::path empty = scratch.path();
    // Two ways to have no assets: a path that does not exist, and a folder that exists with
    // nothing in it. The second must fail as well, so finding the folder is not enough for the
    // program to start.
    for (const fs::path& folder : {empty / "not-there", empty}) {
        SCOPED_TRACE(folder.string());
        const ProgramRun run =
            runProgram({"--headless", "--autoplay=1"}, {{"TINYVET_ASSET_DIR", folder.string()}});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        // The quotes are part of the search. The empty folder's path is the beginning of the
        // missing one's, and the closing quote makes sure that the whole path is named and not a
        // parent or a longer path.
        EXPECT_NE(run.err.find("\"" + folder.string() + "\""), std::string::npos) << run.err;
    }
}

TEST(Program, OneMissingPictureIsOneLineAndTheGamePlaysOn) {
    const test::TempFolder scratch("partial-assets");
    const fs::path copy = scratch / "assets";
    // The test works on a full copy, since it deletes a picture and the real asset folder is
    // shared with the other tests.
    fs::copy(TINYVET_ASSET_DIR, copy, fs::copy_options::recursive);
    fs::remove(copy / "more.png");
    const ProgramRun run = runProgram({"--headless", "--autoplay=1", "--verbose"},
                                      {{"TINYVET_ASSET_DIR", copy.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "level 1 complete\n");
    size_t lines = 0;
    // Stderr holds the whole debug log here, so its lines can't simply be counted. The loop counts
    // how often the name occurs, restarting one character past each match; a second report, or one
    // line naming the picture twice, would give 2 and fail.
    for (size_t at = run.err.find("more.png"); at != std::string::npos;
         at = run.err.find("more.png", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << run.err;
}

TEST(Program, ABadOptionIsOneLineAndExitCodeTwo) {
    // The value has a leading space and a minus sign, which the C library's number functions such
    // as strtoul accept: they skip the space and wrap the negative to a huge count. The program
    // has to refuse it.
    const ProgramRun run = runProgram({"--headless", "--frames", " -1"});
    // A wrong command line has its own exit code, 2, apart from the 1 that the failed recordings,
    // replays and screenshots below expect.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(run.err.find("--frames"), std::string::npos) << run.err;

    // Help that was asked for is a result and not an error, so it goes to stdout with status 0 and
    // stderr stays empty.
    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

// ---- recordings and replays ------------------------------------------------------------------

const char* kRecordHeader = "tinyvet-input 1\nversion dev\nsize 600x800\nseed 1\n";

// Replaces the file's contents with exactly these bytes and returns the path as a string, ready to
// be a program argument. The stream is a temporary that is destroyed at the end of its statement,
// so the file is flushed and closed before a program is started on it.
std::string writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

TEST(Program, ARecordingRunThatFailsBeforeItsSessionLeavesTheOlderFileAsItWas) {
    const test::TempFolder dir("record");
    const std::string precious = writeFile(dir / "n.txt", "precious\n");
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
    };
    // Each case must fail for its own reason. The second one names a dummy video driver so that
    // the display is not what stops it, and the missing asset folder is.
    const Case cases[] = {
        {"no display", kNoDisplay},
        {"no assets",
         {{"TINYVET_ASSET_DIR", (dir / "none").string()}, {"SDL_VIDEODRIVER", "dummy"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runProgram({"--record", precious}, c.env);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        EXPECT_EQ(readFile(precious), "precious\n");
        size_t files = 0;
        // Adds 1 for each regular file. The older recording alone gives 1; a half-begun new file
        // left in the folder would make it 2.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            files += bool(entry.is_regular_file());
        EXPECT_EQ(files, 1u) << "nothing is left beside it";
    }
    // A folder is never taken for the file.
    const ProgramRun folder =
        runProgram({"--record", dir.string()}, {{"SDL_VIDEODRIVER", "dummy"}});
    // The folder exists, so the refusal must come from its kind and not from a missing path. The
    // dummy driver again rules out the display as the cause.
    EXPECT_NE(folder.status, 0);
    EXPECT_NE(folder.err.find("cannot be written (it is there and is not a file)"),
              std::string::npos)
        << folder.err;
}

TEST(Program, ARecordingThatBeginsTakesTheOlderFilesPlaceAndReplays) {
    const test::TempFolder dir("record");
    const std::string path = writeFile(dir / "play.rec", "precious\n");
    // There is no --headless here: the recording is made in a window run on dummy drivers, and is
    // replayed headless further down, so the test also shows that a session carries over from one
    // kind of run to the other.
    const ProgramRun run = runProgram({"--record", path, "--frames", "30"},
                                      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(path);
    // A search backwards that starts at position 0 can match only there, so this is a test of how
    // the text begins. The older contents must be gone and not merely added to.
    EXPECT_EQ(text.rfind("tinyvet-input 1\n", 0), 0u) << text;
    // The end line carries the frame the session stopped at, which has to agree with --frames 30.
    EXPECT_NE(text.find("\n30 end\n"), std::string::npos) << text;
    const ProgramRun replay = runProgram({"--headless", "--replay", path});
    EXPECT_EQ(replay.status, 0) << replay.err;
}

const std::map<std::string, std::string> kDummyWindow{
    {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"TINYVET_VERBOSE", ""}};

// A disk that fills up under a recording (a file-size limit, as `ulimit -f` sets): the line that
// does not fit is one line on stderr naming the file, the file ends at its last whole line, and
// the run exits 1; it is never killed by the limit. The limits fall inside the header, the
// first screen's line and the end line of a whole recording.
TEST(Program, ARecordingThatFillsTheDiskSaysSoOnceAndTheRunFails) {
    const test::TempFolder dir("record-full");
    const std::string path = (dir / "full.rec").string();
    // An unlimited run comes first, to measure. The limits below are worked out from its real byte
    // offsets, so they still fall in the intended lines if the header grows or shrinks.
    const ProgramRun whole = runProgram({"--record", path, "--frames", "30"}, kDummyWindow);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string text = readFile(path);
    // The first offset is where the first screen's line starts, which is also the header's length;
    // the second is just past that line's newline. With a 48-byte header and the 19-byte line "0
    // screen main menu", they would be 48 and 67.
    const size_t header = text.find("0 screen"), screen = text.find('\n', header) + 1;
    // Checked before the cases are built, because subtracting 3 from a failed search would give an
    // enormous limit and the runs would pass unhindered.
    ASSERT_NE(header, std::string::npos) << text;
    // Nothing may stand between the first screen's line and the end line. That is what makes a
    // limit 3 bytes further on fall inside the 7 bytes of "30 end" and its newline.
    ASSERT_EQ(text.substr(screen), "30 end\n");
    struct Case {
        const char* what;
        size_t limit;
        const char* says;
        std::string left;  // the file afterwards
    };
    // With the offsets 48 and 67 the limits are 45, 64 and 70. A failure in the header comes
    // before the new file has taken the older one's place, so the older text survives. The later
    // failures come after it, and what is left is the new recording up to its last whole line.
    const Case cases[] = {
        {"in the header", header - 3, "cannot be written", "older\n"},
        {"in the first screen's line", screen - 3,
         "could not be written at frame 0 (File too large); it stops there",
         text.substr(0, header)},
        {"in the end line", screen + 3,
         "could not be written at frame 30 (File too large); it stops there",
         text.substr(0, screen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for every case, since a case that gets past the header replaces the file, and
        // the next one must start from an older recording again.
        writeFile(path, "older\n");
        const ProgramRun run =
            runProgram({"--record", path, "--frames", "30"}, kDummyWindow, c.limit);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        // The expected beginning stops after the letter "c" because the messages go on either with
        // "cannot be written" or with "could not be written". The check below tells them apart.
        EXPECT_EQ(run.err.rfind("tinyvet: the recording \"" + path + "\" c", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(readFile(path), c.left);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << "nothing is left beside it";
    }
}

bool canMountPrivately() {
    // Tries it out instead of looking at settings: the command `true` is run as root of a new user
    // namespace with its own mounts. A kernel or container that forbids this gives a nonzero
    // status, and the tests that need mounts are skipped.
    return test::runProgram("/usr/bin/unshare", {"-rm", "true"}).status == 0;
}

// Runs the program in a mount namespace of its own after `prepare` (shell lines, with "$P" the
// program), so a test can mount over a file or a folder; the program's arguments follow.
ProgramRun runMounted(const std::string& prepare, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = kDummyWindow) {
    // The word after the script becomes the shell's $0, and the program's arguments after it
    // become "$@", so they arrive unsplit whatever they contain. The && keeps the program from
    // starting when a mount fails, and exec puts the program in the shell's place, so the status
    // seen is the program's own.
    std::vector<std::string> all{"-rm", "sh", "-c", prepare + " && exec \"$P\" \"$@\"", "sh"};
    all.insert(all.end(), args.begin(), args.end());
    std::map<std::string, std::string> withProgram = env;
    // The program's path travels in the environment, which saves quoting it inside the script.
    withProgram["P"] = TINYVET_PROGRAM;
    return test::runProgram("/usr/bin/unshare", all, withProgram);
}

// When the new file cannot take the named file's place (here the named file is a mount point),
// the run says so and where the session went instead, and exits 1.
TEST(Program, ARecordingThatCannotTakeTheFilesPlaceSaysWhereItWentAndFails) {
    if (!canMountPrivately()) GTEST_SKIP() << "no private mount namespace here (unshare -rm)";
    const test::TempFolder dir("record-busy");
    const std::string path = writeFile(dir / "busy.rec", "older\n");
    const std::string over = writeFile(dir / "mounted", "mounted over\n");
    // The mount exists only in the child's namespace. The program finds a mount point at the
    // recording's path, while this process goes on seeing the plain file beneath it.
    const ProgramRun run = runMounted("mount --bind \"" + over + "\" \"" + path + "\"",
                                      {"--record", path, "--frames", "30"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(run.err.find("could not take the place of \"" + path + "\""), std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(path), "older\n");
    std::vector<fs::path> kept;
    // The folder also holds the named file and the one mounted over it, so the session's file is
    // picked out by the start of its name. Exactly one must be there, stderr must give its full
    // path, and it must hold the whole session down to the end line.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("busy.rec.recording-", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(run.err.find(kept[0].string()), std::string::npos) << run.err;
    EXPECT_NE(readFile(kept[0]).find("\n30 end\n"), std::string::npos) << readFile(kept[0]);
}

TEST(Program, AReplayReadsOnlyARegularFileWithinItsLimits) {
    const test::TempFolder dir("replay");
    const std::string fifo = (dir / "fifo").string();
    // Opening a FIFO to read normally waits for a writer, and none comes here. The program has to
    // see what kind of file it is given, or the run would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = writeFile(dir / "big.rec", kRecordHeader);
    // One byte over the limit: 256 << 20 is 268435456 bytes, and the file is stretched to
    // 268435457. The added part reads as zeros.
    fs::resize_file(big, (256u << 20) + 1);
    const std::string longLine = writeFile(
        dir / "long.rec", std::string(kRecordHeader) + "0 screen " + std::string(5000, 'x') + "\n");
    struct Case {
        std::string path;
        std::string error;
    };
    // The device never reaches an end and reports no useful size, so it too must be refused by its
    // kind. Its case spells out the message from the start, with the path before the reason; the
    // others look for the reason alone.
    const Case cases[] = {
        {"/dev/zero", "tinyvet: /dev/zero: \"/dev/zero\" is not a regular file"},
        {fifo, "is not a regular file"},
        {dir.string(), "is not a regular file"},
        {big, "the recording is larger than 256 MiB, the most a recording may be"},
        {longLine, "line 5: the line is longer than the 4096 bytes a recording's line may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramRun run = runProgram({"--headless", "--replay", c.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

TEST(Program, ARecordingWithNoEndLineIsCutShortAtItsLastLine) {
    const test::TempFolder dir("replay");
    struct Case {
        const char* what;
        std::string body;
        int lastLine;
    };
    // The expected line is the header's 4 plus the lines of the body: 4, 6 and 7. The unfinished
    // last line counts although it has no newline, and must be reported as a cut and not as a
    // malformed input.
    const Case cases[] = {
        {"header only", "", 4},
        {"its last input opens the level select", "0 screen main menu\n20 down 0 285 722\n", 6},
        {"its last line unfinished", "0 screen main menu\n20 down 0 285 722\n22 up 0 2", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeFile(dir / "cut.rec", kRecordHeader + c.body);
        const ProgramRun run = runProgram({"--headless", "--replay", path});
        EXPECT_EQ(run.status, 1);
        const std::string line = "line " + std::to_string(c.lastLine) + ": ";
        // Two statements are wanted, both with the same line number: that the recording is cut
        // short, and that it was replayed up to that point. So the input before the cut is still
        // played, yet the run fails.
        EXPECT_NE(run.err.find(line + "the recording is cut short there"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(line + "replayed up to where the recording is cut short"),
                  std::string::npos)
            << run.err;
        // A cut recording must not be mistaken for one whose game has since changed, which is a
        // different complaint.
        EXPECT_EQ(run.err.find("no longer plays"), std::string::npos) << run.err;
    }
}

TEST(Program, AnEndFramePastTheLimitIsRefusedWithItsLine) {
    const test::TempFolder dir("replay");
    const std::string path =
        writeFile(dir / "endless.rec",
                  std::string(kRecordHeader) + "0 screen main menu\n18446744073709551615 end\n");
    const ProgramRun run = runProgram({"--headless", "--replay", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(
        run.err.find(
            "line 6: frame 18446744073709551615 is past the last a recording may have (10000000)"),
        std::string::npos)
        << run.err;
}

// ---- screenshots ------------------------------------------------------------------------------

TEST(Program, AScreenshotFolderThatCannotBeWrittenFailsBeforePlaying) {
    const test::TempFolder dir("shots");
    const std::string file = writeFile(dir / "a-file", "x");
    // A folder that is there but takes no file, for root too.
    for (const std::string& folder :
         {std::string("/proc/tinyvet-shots"), file + "/sub", file, std::string("/proc/self")}) {
        // The four folders fail differently: one can't be created under /proc, one would lie
        // beneath a regular file, one is a regular file itself, and the last is a real folder in
        // which no file can be created. The last shows that finding a folder there is not enough.
        SCOPED_TRACE(folder);
        const ProgramRun run = runProgram({"--headless", "--autoplay=1", "--screenshots", folder});
        EXPECT_EQ(run.status, 1);
        // The autoplay would print its complete line after playing level 1, so an empty stdout
        // shows that the folder was tried out beforehand.
        EXPECT_EQ(run.out, "") << "nothing was played";
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        EXPECT_NE(run.err.find("the screenshots folder \"" + folder + "\""), std::string::npos)
            << run.err;
    }
}

// A read-only mount takes no file, whoever runs the program.
TEST(Program, AScreenshotFolderOnAReadOnlyMountFailsBeforePlaying) {
    if (!canMountPrivately()) GTEST_SKIP() << "no private mount namespace here (unshare -rm)";
    const test::TempFolder dir("shots-ro");
    const std::string folder = (dir / "shots").string();
    fs::create_directories(folder);
    // Binding the folder onto itself makes it a mount of its own, which can then be made read-only
    // without touching the rest of the disk. The folder is still there and looks ordinary, and
    // only an attempt to write shows the difference.
    const ProgramRun run = runMounted("mount --bind \"" + folder + "\" \"" + folder +
                                          "\" && mount -o remount,bind,ro \"" + folder + "\"",
                                      {"--headless", "--autoplay=1", "--screenshots", folder}, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "") << "nothing was played";
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(run.err.find("the screenshots folder \"" + folder + "\" cannot be written"),
              std::string::npos)
        << run.err;
    // The read-only mount is gone from view here, but it showed this same folder, so a file that
    // had got through would be found.
    EXPECT_TRUE(fs::is_empty(folder));
}

// A disk that fills up (a file-size limit, as `ulimit -f` sets): the first picture that cannot be
// written is one line, no half picture is left, no more are tried, and the run fails; it is never
// killed by the limit.
TEST(Program, AScreenshotThatCannotBeWrittenLaterIsOneLineAndTheRunFails) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        rlim_t limit;
        const char* first;  // the picture that could not be written
        const char* out;
    };
    // The limits are 4096 and 65536 bytes for a file, each too small for the first picture of its
    // run. The second case still expects the level's complete line: a lost picture makes the run
    // fail at its end but does not stop the play.
    const Case cases[] = {
        {"a screen a run", {"--frames", "60"}, 4096, "screen-01.png", ""},
        {"the autoplay's milestones", {"--autoplay=1"}, 64 << 10, "menu.png", "level 1 complete\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempFolder dir("shots");
        const std::string folder = (dir / "shots").string();
        std::vector<std::string> args{"--headless", "--screenshots", folder};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runProgram(args, {{"TINYVET_VERBOSE", ""}}, c.limit);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        EXPECT_EQ(
            run.err.rfind(
                "tinyvet: screenshot \"" + folder + "/" + c.first + "\" could not be written", 0),
            0u)
            << run.err;
        EXPECT_TRUE(fs::is_empty(folder)) << "no half picture is left, and no later one";
        // The same arguments without the limit must succeed and write that very picture, which
        // shows that the limit alone caused the failure and that the expected name is right.
        const ProgramRun whole = runProgram(args, {{"TINYVET_VERBOSE", ""}});
        EXPECT_EQ(whole.status, 0) << whole.err;
        EXPECT_TRUE(fs::exists(folder + "/" + c.first));
    }
}

// ---- broken assets ----------------------------------------------------------------------------

// The lines of `err` that name `file`.
size_t linesNaming(const std::string& err, const std::string& file) {
    size_t n = 0;
    std::istringstream lines(err);
    // The comparison is made before the addition, so each line adds 1 or 0 however often it names
    // the file. A last line without a newline is counted too.
    for (std::string line; std::getline(lines, line);) n += line.find(file) != std::string::npos;
    return n;
}

TEST(Program, EachBrokenAssetIsOneLineOnStderrAndTheGamePlaysOn) {
    const test::TempFolder scratch("broken-assets");
    const fs::path assets = scratch / "assets";
    fs::copy(TINYVET_ASSET_DIR, assets, fs::copy_options::recursive);
    // Keeps the first bytes of an asset and drops the rest, as an interrupted copy would.
    const auto cut = [&](const std::string& name, size_t bytes) {
        const std::string whole = readFile(assets / name);
        writeFile(assets / name, whole.substr(0, bytes));
    };
    writeFile(assets / "more.png", "not a picture at all");  // a malformed header
    writeFile(assets / "Clean Stars.plist", "<plist><dict><key>maxParticles</key><integer>zz");
    cut("MainScreen_bg.png", 200);  // a good header, the pixels cut off
    {
        // Whole, but a run of its compressed pixels spoilt.
        std::string star = readFile(assets / "star.png");
        const size_t pixels = star.find("IDAT");
        // Without this check a failed search plus 20 would wrap round to 19, and the zeros would
        // land in the picture's header instead of its pixels.
        ASSERT_NE(pixels, std::string::npos);
        // In a PNG the chunk's data follows its four-letter name, so the zeros begin 16 bytes into
        // the compressed pixels. The file's length and its chunk sizes stay as they were, so the
        // damage shows only when the pixels are unpacked.
        star.replace(pixels + 20, 20, std::string(20, '\0'));
        writeFile(assets / "star.png", star);
    }
    cut("news_intro.mp3", 300);
    const std::map<std::string, std::string> env{{"TINYVET_ASSET_DIR", assets.string()},
                                                 {"TINYVET_VERBOSE", ""}};
    // Headless: nothing is drawn or heard, so only the headers and particle files are read.
    const ProgramRun headless = runProgram({"--headless", "--autoplay=1"}, env);
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(headless.out, "level 1 complete\n");
    EXPECT_EQ(linesNaming(headless.err,
                          "tinyvet: picture \"more.png\" could not be read: it is missing, or "
                          "not a PNG"),
              1u)
        << headless.err;
    EXPECT_EQ(linesNaming(headless.err,
                          "tinyvet: particle file \"Clean Stars.plist\" could not be read: "),
              1u)
        << headless.err;
    // Counts by the bare file name as well, so a second report in other words would be caught.
    EXPECT_EQ(linesNaming(headless.err, "Clean Stars.plist"), 1u) << "once, for many emitters";
    // In a window the pictures are decoded and the music is loaded.
    std::map<std::string, std::string> window = env;
    window["SDL_VIDEODRIVER"] = "dummy";
    window["SDL_AUDIODRIVER"] = "dummy";
    const ProgramRun shown = runProgram({"--frames", "30"}, window);
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The two pictures with a good header turn up in this run, where their pixels are needed. The
    // sound is reported here too, and more.png, already broken in its header, is again named once.
    for (const char* line : {"tinyvet: picture \"MainScreen_bg.png\" could not be read: ",
                             "tinyvet: music \"news_intro.mp3\" could not be read: ",
                             "tinyvet: picture \"more.png\" could not be read: ",
                             "tinyvet: picture \"star.png\" could not be read: "})
        EXPECT_EQ(linesNaming(shown.err, line), 1u) << line << "\n" << shown.err;
    EXPECT_EQ(linesNaming(shown.err, "MainScreen_bg.png"), 1u) << shown.err;
    // Only the game's own lines: not libpng's or libmpg123's before them.
    EXPECT_EQ(linesNaming(shown.err, "tinyvet: "), shown.errLines()) << shown.err;
}

TEST(Program, HeadlessFramesRunsExactlyThatManySteps) {
    struct Case {
        std::vector<std::string> args;
        const char* steps;
    };
    // No --frames at all and --frames 0 come to the same 600 steps, so 0 asks for the default and
    // not for an empty run.
    const Case cases[] = {{{"--frames", "1"}, "1"},
                          {{"--frames", "37"}, "37"},
                          {{}, "600"},  // the default of a headless run
                          {{"--frames", "0"}, "600"}};
    for (const Case& c : cases) {
        // The step count is part of the debug log, hence --verbose.
        std::vector<std::string> args{"--headless", "--verbose"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runProgram(args);
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(run.status, 0) << run.err;
        // The text on both sides of the number pins it down, so an expected 1 can't be satisfied
        // by 601 or 10. On failure the last 400 characters of the log are shown, and the size is
        // tested first so that a shorter log does not make the subtraction wrap.
        EXPECT_EQ(linesNaming(run.err, std::string("loop: ") + c.steps + " steps headless"), 1u)
            << run.err.substr(run.err.size() > 400 ? run.err.size() - 400 : 0);
    }
}

}  // namespace
