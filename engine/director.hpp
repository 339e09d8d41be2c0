// Director: the running scene, scene changes through fades, and the frame step.
//
// step(dt) is the only source of time: the desktop loop calls it with fixed 1/60 s steps, tests
// call it with whatever dt they like. One step: the fade in progress advances (the old scene is
// destroyed when it ends), then actions and per-node updates of the scenes on screen, then the
// one-shot timers that are due, in request order. Input is dispatched by the caller before the
// step (see events.hpp). While the frame loop is stopped, step does nothing; the first step after
// a restart gets no time, so time spent in the background never reaches the game.
//
// replaceScene(next, d): the new scene is entered at once and starts its actions and timers;
// the old one keeps drawing (and its actions animating) until the d-second fade ends, then it is
// destroyed. The old scene's pending timers are dropped when the fade starts, and it takes no new
// ones. No input reaches either scene during the fade. If a second replacement is asked for
// before the fade has advanced, the last one wins. The director owns the scenes and the view.
//
// Process-wide state dies in reverse order of its making, on every way out (return from main,
// std::exit, a library that calls exit()). Nodes use the scheduler, the dispatcher, the audio
// backend, the pictures and the log as they die, so the director makes all of those before it
// is made itself: they outlive it, and its scenes die first.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/scheduler.hpp"
#include "engine/view.hpp"

namespace engine {

class Scene;
class Node;

class Director {
  public:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    GLView* view() const { return view_.get(); }
    void setView(std::unique_ptr<GLView> view);

    Size visibleSize() const;
    Vec2 visibleOrigin() const { return {}; }
    Size winSize() const { return visibleSize(); }

    void runWithScene(std::unique_ptr<Scene> scene);
    void replaceScene(std::unique_ptr<Scene> scene, float fadeSeconds);
    // The scene on screen (the incoming one while a fade runs).
    Scene* runningScene() const { return running_.get(); }
    // The scene being faded out, or null.
    Scene* outgoingScene() const { return outgoing_.get(); }
    bool isFading() const { return outgoing_ != nullptr; }
    // Fade progress 0..1 (1 when none runs).
    float fadeProgress() const;

    void step(double dt);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    uint64_t frameCount() const { return frames_.load(std::memory_order_relaxed); }
    double time() const;

    // Input entry points in view pixels, and in GL points (tests, autoplay).
    void touchBeganAtView(int id, Vec2 px);
    void touchMovedAtView(int id, Vec2 px);
    void touchEndedAtView(int id, Vec2 px);
    void touchCancelledAtView(int id, Vec2 px);
    Vec2 convertToGL(Vec2 viewPx) const;
    Vec2 convertToView(Vec2 gl) const;

    // Drops every scene, timer and listener and forgets the view (tests start from nothing).
    void reset();

  private:
    void updateTree(Node* node, Ticks dt, double seconds);
    void refreshInput();
    void retire(std::unique_ptr<Scene> scene);

    std::unique_ptr<GLView> view_;
    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> outgoing_;
    std::vector<std::unique_ptr<Scene>> graveyard_;
    Ticks fadeDuration_ = 0;
    Ticks fadeElapsed_ = 0;
    bool fadeAdvanced_ = false;
    bool animating_ = true;
    bool skipNextTime_ = false;
    // Also read by the sound device's opening thread, for its log lines.
    std::atomic<uint64_t> frames_ = 0;
};

Director& director();

}  // namespace engine
