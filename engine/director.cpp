/*
 * Runs the frame step and owns the scenes. A scene that leaves moves from running_ to outgoing_
 * while it fades, or to graveyard_ when it must stop at once, and is destroyed later, not inside
 * the call that replaced it. refreshInput() has to follow a change of running_ or outgoing_, so
 * that touches go to the right scene or to none. Time is turned into ticks once per step and
 * shared by the fade, the actions and the timers.
 */
#include "engine/director.hpp"

#include "engine/audio.hpp"
#include "engine/events.hpp"
#include "engine/frame_counters.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/scheduler.hpp"

namespace engine {

Director::Director() {
    // Made first, so they are destroyed last (see the header).
    (void)scheduler();
    (void)events();
    (void)audio();
    (void)pictures();
    (void)capturedLog();
}

// The scenes go while everything their nodes use in their destructors is still there.
Director::~Director() {
    graveyard_.clear();
    outgoing_.reset();
    running_.reset();
    events().setInputScene(nullptr);
}

void Director::setView(std::unique_ptr<GLView> view) {
    view_ = std::move(view);
}

Size Director::visibleSize() const {
    return view_ ? view_->visibleSize() : Size{768, 1024};
}

// A scene that leaves without a fade: its timers stop now, and it is destroyed at the start of
// the next step (never inside the call that asked, whose handler may still be running on it).
void Director::retire(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    scheduler().unscheduleTree(scene.get());
    scene->setLeaving();
    graveyard_.push_back(std::move(scene));
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    ++tinyvet_frame_counters.sceneChanges;
    retire(std::move(running_));
    running_ = std::move(scene);
    refreshInput();
}

void Director::replaceScene(std::unique_ptr<Scene> scene, float fadeSeconds) {
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    if (!scene) {
        log("replaceScene was given no scene; the running one stays");
        return;
    }
    // If B and then C replace A with no step between, A stays the fading scene, B is retired and C
    // runs. With a step between and the fade still going, A is retired, B fades out and C runs.
    if (outgoing_ && !fadeAdvanced_) {
        // Asked twice before the fade moved: the last request wins.
        retire(std::move(running_));
    } else {
        retire(std::move(outgoing_));
        outgoing_ = std::move(running_);
        scheduler().unscheduleTree(outgoing_.get());
        outgoing_->setLeaving();
    }
    ++tinyvet_frame_counters.sceneChanges;
    running_ = std::move(scene);
    // A duration of 0 still leaves the old scene in outgoing_ until the next step drops it.
    fadeDuration_ = secondsToTicks(fadeSeconds);
    fadeElapsed_ = 0;
    fadeAdvanced_ = false;
    refreshInput();
}

float Director::fadeProgress() const {
    if (!outgoing_ || fadeDuration_ <= 0) return 1.0f;
    return float(std::min(1.0, double(fadeElapsed_) / double(fadeDuration_)));
}

void Director::refreshInput() {
    events().setInputScene(outgoing_ ? nullptr : running_.get());
}

void Director::step(double dt) {
    if (!animating_) return;
    ++tinyvet_frame_counters.steps;
    if (skipNextTime_) {
        // The step still runs in full with zero time: it counts as a frame and marks a fade as
        // advanced.
        dt = 0;
        skipNextTime_ = false;
    }
    const Ticks ticks = secondsToTicks(dt);
    const double seconds = double(ticks) / double(kTicksPerSecond);
    // Handlers that retired these scenes before this step have returned by now; a scene retired by
    // a timer below waits for the next step.
    graveyard_.clear();
    if (outgoing_) {
        fadeElapsed_ += ticks;
        fadeAdvanced_ = true;
        // Checked before the trees are updated, so a scene whose fade ends now gets no more
        // actions.
        if (fadeElapsed_ >= fadeDuration_) {
            outgoing_.reset();
            refreshInput();
        }
    }
    if (outgoing_) updateTree(outgoing_.get(), ticks, seconds);
    if (running_) updateTree(running_.get(), ticks, seconds);
    scheduler().advance(ticks);
    ++frames_;
}

void Director::updateTree(Node* node, Ticks dt, double seconds) {
    node->stepActionsTicks(dt);
    node->update(seconds);
    const auto& kids = node->children();
    // Parents go before children. The size is read again each turn and no iterator is held, so a
    // list that grows during the pass does not break the loop.
    for (size_t i = 0; i < kids.size(); ++i) updateTree(kids[i].get(), dt, seconds);
}

void Director::stopAnimation() {
    animating_ = false;
}

void Director::startAnimation() {
    // Only a real restart skips time; a call while already running changes nothing.
    if (!animating_) skipNextTime_ = true;
    animating_ = true;
}

double Director::time() const {
    return double(scheduler().now()) / double(kTicksPerSecond);
}

Vec2 Director::convertToGL(Vec2 px) const {
    // With no view, y is flipped in a 1024-high frame: (10, 1014) becomes (10, 10).
    return view_ ? view_->viewToGL(px) : Vec2{px.x, 1024 - px.y};
}
Vec2 Director::convertToView(Vec2 gl) const {
    return view_ ? view_->glToView(gl) : Vec2{gl.x, 1024 - gl.y};
}

void Director::touchBeganAtView(int id, Vec2 px) {
    events().touchBegan(id, convertToGL(px), px);
}
void Director::touchMovedAtView(int id, Vec2 px) {
    events().touchMoved(id, convertToGL(px), px);
}
void Director::touchEndedAtView(int id, Vec2 px) {
    events().touchEnded(id, convertToGL(px), px);
}
void Director::touchCancelledAtView(int id, Vec2 px) {
    events().touchCancelled(id, convertToGL(px), px);
}

void Director::reset() {
    // Scenes go before the dispatcher and scheduler are reset, since nodes use both as they die.
    graveyard_.clear();
    outgoing_.reset();
    running_.reset();
    events().reset();
    scheduler().reset();
    view_.reset();
    animating_ = true;
    skipNextTime_ = false;
    fadeDuration_ = fadeElapsed_ = 0;
    fadeAdvanced_ = false;
    Layer::failNextInits(0);
    frames_ = 0;
}

Director& director() {
    static Director instance;
    return instance;
}

}  // namespace engine
