// HushedStderr: sends stderr to /dev/null while it lives.
//
// System libraries under SDL (the sound drivers, the display probes, libpng and libmpg123 on a
// broken file) write their own lines to stderr; the program says the same in one line of its
// own, so it hushes theirs around the calls that may print them, unless it runs verbose.
//
//   {
//       engine::sdl::HushedStderr hushed;
//       SDL_InitSubSystem(SDL_INIT_AUDIO);
//   }
//   {
//       engine::sdl::LibraryLinesHushed quiet;  // nothing under --verbose
//       IMG_Load(path);
//   }
//
// It swaps the process's file descriptor 2, so anything else written to stderr meanwhile (from
// any thread) is hidden too, except the engine's log and notice lines, which it keeps sending to
// the real stderr: a line a person must see goes through engine::notice(). Any number may live
// at once, on any threads; stderr comes back when the last one ends.
#pragma once

#include <optional>

namespace engine::sdl {

class HushedStderr {
  public:
    HushedStderr();
    ~HushedStderr();
    HushedStderr(const HushedStderr&) = delete;
    HushedStderr& operator=(const HushedStderr&) = delete;
};

// Whether LibraryLinesHushed hushes (on unless the program runs verbose, where the libraries'
// own words help).
void hushLibraryLines(bool on);
bool libraryLinesAreHushed();

// A HushedStderr only while library lines are to be hushed.
class LibraryLinesHushed {
  public:
    LibraryLinesHushed();
    LibraryLinesHushed(const LibraryLinesHushed&) = delete;
    LibraryLinesHushed& operator=(const LibraryLinesHushed&) = delete;

  private:
    std::optional<HushedStderr> hushed_;
};

}  // namespace engine::sdl
