// The desktop program and its desktop module: a headless run without screenshots loads no SDL
// library at all, a window or screenshots load the module from where the program stands (a build
// folder, /usr/games beside /usr/lib/games/tinyvet, or another prefix's bin beside lib/tinyvet),
// and a module that is missing or broken is one line and a failing exit, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

using test::ProgramRun;
using test::readFile;
using test::runProgram;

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
