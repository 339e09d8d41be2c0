// The desktop program and its desktop module: a headless run without screenshots loads no SDL
// library at all, a window or screenshots load the module from where the program stands (a build
// folder, /usr/games beside /usr/lib/games/tinyvet, or another prefix's bin beside lib/tinyvet),
// and a module that is missing or broken is one line and a failing exit, never a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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
    bool loaded(const std::string& library) const {
        return err.find("file=" + library) != std::string::npos ||
               err.find("/" + library) != std::string::npos;
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` with `args`; `env` adds to the environment or, with an empty value, removes.
ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
    const test::TempFolder dir("module-run");
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
    std::vector<std::string> argStore{program.string()};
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
    ProgramRun run;
    pid_t pid = 0;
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

// A window that needs no display and no sound card, and the game's quiet log. Every symbol is
// bound as the module loads (the program binds them when first called), so one that the
// program does not lend the module fails its load here instead of a call in the middle of a game.
const std::map<std::string, std::string> kDummyDrivers{{"SDL_VIDEODRIVER", "dummy"},
                                                       {"SDL_AUDIODRIVER", "dummy"},
                                                       {"TINYVET_VERBOSE", ""},
                                                       {"LD_BIND_NOW", "1"}};

std::map<std::string, std::string> withLoaderLog(std::map<std::string, std::string> env) {
    env["LD_DEBUG"] = "files";
    return env;
}

TEST(DesktopModule, OnlyARunThatDrawsLoadsTheModuleAndSdl) {
    const test::TempFolder shots("module-shots");
    struct Case {
        std::vector<std::string> args;
        bool draws;
    };
    for (const Case& c : {
             Case{{"--headless", "--frames", "1"}, false},
             Case{{"--headless", "--autoplay=1"}, false},
             Case{{"--headless", "--frames", "1", "--screenshots", shots.string()}, true},
             Case{{"--frames", "2"}, true},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramRun run = runProgram(TINYVET_PROGRAM, c.args, withLoaderLog(kDummyDrivers));
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.loaded("libstdc++.so")) << "the loader's log is missing:\n" << run.err;
        EXPECT_EQ(run.loaded("tinyvet_desktop.so"), c.draws);
        EXPECT_EQ(run.loaded("libSDL2-2.0.so"), c.draws);
        EXPECT_EQ(run.loaded("libSDL2_image-2.0.so"), c.draws);
        EXPECT_EQ(run.loaded("libSDL2_mixer-2.0.so"), c.draws);
    }
    EXPECT_TRUE(fs::exists(shots / "screen-01.png"));
}

// The program copied into a scratch tree, with the module where `moduleAt` says.
struct Layout {
    const char* program;   // relative to the tree
    const char* moduleAt;  // relative to the tree
};

TEST(DesktopModule, IsFoundBesideTheProgramOrInItsLibraryFolder) {
    for (const Layout& l : {Layout{"tinyvet", "tinyvet_desktop.so"},
                            Layout{"games/tinyvet", "lib/games/tinyvet/tinyvet_desktop.so"},
                            Layout{"bin/tinyvet", "lib/tinyvet/tinyvet_desktop.so"}}) {
        SCOPED_TRACE(l.moduleAt);
        const test::TempFolder tree("module-tree");
        fs::create_directories((tree / l.program).parent_path());
        fs::create_directories((tree / l.moduleAt).parent_path());
        fs::copy_file(TINYVET_PROGRAM, tree / l.program);
        fs::copy_file(TINYVET_DESKTOP_MODULE, tree / l.moduleAt);
        // A screenshot takes the module, and no sound device, whose start is not at issue here.
        const ProgramRun run = runProgram(
            tree / l.program, {"--headless", "--frames", "1", "--screenshots", tree / "shots"},
            kDummyDrivers);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::exists(tree / "shots" / "screen-01.png"));
    }
}

TEST(DesktopModule, AMissingOrBrokenModuleIsOneLineAndHeadlessStillPlays) {
    struct Case {
        const char* moduleContent;  // null: no module at all
        const char* said;
    };
    for (const Case& c :
         {Case{nullptr, "tinyvet_desktop.so"}, Case{"not a library\n", "could not be loaded"}}) {
        SCOPED_TRACE(c.said);
        const test::TempFolder tree("module-missing");
        fs::copy_file(TINYVET_PROGRAM, tree / "tinyvet");
        if (c.moduleContent) std::ofstream(tree / "tinyvet_desktop.so") << c.moduleContent;
        const test::TempFolder shots("module-missing-shots");
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--frames", "2"},
              std::vector<std::string>{"--headless", "--frames", "1", "--screenshots",
                                       shots.string()}}) {
            const ProgramRun run = runProgram(tree / "tinyvet", args, kDummyDrivers);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.errLines(), 1u) << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        }
        const ProgramRun headless =
            runProgram(tree / "tinyvet", {"--headless", "--autoplay=1"}, kDummyDrivers);
        EXPECT_EQ(headless.status, 0) << headless.err;
        EXPECT_EQ(headless.out, "level 1 complete\n");
        EXPECT_EQ(headless.err, "");
    }
}

}  // namespace
