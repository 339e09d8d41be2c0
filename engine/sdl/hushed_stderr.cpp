/*
 * Keeps a duplicate of the real stderr while descriptor 2 points at /dev/null, and puts it back on
 * destruction.
 */
#include "engine/sdl/hushed_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/log.hpp"

namespace engine::sdl {

HushedStderr::HushedStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) {
        engine::setLogHushedStderr(saved_);
        dup2(null, STDERR_FILENO);
    }
    if (null >= 0) close(null);
}

HushedStderr::~HushedStderr() {
    // Anything still buffered must go out before the restore, or it would surface on the real
    // stderr.
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    engine::setLogHushedStderr(-1);
    close(saved_);
}

}  // namespace engine::sdl
