// HushedStderr: sends stderr to /dev/null while it lives.
//
// System libraries under SDL (the sound drivers, the display probes) write their own lines to
// stderr when no device answers; the program says the same in one line of its own, so it hushes
// theirs around the calls that probe, unless it runs verbose.
//
//   {
//       engine::sdl::HushedStderr hushed;
//       SDL_InitSubSystem(SDL_INIT_AUDIO);
//   }
//
// It swaps the process's file descriptor 2, so anything else written to stderr meanwhile (from
// any thread) is hidden too, except the engine's log and notice lines, which it keeps sending to
// the real stderr. One at a time.
#pragma once

namespace engine::sdl {

class HushedStderr {
  public:
    HushedStderr();
    ~HushedStderr();
    HushedStderr(const HushedStderr&) = delete;
    HushedStderr& operator=(const HushedStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace engine::sdl
