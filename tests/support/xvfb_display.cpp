#include "support/xvfb_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <vector>

extern char** environ;

namespace test {
namespace {

// Xvfb on a loaded machine can take a while to come up; it says so when it is ready.
constexpr auto kReadyWithin = std::chrono::seconds(30);

}  // namespace

XvfbDisplay::XvfbDisplay(ScreenSize screen) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        why_ = "no pipe for Xvfb to name its display on";
        return;
    }
    // The writing end stays open in Xvfb (and only there).
    const int writeEnd = fcntl(ready[1], F_DUPFD, 3);
    close(ready[1]);
    const std::string fd = std::to_string(writeEnd);
    const std::string size =
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     size,   "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    if (spawned != 0) {
        pid_ = -1;
        close(ready[0]);
        why_ = "Xvfb is not installed (Debian package xvfb)";
        return;
    }
    // Xvfb writes the display's number and a newline once it takes clients; an end of the pipe
    // without one means it has exited.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kReadyWithin;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{ready[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
            why_ = "Xvfb gave no display within 30 s";
            break;
        }
        char c;
        if (read(ready[0], &c, 1) != 1) {
            why_ = "Xvfb exited before it gave a display";
            break;
        }
        number += c;
    }
    close(ready[0]);
    if (!why_.empty()) return;
    number.pop_back();
    if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) {
        why_ = "Xvfb named no display (\"" + number + "\")";
        return;
    }
    name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

}  // namespace test
