// The loop pieces that need no SDL: one fixed step, the headless loop and the stop signals. The
// program runs a headless game with these alone; the window's loop (main_loop.cpp) uses them too.
#include <csignal>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/sdl/desktop_host.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/stop_signals.hpp"

namespace engine::sdl {

volatile std::sig_atomic_t stopAsked = 0;

extern "C" void askToStop(int) {
    stopAsked = 1;
}

StopSignals::StopSignals() {
    stopAsked = 0;
    oldInt_ = std::signal(SIGINT, askToStop);
    oldTerm_ = std::signal(SIGTERM, askToStop);
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, oldInt_);
    std::signal(SIGTERM, oldTerm_);
}

bool runStep(const LoopHooks& hooks) {
    if (hooks.beforeStep) hooks.beforeStep(kStepSeconds);
    director().step(kStepSeconds);
    if (hooks.afterStep) hooks.afterStep();
    return (hooks.done && hooks.done()) || quitRequested();
}

uint64_t runHeadless(const LoopHooks& hooks, uint64_t maxFrames) {
    const StopSignals signals;
    uint64_t frames = 0;
    while ((maxFrames == 0 || frames < maxFrames) && !stopAsked) {
        ++frames;
        if (runStep(hooks)) break;
    }
    log("loop: %llu steps headless", (unsigned long long)frames);
    return frames;
}

}  // namespace engine::sdl
