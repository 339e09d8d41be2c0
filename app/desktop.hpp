// Desktop: the part of the program that needs SDL, in a module loaded only by a run that needs it.
//
// The window, the sound device, the screenshots, the window's frame loop and the child lock all
// need SDL, SDL_image and SDL_mixer, and loading those (and the fifty-odd libraries they bring:
// display, sound and decoder libraries) costs more than a whole headless game. So they live in a
// module of their own, tinyvet_desktop.so, which the program loads with dlopen for a windowed run
// or one with screenshots; a headless run without screenshots never loads it, nor SDL.
//
//   std::unique_ptr<app::Desktop> desktop = app::loadDesktop();  // null: one line printed
//   if (!desktop || !desktop->startVideo(headless, verbose)) return 1;
//   ... launch the game, desktop->startSound(verbose), desktop->openWindow(title, icon) ...
//   desktop->runWindowed(hooks, frames);
//   engine::director().reset();
//   desktop.reset();  // the window, the sound device, then SDL itself
//
// The module is looked for beside the program (a build folder), then in ../lib/games/tinyvet (a
// game installed by the system: the program in /usr/games, its private libraries in
// /usr/lib/games/tinyvet), then in ../lib/tinyvet (an install under another prefix). It holds no
// engine of its own: the program exports the engine's symbols and the module uses those, so both
// share one director, scheduler, picture table, audio and log. It stays loaded until the program
// ends. This header needs no SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sdl/main_loop.hpp"

namespace app {

// Pictures of the game written as DIR/<name>.png: drawn offscreen, or read back from the window.
// The first picture that cannot be written (a full disk) is one line on stderr and a failure,
// and no more are taken after it.
class Screenshots {
  public:
    virtual ~Screenshots() = default;
    virtual void request(const std::string& name) = 0;
    // Windowed: called between draw and present, writes what was requested.
    virtual void flush() = 0;
    // Without autoplay: one picture per screen, once its fade is over.
    virtual void onStep() = 0;
    virtual int failures() const = 0;
};

class Desktop {
  public:
    // Closes the child lock, the window and the sound device, then SDL. The director's scenes
    // (their textures) must be gone first.
    virtual ~Desktop() = default;

    // SDL with a video driver (the dummy one when headless); false (one line printed) when there
    // is no display to open a window on, or SDL does not start.
    virtual bool startVideo(bool headless, bool verbose) = 0;
    // The sound device, opened on its own thread so the first frame never waits for it.
    virtual void startSound(bool verbose) = 0;
    // The window on the director's view; false (one line printed) if it cannot be made.
    virtual bool openWindow(const std::string& title, const std::string& iconPath) = 0;
    // Screenshots into an existing folder: offscreen (headless, or a recording, whose replay
    // draws its pictures at the very frame), else read back from the window.
    virtual std::unique_ptr<Screenshots> screenshots(const std::string& folder, bool offscreen) = 0;
    // The child lock on the window, its hooks added to the loop's.
    virtual void lockForChild(engine::sdl::LoopHooks& hooks) = 0;
    // The window's frame loop (engine/sdl/main_loop.hpp); the number of steps run.
    virtual uint64_t runWindowed(const engine::sdl::LoopHooks& hooks, uint64_t maxFrames) = 0;
};

// The file name of the module, and where it is looked for.
constexpr const char* kDesktopModule = "tinyvet_desktop.so";

// Loads the module; null, with one line on stderr naming what is missing, if it cannot.
std::unique_ptr<Desktop> loadDesktop();

}  // namespace app

// The module's one entry point: a new Desktop, owned by the caller.
extern "C" app::Desktop* tinyvet_make_desktop();
