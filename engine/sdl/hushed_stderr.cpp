#include "engine/sdl/hushed_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

// One hush for the whole process, however many threads ask for it: the first one in swaps
// stderr out, the last one out puts it back.
struct Hush {
    std::mutex mutex;
    int holders = 0;
    int saved = -1;
};

Hush& hush() {
    static Hush h;
    return h;
}

std::atomic<bool> libraryLinesHushed{true};

}  // namespace

void hushLibraryLines(bool on) {
    libraryLinesHushed = on;
}

bool libraryLinesAreHushed() {
    return libraryLinesHushed;
}

HushedStderr::HushedStderr() {
    Hush& h = hush();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.holders++ > 0) return;
    std::fflush(stderr);
    h.saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (h.saved >= 0 && null >= 0) {
        engine::setLogHushedStderr(h.saved);
        dup2(null, STDERR_FILENO);
    } else if (h.saved >= 0) {
        close(h.saved);
        h.saved = -1;
    }
    if (null >= 0) close(null);
}

HushedStderr::~HushedStderr() {
    Hush& h = hush();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (--h.holders > 0) return;
    std::fflush(stderr);
    if (h.saved < 0) return;
    dup2(h.saved, STDERR_FILENO);
    engine::setLogHushedStderr(-1);
    close(h.saved);
    h.saved = -1;
}

LibraryLinesHushed::LibraryLinesHushed() {
    if (libraryLinesAreHushed()) hushed_.emplace();
}

}  // namespace engine::sdl
