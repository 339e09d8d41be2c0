// WebLoop: the game's frame loop in a web page, one call per browser frame.
//
// A page must never block, so the browser calls frame() before each repaint (about 60 times a
// second, through emscripten_set_main_loop). Each call hands every pending event to the
// lifecycle and the touch input (as the desktop loop does), turns the wall time since the previous
// call into fixed 1/60 s steps (FixedStepClock: at most five after a stall, the rest dropped),
// runs them with the hooks, then draws the frame and presents it. While the page is hidden or has
// lost focus nothing steps or draws and the time away is dropped. The first call only starts the
// clock and draws. frame() returns false once hooks.done() says so, the window was closed, or
// `maxSteps` steps have run (0: no limit); the caller then stops asking.
//
//   engine::sdl::WebLoop loop(*window, hooks);
//   emscripten_set_main_loop_arg([](void* l) { static_cast<WebLoop*>(l)->frame(now()); }, ...);
//
// Nothing here needs the browser: it runs on any SDL video driver (the tests use the dummy one).
// The loop borrows the window for its life and keeps its own copy of the hooks.
#pragma once

#include <cstdint>

#include "engine/sdl/frame_clock.hpp"
#include "engine/sdl/lifecycle.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/touch_input.hpp"

namespace engine::sdl {

class WebLoop {
  public:
    WebLoop(DesktopWindow& window, LoopHooks hooks, uint64_t maxSteps = 0);
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // One browser frame at wall time `nowSeconds` (any monotonic origin). False when over.
    bool frame(double nowSeconds);

    uint64_t steps() const { return steps_; }
    uint64_t framesDrawn() const { return drawn_; }
    bool over() const { return over_; }
    bool inBackground() const { return lifecycle_.inBackground(); }

  private:
    DesktopWindow& window_;
    LoopHooks hooks_;
    uint64_t maxSteps_;
    TouchInput input_;
    Lifecycle lifecycle_;
    FixedStepClock clock_;
    double last_ = 0;
    bool started_ = false;
    bool over_ = false;
    uint64_t steps_ = 0;
    uint64_t drawn_ = 0;
};

}  // namespace engine::sdl
