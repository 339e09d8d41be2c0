// ChildLock: the desktop window locked so a child can be left to play alone (tinyvet --kiosk).
//
// The window goes fullscreen and stays so: F11 no longer switches it back, closing it (the
// window's close button, Alt+F4 from the window manager) does nothing, and when the window
// manager takes fullscreen away (Alt+F11 on some desktops) the lock takes it back at once. The
// desktop host is to be installed with installDesktopHost(DesktopHostBack::Stays), so the back key
// on the main menu no longer quits either. Everything else reaches the game as before, the back key
// in a level included (Escape still leads from a level to the level select). A parent quits by
// holding Escape for kHoldSeconds of play: while it is held a ring fills over the frame (drawn
// after the scene, before the frame is shown); letting go, or the window losing focus, empties it.
// A quit the system asks for (SIGTERM, SIGINT, the session ending) still ends the game.
//
//   engine::sdl::installDesktopHost(engine::sdl::DesktopHostBack::Stays);
//   engine::sdl::ChildLock lock(*window);
//   lock.attach(hooks);  // chains onto the hooks already set
//   engine::sdl::runWindowed(*window, hooks);
//
// The lock borrows the window, which must outlive it and the loop; attach() makes the hooks
// refer to the lock, so it must outlive them too.
#pragma once

#include <SDL.h>

#include <array>

namespace engine::sdl {

class DesktopWindow;
struct LoopHooks;

class ChildLock {
  public:
    static constexpr double kHoldSeconds = 3.0;

    explicit ChildLock(DesktopWindow& window);
    ChildLock(const ChildLock&) = delete;
    ChildLock& operator=(const ChildLock&) = delete;

    // The loop's event filter, the step timer, the end test and the ring's drawing.
    void attach(LoopHooks& hooks);

    // True when the lock takes the event, which then goes no further.
    bool filter(const SDL_Event& event);
    // Game time passing while the window is in front.
    void advance(double seconds);
    // How far the hold has come, 0 (not held) to 1 (the game quits).
    double progress() const;
    bool quitAsked() const { return quitAsked_; }
    // The ring over the frame, while Escape is held.
    void drawRing();

  private:
    static constexpr int kSegments = 64;

    // Back to fullscreen when a window event shows the window left it.
    void holdFullscreen(const SDL_Event& event);

    DesktopWindow& window_;
    bool holding_ = false;
    double held_ = 0;
    bool quitAsked_ = false;
    // The ring's triangles, filled in place each frame.
    std::array<SDL_Vertex, 2 * (kSegments + 1)> vertices_{};
    std::array<int, 6 * kSegments> indices_{};
};

}  // namespace engine::sdl
