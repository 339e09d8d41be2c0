// The desktop program asked to stop by the system: SIGTERM or SIGINT, headless and in a window
// (SDL's dummy drivers, so no display and no sound card are needed; the window run opens the
// mixer on the dummy sound device). The program must leave through its ordinary way out and
// exit 0, which under the sanitizers also means no report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct StopCase {
    const char* name;
    bool headless;
    int signal;
    bool ignoredAtStart = false;  // as for a program a script starts with `&`
};

// Starts the program with a screenshot folder; the first screen's picture says it is running.
// A window run records its session into `record`.
pid_t start(const StopCase& c, const fs::path& shots, const fs::path& record) {
    std::vector<std::string> args = {TINYVET_PROGRAM, "--frames", "10000000", "--screenshots",
                                     shots.string()};
    if (c.headless) {
        args.push_back("--headless");
    } else {
        args.insert(args.end(), {"--record", record.string()});
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (c.ignoredAtStart) std::signal(c.signal, SIG_IGN);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

bool waitFor(const fs::path& file, pid_t pid) {
    for (int i = 0; i < 1200; ++i) {
        if (fs::exists(file)) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(ProgramExit, SigtermAndSigintEndTheProgramWithStatusZero) {
    const StopCase cases[] = {{"headless, SIGTERM", true, SIGTERM},
                              {"headless, SIGINT", true, SIGINT},
                              {"window, SIGTERM", false, SIGTERM},
                              {"window, SIGINT", false, SIGINT},
                              {"headless, SIGINT ignored at start", true, SIGINT, true},
                              {"window, SIGINT ignored at start", false, SIGINT, true},
                              {"window, SIGTERM ignored at start", false, SIGTERM, true}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempFolder scratch("exit");
        const fs::path shots = scratch / "shots", record = scratch / "play.rec";
        const pid_t pid = start(c, shots, record);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitFor(shots / "screen-01.png", pid)) << "the program never showed a screen";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few frames in
        kill(pid, c.signal);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 600 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ended != pid) {
            ADD_FAILURE() << "the signal did not end the program within half a minute";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        if (!c.headless) {
            std::ifstream in(record);
            std::string line, last;
            while (std::getline(in, line)) last = line;
            EXPECT_TRUE(last.size() > 4 && last.substr(last.size() - 4) == " end")
                << "the recording's last line: " << last;
        }
    }
}

}  // namespace
