#include "engine/sdl/frame_clock.hpp"

namespace engine::sdl {

int FixedStepClock::advance(double seconds) {
    if (seconds > 0) carry_ += seconds;
    // A hair of tolerance so that 1/60 s of wall time is one step despite rounding.
    int steps = 0;
    while (carry_ + 1e-9 >= step_ && steps < maxSteps_) {
        carry_ -= step_;
        ++steps;
    }
    if (carry_ < 0) carry_ = 0;
    if (steps == maxSteps_ && carry_ >= step_) carry_ = 0;  // the stall is dropped
    return steps;
}

}  // namespace engine::sdl
