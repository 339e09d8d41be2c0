// The desktop program run as a parent or a script runs it: stdout carries only its results,
// the debug log comes only when asked for, and a missing display or asset folder is one clear
// line and a failing exit code instead of a game run blind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out, err;
    size_t errLines() const {
        size_t n = 0;
        for (char c : err) n += c == '\n';
        return n;
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with `args`; `env` overrides the environment (an empty value removes one).
ProgramRun runProgram(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
    const test::TempFolder dir("program");
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();

    std::vector<std::string> argStore{TINYVET_PROGRAM};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// No display of any kind and no driver asked for by name.
const std::map<std::string, std::string> kNoDisplay{
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"TINYVET_VERBOSE", ""}};

TEST(Program, HeadlessAutoplayPrintsOnlyTheCompleteLines) {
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
    for (const Case& c : {Case{{"--headless", "--autoplay=1", "--verbose"}, ""},
                          Case{{"--headless", "--autoplay=1"}, "1"}}) {
        const ProgramRun run = runProgram(c.args, {{"TINYVET_VERBOSE", c.verboseSwitch}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "level 1 complete\n");
        EXPECT_NE(run.err.find("x==>"), std::string::npos);
        EXPECT_NE(run.err.find("Next : 2"), std::string::npos);
    }
}

TEST(Program, WithoutADisplayItNamesHeadlessAndFails) {
    const ProgramRun run = runProgram({}, kNoDisplay);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;

    // The same machine plays headless.
    const ProgramRun headless = runProgram({"--headless", "--frames", "3"}, kNoDisplay);
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(headless.err, "");
}

TEST(Program, AMissingOrEmptyAssetFolderIsNamedAndFails) {
    const test::TempFolder scratch("empty-assets");
    const fs::path empty = scratch.path();
    for (const fs::path& folder : {empty / "not-there", empty}) {
        SCOPED_TRACE(folder.string());
        const ProgramRun run =
            runProgram({"--headless", "--autoplay=1"}, {{"TINYVET_ASSET_DIR", folder.string()}});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.errLines(), 1u) << run.err;
        EXPECT_NE(run.err.find("\"" + folder.string() + "\""), std::string::npos) << run.err;
    }
}

TEST(Program, OneMissingPictureIsOneLineAndTheGamePlaysOn) {
    const test::TempFolder scratch("partial-assets");
    const fs::path copy = scratch / "assets";
    fs::copy(TINYVET_ASSET_DIR, copy, fs::copy_options::recursive);
    fs::remove(copy / "more.png");
    const ProgramRun run = runProgram({"--headless", "--autoplay=1", "--verbose"},
                                      {{"TINYVET_ASSET_DIR", copy.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "level 1 complete\n");
    size_t lines = 0;
    for (size_t at = run.err.find("more.png"); at != std::string::npos;
         at = run.err.find("more.png", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << run.err;
}

TEST(Program, ABadOptionIsOneLineAndExitCodeTwo) {
    const ProgramRun run = runProgram({"--headless", "--frames", " -1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errLines(), 1u) << run.err;
    EXPECT_NE(run.err.find("--frames"), std::string::npos) << run.err;

    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

}  // namespace
