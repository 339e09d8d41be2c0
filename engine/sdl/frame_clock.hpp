// FixedStepClock: turns wall time into whole 1/60 s steps for the director.
//
// The desktop loop adds the wall time of each iteration; the clock says how many fixed steps to
// run now and keeps the remainder for the next iteration, so the game always sees the same dt
// and a run with the same input repeats exactly. After a stall (a debugger break, a dragged
// window) at most `maxSteps` are handed out and the rest of the stall is dropped, so the game
// slows down instead of racing. reset() forgets what has piled up (after the background).
//
//   engine::sdl::FixedStepClock clock;
//   for (int n = clock.advance(wallSeconds); n > 0; --n) engine::director().step(clock.step());
#pragma once

namespace engine::sdl {

class FixedStepClock {
  public:
    explicit FixedStepClock(double step = 1.0 / 60.0, int maxSteps = 5)
        : step_(step), maxSteps_(maxSteps) {}

    // Adds elapsed wall time; returns the number of steps to run now.
    int advance(double seconds);
    void reset() { carry_ = 0; }
    double step() const { return step_; }
    double carried() const { return carry_; }

  private:
    double step_;
    int maxSteps_;
    double carry_ = 0;
};

}  // namespace engine::sdl
