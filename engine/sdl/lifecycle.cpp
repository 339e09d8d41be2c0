/*
 * Folds SDL's window and app events into three flags and derives a single background state from
 * them. handle() sets the flags and cancels touches first, then update() compares the outcome with
 * the last state and passes on only a change.
 */
#include "engine/sdl/lifecycle.hpp"

#include "engine/input_record.hpp"
#include "engine/sdl/touch_input.hpp"

namespace engine::sdl {

bool Lifecycle::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            systemBackground_ = true;
            if (input_) input_->cancelAll();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            // All three flags are cleared, so the game comes back even if no restored or focus
            // event follows.
            systemBackground_ = false;
            minimised_ = false;
            unfocused_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised_ = true;
                    if (input_) input_->cancelAll();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The touch under way ends, since its release may go to another window; on
                    // the desktop the game is still on show and takes clicks, so runs on.
                    unfocused_ = true;
                    if (input_) input_->cancelAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    minimised_ = false;
                    break;
                default:
                    // False lets pumpEvents() offer the event to the touch input instead.
                    return false;
            }
            break;
        default:
            return false;
    }
    update();
    return true;
}

void Lifecycle::update() {
    const bool away =
        minimised_ || systemBackground_ || (unfocused_ && focus_ == Focus::UnfocusedIsBackground);
    // Several events can tell of one change: minimised and then hidden leaves away true both
    // times, so only the first makes a call.
    if (away == background_) return;
    // Stored before the call below, so inBackground() already gives the new state during it.
    background_ = away;
    if (away) {
        ++backgroundCalls_;
        platformInput({InputKind::Background, 0, {}, 0});
    } else {
        ++foregroundCalls_;
        platformInput({InputKind::Foreground, 0, {}, 0});
    }
}

}  // namespace engine::sdl
