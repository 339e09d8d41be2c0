// TouchInput: turns SDL mouse, finger and key events into the game's touches and key releases.
//
// The left mouse button and every finger become one touch stream for the director
// (touchBeganAtView / Moved / Ended / Cancelled, in view pixels of the device frame, by way of
// engine::platformInput, where a recording or a replay can see them): the mouse is
// touch 0, fingers get small ids of their own, so a second finger down at the same time reaches
// the dispatcher as a second touch, which it logs once and ignores. Motion reaches the game only
// while the button or finger is down (no hover). Losing window focus with a touch down sends a
// cancel for it. Mouse events SDL makes up from fingers are dropped, so one finger is one touch.
// Key releases go to engine::events() (through platformInput too): Escape, Backspace and the
// Android back key give engine::kKeyBack (6); every other key gives 1000 + its scancode.
//
// Window coordinates are mapped to frame pixels with the same letterbox the renderer uses, both
// from the window's own size, so HiDPI drawables never mix in. The owner tells it the window size.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "engine/geometry.hpp"

namespace engine::sdl {

// The engine's key code for an SDL key.
int keyCodeFor(SDL_Keycode key, SDL_Scancode scancode);

class TouchInput {
  public:
    // `windowSize` in window coordinates (SDL_GetWindowSize), `frameSize` in device pixels.
    TouchInput(Size windowSize, Size frameSize);

    void setWindowSize(Size windowSize) { window_ = windowSize; }
    void setFrameSize(Size frameSize) { frame_ = frameSize; }

    // Handles the event if it is input; true if it was (whether or not it reached the game).
    bool handle(const SDL_Event& event);
    // Cancels every touch that is down (focus lost, window hidden).
    void cancelAll();

    // Window coordinates to frame pixels.
    Vec2 toFrame(float windowX, float windowY) const;
    bool mouseDown() const { return mouseDown_; }

  private:
    static constexpr int kMouseTouch = 0;
    static constexpr int kMaxFingers = 10;
    struct Finger {
        SDL_FingerID id = 0;
        bool down = false;
        Vec2 last;
    };

    bool handleMouse(const SDL_Event& event);
    bool handleFinger(const SDL_Event& event);
    int fingerSlot(SDL_FingerID id) const;

    Size window_;
    Size frame_;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    std::array<Finger, kMaxFingers> fingers_{};
};

}  // namespace engine::sdl
