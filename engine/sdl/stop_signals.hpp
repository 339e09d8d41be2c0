// StopSignals: SIGINT and SIGTERM end a frame loop after the step under way.
//
// While one lives, both signals set stopAsked, whatever their handling was before (SDL's own, or
// "ignored": a program started in the background by a shell script ignores SIGINT, and SDL then
// leaves it ignored); the loop checks the flag after each step, so the program leaves through its
// ordinary way out and tears everything down in order. The old handlers come back when it dies.
//
//   const engine::sdl::StopSignals signals;
//   while (!engine::sdl::stopAsked) runStep(hooks);
//
// It needs no SDL, so the headless loop runs without loading it. One at a time.
#pragma once

#include <csignal>

namespace engine::sdl {

extern volatile std::sig_atomic_t stopAsked;

class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    void (*oldInt_)(int) = SIG_DFL;
    void (*oldTerm_)(int) = SIG_DFL;
};

}  // namespace engine::sdl
