#include "engine/director.hpp"

#include "engine/events.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/scheduler.hpp"

namespace engine {

void Director::setView(std::unique_ptr<GLView> view) { view_ = std::move(view); }

Size Director::visibleSize() const { return view_ ? view_->visibleSize() : Size{768, 1024}; }

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (running_) graveyard_.push_back(std::move(running_));
    running_ = std::move(scene);
    refreshInput();
}

void Director::replaceScene(std::unique_ptr<Scene> scene, float fadeSeconds) {
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    if (outgoing_ && !fadeAdvanced_) {
        // Asked twice before the fade moved: the last request wins.
        graveyard_.push_back(std::move(running_));
    } else {
        if (outgoing_) graveyard_.push_back(std::move(outgoing_));
        outgoing_ = std::move(running_);
        scheduler().unscheduleTree(outgoing_.get());
        outgoing_->setLeaving();
    }
    running_ = std::move(scene);
    fadeDuration_ = fadeSeconds;
    fadeElapsed_ = 0;
    fadeAdvanced_ = false;
    refreshInput();
}

float Director::fadeProgress() const {
    if (!outgoing_ || fadeDuration_ <= 0) return 1.0f;
    return float(std::min(1.0, fadeElapsed_ / fadeDuration_));
}

void Director::refreshInput() { events().setInputScene(outgoing_ ? nullptr : running_.get()); }

void Director::step(double dt) {
    if (!animating_) return;
    if (skipNextTime_) {
        dt = 0;
        skipNextTime_ = false;
    }
    const Ticks ticks = secondsToTicks(dt);
    const double seconds = double(ticks) / double(kTicksPerSecond);
    graveyard_.clear();
    if (outgoing_) {
        fadeElapsed_ += seconds;
        fadeAdvanced_ = true;
        if (fadeElapsed_ + 1e-9 >= fadeDuration_) {
            outgoing_.reset();
            refreshInput();
        }
    }
    if (outgoing_) updateTree(outgoing_.get(), seconds);
    if (running_) updateTree(running_.get(), seconds);
    scheduler().advance(ticks);
    ++frames_;
}

void Director::updateTree(Node* node, double dt) {
    node->stepActions(dt);
    node->update(dt);
    const auto& kids = node->children();
    for (size_t i = 0; i < kids.size(); ++i) updateTree(kids[i].get(), dt);
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    if (!animating_) skipNextTime_ = true;
    animating_ = true;
}

double Director::time() const { return double(scheduler().now()) / double(kTicksPerSecond); }

Vec2 Director::convertToGL(Vec2 px) const { return view_ ? view_->viewToGL(px) : Vec2{px.x, 1024 - px.y}; }
Vec2 Director::convertToView(Vec2 gl) const { return view_ ? view_->glToView(gl) : Vec2{gl.x, 1024 - gl.y}; }

void Director::touchBeganAtView(int id, Vec2 px) { events().touchBegan(id, convertToGL(px), px); }
void Director::touchMovedAtView(int id, Vec2 px) { events().touchMoved(id, convertToGL(px), px); }
void Director::touchEndedAtView(int id, Vec2 px) { events().touchEnded(id, convertToGL(px), px); }
void Director::touchCancelledAtView(int id, Vec2 px) { events().touchCancelled(id, convertToGL(px), px); }

void Director::reset() {
    graveyard_.clear();
    outgoing_.reset();
    running_.reset();
    events().reset();
    scheduler().reset();
    view_.reset();
    animating_ = true;
    skipNextTime_ = false;
    fadeDuration_ = fadeElapsed_ = 0;
    frames_ = 0;
}

Director& director() {
    static Director instance;
    return instance;
}

}  // namespace engine
