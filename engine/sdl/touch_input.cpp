/*
 * Turns SDL mouse, finger and key events into platformInput() calls, with touch positions
 * converted from window to frame coordinates. The left mouse button acts as one touch and each
 * finger as another, numbered from 1 by its slot in fingers_. mouseDown_ and the slots remember
 * which touches have begun, so moves and ends are passed on only for those, and cancelAll() can
 * close whatever is open.
 */
#include "engine/sdl/touch_input.hpp"

#include <algorithm>

#include "engine/events.hpp"
#include "engine/input_record.hpp"
#include "engine/log.hpp"

namespace engine::sdl {

namespace {

void touch(InputKind kind, int id, Vec2 at) {
    platformInput({kind, id, at, 0});
}

}  // namespace

int keyCodeFor(SDL_Keycode key, SDL_Scancode scancode) {
    // Other keys are numbered by physical position, not by layout: scancode 4 gives 1004.
    if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) return kKeyBack;
    return 1000 + int(scancode);
}

TouchInput::TouchInput(Size windowSize, Size frameSize) : window_(windowSize), frame_(frameSize) {}

Vec2 TouchInput::toFrame(float windowX, float windowY) const {
    if (window_.width <= 0 || window_.height <= 0 || frame_.width <= 0 || frame_.height <= 0)
        return {windowX, windowY};
    // The frame is fitted whole and centred, leaving bars on two sides. A 400 x 300 frame in a
    // 1000 x 600 window has fit 2 and left 100, so window point (500, 300) becomes (200, 150).
    // Points on the bars are not clamped: x 50 gives -25.
    const float fit = std::min(window_.width / frame_.width, window_.height / frame_.height);
    const float left = (window_.width - frame_.width * fit) / 2;
    const float top = (window_.height - frame_.height * fit) / 2;
    return {(windowX - left) / fit, (windowY - top) / fit};
}

bool TouchInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            return handleMouse(event);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return handleFinger(event);
        case SDL_KEYUP:
            platformInput({InputKind::Key,
                           0,
                           {},
                           keyCodeFor(event.key.keysym.sym, event.key.keysym.scancode)});
            return true;
        // Keys are reported on release, so a press, with its repeats while held, is consumed
        // without being passed on.
        case SDL_KEYDOWN:
            return true;
        default:
            return false;
    }
}

bool TouchInput::handleMouse(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        // SDL also makes mouse events out of touches; the finger events already report those, so
        // they are dropped here and below.
        if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
        if (!mouseDown_) return true;  // hover never reaches the game
        mouseLast_ = toFrame(float(event.motion.x), float(event.motion.y));
        touch(InputKind::TouchMoved, kMouseTouch, mouseLast_);
        return true;
    }
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return true;
    const Vec2 at = toFrame(float(b.x), float(b.y));
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (mouseDown_) return true;
        mouseDown_ = true;
        mouseLast_ = at;
        touch(InputKind::TouchBegan, kMouseTouch, at);
    } else {
        if (!mouseDown_) return true;  // its touch was cancelled already
        mouseDown_ = false;
        touch(InputKind::TouchEnded, kMouseTouch, at);
    }
    return true;
}

int TouchInput::fingerSlot(SDL_FingerID id) const {
    // The id is compared only in slots that are down, since a lifted finger leaves its old id
    // behind.
    for (int i = 0; i < kMaxFingers; ++i)
        if (fingers_[size_t(i)].down && fingers_[size_t(i)].id == id) return i;
    return -1;
}

bool TouchInput::handleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    // SDL gives finger positions as fractions of the window, so 0.5 in a window 1000 wide is 500
    // before toFrame().
    const Vec2 at = toFrame(f.x * window_.width, f.y * window_.height);
    int slot = fingerSlot(f.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        if (slot >= 0) return true;
        // The lowest free slot is taken, so numbers are reused: if the first of two fingers lifts,
        // the next one down is touch 1 again.
        for (int i = 0; i < kMaxFingers && slot < 0; ++i)
            if (!fingers_[size_t(i)].down) slot = i;
        if (slot < 0) {
            log("touch input: more than %d fingers down; this one is ignored", kMaxFingers);
            return true;
        }
        // A finger turned away above gets no slot, so its later moves and release are dropped by
        // the slot check below.
        fingers_[size_t(slot)] = {f.fingerId, true, at};
        touch(InputKind::TouchBegan, 1 + slot, at);
        return true;
    }
    if (slot < 0) return true;  // a finger we never saw go down, or one already cancelled
    Finger& finger = fingers_[size_t(slot)];
    finger.last = at;
    if (event.type == SDL_FINGERMOTION) {
        touch(InputKind::TouchMoved, 1 + slot, at);
    } else {
        finger.down = false;
        touch(InputKind::TouchEnded, 1 + slot, at);
    }
    return true;
}

// Ends every open touch at its last known position, as there is no event to take one from. With
// the flags cleared, a release that arrives afterwards is swallowed and does not end the touch
// twice.
void TouchInput::cancelAll() {
    if (mouseDown_) {
        mouseDown_ = false;
        touch(InputKind::TouchCancelled, kMouseTouch, mouseLast_);
    }
    for (int i = 0; i < kMaxFingers; ++i) {
        Finger& finger = fingers_[size_t(i)];
        if (!finger.down) continue;
        finger.down = false;
        touch(InputKind::TouchCancelled, 1 + i, finger.last);
    }
}

}  // namespace engine::sdl
