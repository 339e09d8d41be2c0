#include "engine/sdl/child_lock.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/scene_renderer.hpp"

namespace engine::sdl {
namespace {

// The ring: a dark track all the way round, filled clockwise from the top in a warm yellow.
constexpr SDL_Color kTrack{0, 0, 0, 120};
constexpr SDL_Color kFill{255, 204, 0, 255};
// Its size against the shorter side of the frame.
constexpr float kOuterRadius = 0.12f;
constexpr float kInnerRadius = 0.08f;

bool isEscape(const SDL_Event& e) {
    return e.key.keysym.sym == SDLK_ESCAPE;
}

// Window events after which the window may no longer be fullscreen: the window manager took
// fullscreen away (Alt+F11, a tool), which shows as the window resized and restored.
bool mayHaveLeftFullscreen(Uint8 event) {
    return event == SDL_WINDOWEVENT_SIZE_CHANGED || event == SDL_WINDOWEVENT_RESIZED ||
           event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN;
}

}  // namespace

ChildLock::ChildLock(DesktopWindow& window) : window_(window) {
    // Closing the window is then only a window event, which the lock drops, and no quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!window_.isFullscreen()) window_.toggleFullscreen();
    for (int i = 0; i < kSegments; ++i) {
        const int quad[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; ++k) indices_[size_t(6 * i + k)] = 2 * i + quad[k];
    }
    log("child lock: on; hold Escape for %.0f seconds to quit", kHoldSeconds);
}

void ChildLock::attach(LoopHooks& hooks) {
    hooks.filterEvent = [this](const SDL_Event& e) { return filter(e); };
    hooks.beforeStep = [this, before = std::move(hooks.beforeStep)](double dt) {
        advance(dt);
        if (before) before(dt);
    };
    hooks.done = [this, done = std::move(hooks.done)] { return quitAsked_ || (done && done()); };
    hooks.afterDraw = [this, after = std::move(hooks.afterDraw)] {
        if (after) after();  // screenshots read the frame without the ring
        drawRing();
    };
}

bool ChildLock::filter(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                log("child lock: the window stays open");
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                holding_ = false;
                held_ = 0;
            }
            if (mayHaveLeftFullscreen(e.window.event)) holdFullscreen(e);
            return false;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) return true;
            if (isEscape(e) && !e.key.repeat && !holding_) {
                holding_ = true;
                held_ = 0;
            }
            return false;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_F11) return true;
            if (isEscape(e)) {
                holding_ = false;
                held_ = 0;
            }
            return false;  // a short press is still the back key
        default:
            return false;
    }
}

void ChildLock::holdFullscreen(const SDL_Event& e) {
    SDL_Window* w = window_.window();
    // SDL may still call the window fullscreen after the window manager took it away, so the
    // size counts too: a window smaller than its display is not fullscreen.
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    const bool resized =
        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED;
    if (resized) width = e.window.data1, height = e.window.data2;
    SDL_Rect display{};
    const bool known = SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &display) == 0;
    const bool covers = !known || (width >= display.w && height >= display.h);
    if (window_.isFullscreen() && covers) return;
    log("child lock: the window left fullscreen (%dx%d); it goes back", width, height);
    // Switched off first, so that SDL sets it anew even where it still calls it on.
    if (window_.isFullscreen()) window_.toggleFullscreen();
    window_.toggleFullscreen();
}

void ChildLock::advance(double seconds) {
    if (!holding_ || quitAsked_) return;
    held_ += seconds;
    // A step of float error short of the whole hold still counts as the whole of it.
    if (held_ + 1e-9 >= kHoldSeconds) {
        quitAsked_ = true;
        log("child lock: Escape held for %.0f seconds; quitting", kHoldSeconds);
    }
}

double ChildLock::progress() const {
    return holding_ ? std::clamp(held_ / kHoldSeconds, 0.0, 1.0) : 0.0;
}

void ChildLock::drawRing() {
    const double shown = progress();
    if (shown <= 0) return;
    SDL_Renderer* renderer = window_.renderer();
    const SDL_FRect frame = window_.scene().frameRect();
    const float side = std::min(frame.w, frame.h);
    const float cx = frame.x + frame.w / 2, cy = frame.y + frame.h / 2;
    const float outer = kOuterRadius * side, inner = kInnerRadius * side;
    // One band of quads from the top, clockwise, over `turn` of the circle.
    const auto band = [&](double turn, SDL_Color colour) {
        const int segments = std::clamp(int(std::ceil(turn * kSegments)), 1, kSegments);
        for (int i = 0; i <= segments; ++i) {
            const double angle = 2 * std::numbers::pi * turn * i / segments;
            const float sx = float(std::sin(angle)), sy = float(-std::cos(angle));
            vertices_[size_t(2 * i)] = {{cx + outer * sx, cy + outer * sy}, colour, {0, 0}};
            vertices_[size_t(2 * i + 1)] = {{cx + inner * sx, cy + inner * sy}, colour, {0, 0}};
        }
        SDL_RenderGeometry(renderer, nullptr, vertices_.data(), 2 * (segments + 1), indices_.data(),
                           6 * segments);
    };
    SDL_BlendMode before = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &before);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    band(1.0, kTrack);
    band(shown, kFill);
    SDL_SetRenderDrawBlendMode(renderer, before);
    // The window keeps its frame and shows only what was drawn: the ring is, and goes again.
    const int x0 = int(std::floor(cx - outer)) - 1, y0 = int(std::floor(cy - outer)) - 1;
    const int x1 = int(std::ceil(cx + outer)) + 1, y1 = int(std::ceil(cy + outer)) + 1;
    window_.drawnOver({x0, y0, x1 - x0, y1 - y0});
}

}  // namespace engine::sdl
