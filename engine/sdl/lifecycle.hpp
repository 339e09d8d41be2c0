// Lifecycle: window and app events become the application's background and foreground calls.
//
// The game is "in the background" while its window is minimised or hidden, or after the
// system's will-enter-background event; it comes back when the window is restored, shown or
// focused again (or the system's did-enter-foreground event). A desktop window that only loses
// focus stays in the foreground: it is still on show and still takes clicks. A web page asks for
// `UnfocusedIsBackground`, where losing focus goes to the background too. Each change calls the
// application object once (through engine::platformInput, so recordings keep them):
// onEnteredBackground() going away, onWillEnterForeground() coming back, never twice in a row.
// Going away, and losing focus, cancel any touch that is down (through the TouchInput given);
// while in the background the loop hands no input to the game (engine/sdl/main_loop.hpp).
//
//   engine::sdl::Lifecycle lifecycle(&input);
//   while (SDL_PollEvent(&e)) { lifecycle.handle(e); ... }
//   if (lifecycle.inBackground()) { /* draw nothing, wait for events */ }
//
// It borrows the TouchInput (may be null) and owns nothing.
#pragma once

#include <SDL.h>

namespace engine::sdl {

class TouchInput;

class Lifecycle {
  public:
    enum class Focus { UnfocusedIsForeground, UnfocusedIsBackground };
    explicit Lifecycle(TouchInput* input = nullptr, Focus focus = Focus::UnfocusedIsForeground)
        : input_(input), focus_(focus) {}

    // True if the event was a lifecycle event.
    bool handle(const SDL_Event& event);
    bool inBackground() const { return background_; }
    // How many times each call was made (for tests and the log).
    int backgroundCalls() const { return backgroundCalls_; }
    int foregroundCalls() const { return foregroundCalls_; }

  private:
    void update();

    TouchInput* input_;
    Focus focus_;
    bool minimised_ = false;
    bool unfocused_ = false;
    bool systemBackground_ = false;
    bool background_ = false;
    int backgroundCalls_ = 0;
    int foregroundCalls_ = 0;
};

}  // namespace engine::sdl
