// The desktop frame loops: a window driven by wall time, or headless as fast as it goes.
//
// Windowed: each iteration polls every pending event (lifecycle first, then touches and keys,
// which go into the game at once; F11 toggles fullscreen), turns the wall time since the last
// iteration into fixed 1/60 s steps (FixedStepClock, at most five after a stall), runs them,
// then draws. A frame is drawn only after at least one step ran: when no step is due yet (vsync
// missing or not honoured) the loop sleeps until the next one is, waking early for events, so a
// window never draws more than 60 frames a second and an idle screen costs little. A drawn
// frame is presented when the next step falls due, just before that step runs, so frames reach
// the screen evenly one step apart even when some take longer to draw than others; the first
// step is due at once and the first frame is presented as soon as it is drawn (the next step is
// then due at once, so the second frame follows it a step later), as is the last.
// While it runs, the loop's thread asks Linux's scheduler for short slices, so a busy machine
// lets it in when it wakes for a step rather than after whatever runs has finished its own.
// While the game is in the background (window minimised or hidden) nothing steps or draws, no
// touch or key reaches the game, and the loop waits for events; the time spent away is dropped.
// Headless: one 1/60 s step per iteration, no drawing. Each step runs hooks.beforeStep(dt),
// director().step(dt), hooks.afterStep(); the loop ends when hooks.done() says so, the desktop host
// was asked to quit, the window is closed, or `maxFrames` steps have run (0: no limit). Both
// loops log their steps at the end (the windowed one its draws too). SIGINT and SIGTERM end either
// loop after the step under way: both loops catch them while they run, whatever their handling was
// before (SDL's, or ignored), so the program returns from main and tears down in order, a recording
// getting its end line.
//
// runHeadless() and runStep() need no SDL (headless_loop.cpp), so a headless program runs without
// loading it.
//
//   engine::sdl::LoopHooks hooks;
//   hooks.beforeStep = [&](double dt) { play.update(dt); };
//   hooks.done = [&] { return play.finished(); };
//   engine::sdl::runWindowed(*window, hooks);
//
// The loops borrow the window and hooks for their duration.
#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

namespace engine::sdl {

class DesktopWindow;
class Lifecycle;
class TouchInput;

struct LoopHooks {
    std::function<void(double dt)> beforeStep;
    std::function<void()> afterStep;
    // After drawing, before the frame is presented (screen read-backs go here).
    std::function<void()> afterDraw;
    // After a frame reached the window.
    std::function<void()> afterPresent;
    std::function<bool()> done;
    // Sees every window event first; true keeps it from the loop and the game (the child lock).
    std::function<bool(const SDL_Event&)> filterEvent;
};

constexpr double kStepSeconds = 1.0 / 60.0;

// Returns the number of steps run.
uint64_t runWindowed(DesktopWindow& window, const LoopHooks& hooks, uint64_t maxFrames = 0);
uint64_t runHeadless(const LoopHooks& hooks, uint64_t maxFrames = 0);

// The pieces both loops and the web page's loop are made of.
// One fixed step with its hooks; true when hooks.done() says the run is over.
bool runStep(const LoopHooks& hooks);
// Hands every pending SDL event to the lifecycle, else to the input (keeping its window size up
// to date) unless the game is in the background, each after the hooks' event filter when there
// is one; true if the window was closed.
bool pumpEvents(DesktopWindow& window, TouchInput& input, Lifecycle& lifecycle,
                const LoopHooks* hooks = nullptr);

}  // namespace engine::sdl
