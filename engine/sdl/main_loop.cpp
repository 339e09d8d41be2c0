#include "engine/sdl/main_loop.hpp"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <thread>
#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/sdl/desktop_host.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/frame_clock.hpp"
#include "engine/sdl/lifecycle.hpp"
#include "engine/sdl/stop_signals.hpp"
#include "engine/sdl/touch_input.hpp"
#include "engine/view.hpp"

namespace engine::sdl {

// Sleeps until `due` on the steady clock, by an absolute deadline where the system has one.
void sleepUntil(std::chrono::steady_clock::time_point due) {
#if defined(__linux__)
    const auto since = due.time_since_epoch();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec at{};
    at.tv_sec = time_t(whole.count());
    at.tv_nsec = long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole).count());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(due);
#endif
}

namespace {

// The loop sleeps most of each step, and has to be on time when it wakes. On a busy machine
// Linux's scheduler lets the thread that is running finish its slice (a few milliseconds) before
// a woken one, unless the woken one asks for shorter slices than that (Linux 6.12 on; older
// kernels take the request and change nothing). A short slice costs nothing in CPU: it only
// orders who runs first. It holds for the calling thread while the loop runs.
#if defined(__linux__) && defined(SYS_sched_setattr) && defined(SYS_sched_getattr)
class ShortSlices {
  public:
    ShortSlices() {
        if (syscall(SYS_sched_getattr, 0, &before_, sizeof before_, 0) != 0) return;
        Attr shorter = before_;
        shorter.size = sizeof shorter;
        shorter.runtime = kSliceNanoseconds;
        set_ = syscall(SYS_sched_setattr, 0, &shorter, 0) == 0;
        if (!set_) log("loop: the scheduler did not take a short slice (%s)", std::strerror(errno));
    }
    ~ShortSlices() {
        if (set_) syscall(SYS_sched_setattr, 0, &before_, 0);
    }
    ShortSlices(const ShortSlices&) = delete;
    ShortSlices& operator=(const ShortSlices&) = delete;

  private:
    static constexpr uint64_t kSliceNanoseconds = 500'000;
    // Linux's struct sched_attr, which the C library does not declare everywhere.
    struct Attr {
        uint32_t size = sizeof(Attr);
        uint32_t policy = 0;
        uint64_t flags = 0;
        int32_t nice = 0;
        uint32_t priority = 0;
        uint64_t runtime = 0, deadline = 0, period = 0;
        uint32_t utilMin = 0, utilMax = 0;
    };
    Attr before_;
    bool set_ = false;
};
#else
// Elsewhere (the browser, other systems) the scheduler is left as it is.
struct ShortSlices {
    ShortSlices() {}
};
#endif

}  // namespace

bool isFullscreenKey(const SDL_Event& e) {
    return (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_F11;
}

// Sleeps until the clock's next step is due, or less if an event comes first. Waiting for events
// wakes up whole milliseconds at a time, and later still on a busy machine, so that wait ends a
// little before the step is due and the rest is slept to the due time itself (an absolute
// deadline, which does not drift when the thread gets the processor late); the step then falls
// due on waking and the frame drawn before it is presented on time.
void waitForNextStep(const FixedStepClock& clock) {
    const double seconds = clock.step() - clock.carried();
    if (seconds <= 0) return;
    const auto due = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    constexpr double kSleptToTheDue = 0.002;
    if (const int ms = int((seconds - kSleptToTheDue) * 1000.0); ms > 0) {
        if (SDL_WaitEventTimeout(nullptr, ms) == 1) return;  // an event: it is handled first
    }
    sleepUntil(due);
}

bool pumpEvents(DesktopWindow& window, TouchInput& input, Lifecycle& lifecycle,
                const LoopHooks* hooks) {
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (hooks && hooks->filterEvent && hooks->filterEvent(e)) continue;
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            input.setWindowSize(window.windowSize());
        if (isFullscreenKey(e)) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat) window.toggleFullscreen();
            continue;
        }
        // The game in the background is stopped: a click or key then would reach it frozen.
        if (!lifecycle.handle(e) && !lifecycle.inBackground()) input.handle(e);
    }
    return quit;
}

uint64_t runWindowed(DesktopWindow& window, const LoopHooks& hooks, uint64_t maxFrames) {
    const StopSignals signals;
    const ShortSlices onTime;
    const GLView* view = director().view();
    TouchInput input(window.windowSize(), view ? view->frameSize() : window.windowSize());
    Lifecycle lifecycle(&input);
    FixedStepClock clock(kStepSeconds);
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    // Counted from one step ago, so the first step is due at once and the first frame waits for
    // nothing.
    Uint64 last = start - Uint64(kStepSeconds * ticksPerSecond);
    uint64_t frames = 0, draws = 0;
    // A frame drawn and not yet shown. Each frame is shown when the next step falls due, so
    // frames reach the screen one step apart however long each took to draw (a screen arriving
    // costs more than one standing still); with vsync honoured the present then waits for the
    // display as well, which keeps the same spacing. The very first frame is shown at once.
    bool held = false;
    bool quit = false;
    const auto show = [&] {
        window.present();
        ++draws;
        held = false;
        if (hooks.afterPresent) hooks.afterPresent();
    };
    while (!quit) {
        quit = pumpEvents(window, input, lifecycle, &hooks) || stopAsked;
        if (quit) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = double(now - last) / ticksPerSecond;
        last = now;
        if (lifecycle.inBackground() || !director().isAnimating()) {
            // Nothing steps or draws; the time away is dropped, and so is a frame not yet shown.
            held = false;
            clock.reset();
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const int steps = clock.advance(elapsed);
        if (steps == 0) {
            // The picture would be the same as the last one: wait for the next step instead.
            waitForNextStep(clock);
            continue;
        }
        if (held) show();
        for (int n = steps; n > 0 && !quit; --n) {
            ++frames;
            quit = runStep(hooks) || (maxFrames != 0 && frames >= maxFrames) || stopAsked;
        }
        window.draw();
        if (hooks.afterDraw) hooks.afterDraw();
        held = true;
        if (quit) {
            show();
        } else if (draws == 0) {
            show();
            // The next step is due at once, so its frame follows the first a step after it, as
            // every later one does (counting from before the first frame was drawn, the second
            // would wait for the step after, up to two steps on).
            clock.reset();
            last = SDL_GetPerformanceCounter() - Uint64(kStepSeconds * ticksPerSecond);
        }
    }
    const double seconds = double(SDL_GetPerformanceCounter() - start) / ticksPerSecond;
    log("loop: %llu steps, %llu frames drawn in %.2f s (%.1f drawn a second)",
        (unsigned long long)frames, (unsigned long long)draws, seconds,
        seconds > 0 ? double(draws) / seconds : 0.0);
    return frames;
}

}  // namespace engine::sdl
