#include "engine/sdl/main_loop.hpp"

#include <SDL.h>

#include "engine/director.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/frame_clock.hpp"
#include "engine/sdl/lifecycle.hpp"
#include "engine/sdl/touch_input.hpp"
#include "engine/view.hpp"

namespace engine::sdl {

bool runStep(const LoopHooks& hooks) {
    if (hooks.beforeStep) hooks.beforeStep(kStepSeconds);
    director().step(kStepSeconds);
    if (hooks.afterStep) hooks.afterStep();
    return hooks.done && hooks.done();
}

bool pumpEvents(DesktopWindow& window, TouchInput& input, Lifecycle& lifecycle) {
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            input.setWindowSize(window.windowSize());
        if (!lifecycle.handle(e)) input.handle(e);
    }
    return quit;
}

uint64_t runHeadless(const LoopHooks& hooks, uint64_t maxFrames) {
    uint64_t frames = 0;
    while (maxFrames == 0 || frames < maxFrames) {
        ++frames;
        if (runStep(hooks)) break;
    }
    return frames;
}

uint64_t runWindowed(DesktopWindow& window, const LoopHooks& hooks, uint64_t maxFrames) {
    const GLView* view = director().view();
    TouchInput input(window.windowSize(), view ? view->frameSize() : window.windowSize());
    Lifecycle lifecycle(&input);
    FixedStepClock clock(kStepSeconds);
    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    uint64_t frames = 0;
    bool quit = false;
    while (!quit) {
        if (lifecycle.inBackground()) SDL_WaitEventTimeout(nullptr, 100);
        quit = pumpEvents(window, input, lifecycle);
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = double(now - last) / ticksPerSecond;
        last = now;
        if (quit) break;
        if (lifecycle.inBackground() || !director().isAnimating()) {
            clock.reset();
            continue;
        }
        for (int n = clock.advance(elapsed); n > 0 && !quit; --n) {
            ++frames;
            quit = runStep(hooks) || (maxFrames != 0 && frames >= maxFrames);
        }
        window.draw();
        if (hooks.afterDraw) hooks.afterDraw();
        window.present();
        if (!window.hasVsync()) SDL_Delay(1);
    }
    return frames;
}

}  // namespace engine::sdl
