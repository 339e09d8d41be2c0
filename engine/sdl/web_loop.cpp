/*
 * Drives the game one browser call at a time: events go through lifecycle_ and input_, clock_
 * turns elapsed time into whole steps, and over_, once set, ends every later call at its first
 * line.
 */
#include "engine/sdl/web_loop.hpp"

#include <utility>

#include "engine/director.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/view.hpp"

namespace engine::sdl {

WebLoop::WebLoop(DesktopWindow& window, LoopHooks hooks, uint64_t maxSteps)
    : window_(window),
      hooks_(std::move(hooks)),
      maxSteps_(maxSteps),
      input_(window.windowSize(),
             director().view() ? director().view()->frameSize() : window.windowSize()),
      lifecycle_(&input_, Lifecycle::Focus::UnfocusedIsBackground),
      clock_(kStepSeconds) {}

bool WebLoop::frame(double nowSeconds) {
    if (over_) return false;
    const double elapsed = started_ ? nowSeconds - last_ : 0;
    started_ = true;
    last_ = nowSeconds;
    if (pumpEvents(window_, input_, lifecycle_)) over_ = true;
    if (over_) return false;
    if (lifecycle_.inBackground() || !director().isAnimating()) {
        clock_.reset();
        return true;
    }
    // With maxSteps 3 and five steps due, the third sets over_ and the other two are not run; that
    // last frame is still drawn before false is returned.
    for (int n = clock_.advance(elapsed); n > 0 && !over_; --n) {
        ++steps_;
        over_ = runStep(hooks_) || (maxSteps_ != 0 && steps_ >= maxSteps_);
    }
    window_.draw();
    if (hooks_.afterDraw) hooks_.afterDraw();
    window_.present();
    ++drawn_;
    return !over_;
}

}  // namespace engine::sdl
