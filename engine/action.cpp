/*
 * Builds the timed actions a node runs and moves them on in integer ticks. Plain actions share
 * Action::stepTicks(), which turns elapsed ticks into progress t and hands it to update(), where
 * the node is changed. Sequence and RepeatForever override stepTicks() instead and share the time
 * out among the actions they hold. startWithTarget() must come before any stepping, because it
 * binds the node and reads the start values.
 */
#include "engine/action.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/pictures.hpp"
#include "engine/sprite.hpp"

namespace engine {

namespace {

// Adds without running past kForever.
Ticks addTicks(Ticks a, Ticks b) {
    // Compares by subtraction so that a sum that would overflow is never formed; b must not be
    // negative.
    return a > Action::kForever - b ? Action::kForever : a + b;
}

// From a to b; at the end exactly b, whatever rounding the difference had.
float lerp(float a, float b, double t) {
    // A t below 0 extrapolates past a, which the back-in curve relies on.
    return t >= 1.0 ? b : float(a + (double(b) - a) * t);
}

}  // namespace

double Action::duration() const {
    const Ticks d = durationTicks();
    return d == kForever ? std::numeric_limits<double>::infinity()
                         : double(d) / double(kTicksPerSecond);
}

void Action::startWithTarget(Node* target) {
    target_ = target;
    elapsed_ = 0;
}

// Exact in ticks: the last step lands on t = 1 and the target value, never a hair short.
void Action::stepTicks(Ticks dt) {
    const Ticks d = durationTicks();
    // With d = 30 and elapsed_ = 25, a dt of 10 is cut to end at 30. A negative dt counts as 0.
    elapsed_ = std::min(d, addTicks(elapsed_, std::max<Ticks>(0, dt)));
    // A zero-length action has nothing to divide by and goes straight to its end value.
    update(d > 0 ? double(elapsed_) / double(d) : 1.0);
}

namespace {

class MoveTo final : public IntervalAction {
  public:
    MoveTo(double d, Vec2 to) : IntervalAction(d), to_(to) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        from_ = t->position();
    }
    void update(double t) override {
        if (!target_) return;
        target_->setPosition({lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
    }

  private:
    Vec2 from_, to_;
};

class ScaleTo final : public IntervalAction {
  public:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        fromX_ = t->scaleX();
        fromY_ = t->scaleY();
    }
    void update(double t) override {
        if (!target_) return;
        target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
    }

  private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateTo final : public IntervalAction {
  public:
    RotateTo(double d, float deg) : IntervalAction(d), to_(deg) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        from_ = t->rotation();
        // From 350 to 10, fmod gives -340, which becomes 20, so the node turns forward and ends at
        // 370, the same heading as 10. A half turn comes out as +180 either way.
        double diff = std::fmod(double(to_) - from_, 360.0);
        if (diff > 180.0) diff -= 360.0;
        if (diff <= -180.0) diff += 360.0;
        diff_ = diff;
    }
    void update(double t) override {
        if (target_) target_->setRotation(float(from_ + diff_ * t));
    }

  private:
    float to_;
    double from_ = 0, diff_ = 0;
};

class FadeTo final : public IntervalAction {
  public:
    FadeTo(double d, int to) : IntervalAction(d), to_(to) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        from_ = t->opacity();
    }
    void update(double t) override {
        if (target_) target_->setOpacity(int(std::lround(from_ + (to_ - from_) * t)));
    }

  private:
    int from_ = 255, to_;
};

// Drives inner_ through update() alone, so the inner action's own elapsed time stays at 0. The
// inner action must do its work in update(), as the interval actions do; Sequence and
// RepeatForever have an empty one.
class EaseBackIn final : public IntervalAction {
  public:
    explicit EaseBackIn(ActionPtr inner)
        : IntervalAction(inner->duration()), inner_(std::move(inner)) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        inner_->startWithTarget(t);
    }
    void update(double t) override {
        // The end is passed as exactly 1.0 because rounding in the curve could miss it, and lerp()
        // returns the exact target only from 1.0 up.
        if (target_) inner_->update(t >= 1.0 ? 1.0 : backIn(t));
    }

  private:
    ActionPtr inner_;
};

class Sequence final : public Action {
  public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
        for (const auto& s : steps_) total_ = addTicks(total_, s->durationTicks());
    }
    Ticks durationTicks() const override { return total_; }
    // Goes by index, not elapsed time, so zero-length steps at the end still get their run; an
    // empty sequence is done at once.
    bool isDone() const override { return index_ >= steps_.size(); }
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        index_ = 0;
        currentStarted_ = false;
    }
    // Each step starts (reading its start values) when the one before it ends, and the time
    // left over in that frame goes on into it; a step that changes nothing still takes its time.
    void stepTicks(Ticks dt) override {
        dt = std::max<Ticks>(0, dt);
        elapsed_ = addTicks(elapsed_, dt);
        Ticks remaining = dt;
        while (index_ < steps_.size() && target_) {
            Action& current = *steps_[index_];
            if (!currentStarted_) {
                current.startWithTarget(target_);
                currentStarted_ = true;
            }
            // With steps of 10 and 20 ticks, a dt of 15 gives the first 10, then starts the second
            // and gives it 5. A remainder equal to need finishes the step, and the next one starts
            // in the same call.
            const Ticks need = current.durationTicks() - current.elapsedTicks();
            if (remaining < need) {
                current.stepTicks(remaining);
                break;
            }
            // For a zero-length step need is 0, and this call still applies its end value.
            current.stepTicks(need);
            remaining -= need;
            ++index_;
            currentStarted_ = false;
        }
    }
    void update(double t) override { (void)t; }

  private:
    std::vector<ActionPtr> steps_;
    Ticks total_ = 0;
    size_t index_ = 0;
    bool currentStarted_ = false;
};

class RepeatForever final : public Action {
  public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
    Ticks durationTicks() const override { return kForever; }
    bool isDone() const override { return false; }
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        inner_->startWithTarget(t);
    }
    // Restarts the inner action each time it ends, carrying the leftover time into the next
    // round; a zero-length inner action runs once a frame. A restarted round is applied at once
    // (at its own start when no time is left), so a flip-book shows its first frame on the frame
    // the round begins.
    void stepTicks(Ticks dt) override {
        Ticks remaining = std::max<Ticks>(0, dt);
        elapsed_ = addTicks(elapsed_, remaining);
        // One call plays at most 1000 rounds and drops the time left beyond that, which bounds the
        // work after a very long dt.
        for (int guard = 0; guard < 1000 && target_; ++guard) {
            // For a 10-tick inner action at tick 7, a dt of 25 uses 3, then 10, then 10, and
            // leaves the new round at tick 2.
            const Ticks need = inner_->durationTicks() - inner_->elapsedTicks();
            if (remaining < need) {
                inner_->stepTicks(remaining);
                return;
            }
            inner_->stepTicks(need);
            remaining -= need;
            // Start values are read afresh each round, so a lone scaleTo has nothing left to
            // change in round two; a pulse needs a step out and a step back.
            inner_->startWithTarget(target_);
            if (inner_->durationTicks() <= 0) return;
        }
    }
    void update(double t) override { (void)t; }

  private:
    ActionPtr inner_;
};

class Animate final : public IntervalAction {
  public:
    // Four pictures at 0.1 s with 2 loops last 0.8 s. The length is fixed here, while update()
    // reads the shared Animation's frames and loops again each time.
    explicit Animate(AnimationPtr a)
        : IntervalAction(double(a->delayPerFrame) * double(a->frames.size()) *
                         std::max(1, a->loops)),
          animation_(std::move(a)) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        sprite_ = dynamic_cast<Sprite*>(t);
        if (!sprite_)
            log("a frame animation was run on a node that is not a sprite; it shows nothing");
    }
    void update(double t) override {
        if (!target_ || !sprite_ || animation_->frames.empty()) return;
        const size_t count = animation_->frames.size();
        // Three pictures and 2 loops make 6: t = 0.5 gives index 3, the first picture again, and t
        // = 1 is cut from 6 to 5, so the last picture stays up.
        const size_t total = count * size_t(std::max(1, animation_->loops));
        // The small bias keeps a frame boundary that t lands on exactly from rounding down.
        const size_t index = std::min(total - 1, size_t(t * double(total) + 1e-9));
        sprite_->setPicture(animation_->frames[index % count]);
    }

  private:
    AnimationPtr animation_;
    Sprite* sprite_ = nullptr;
};

}  // namespace

double backIn(double t) {
    // Negative until t is about 0.63, lowest near -0.1 at about t = 0.42, then climbs to 1 at t =
    // 1.
    constexpr double k = 1.70158;
    return t * t * ((k + 1.0) * t - k);
}

ActionPtr moveTo(float duration, Vec2 target) {
    return std::make_shared<MoveTo>(duration, target);
}
ActionPtr scaleTo(float duration, float sx, float sy) {
    return std::make_shared<ScaleTo>(duration, sx, sy);
}
ActionPtr scaleTo(float duration, float s) {
    return std::make_shared<ScaleTo>(duration, s, s);
}
ActionPtr rotateTo(float duration, float degrees) {
    return std::make_shared<RotateTo>(duration, degrees);
}
ActionPtr fadeIn(float duration) {
    return std::make_shared<FadeTo>(duration, 255);
}
ActionPtr fadeOut(float duration) {
    return std::make_shared<FadeTo>(duration, 0);
}
ActionPtr easeBackIn(ActionPtr inner) {
    return std::make_shared<EaseBackIn>(std::move(inner));
}
ActionPtr sequence(std::initializer_list<ActionPtr> steps) {
    return std::make_shared<Sequence>(steps);
}
ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_shared<Sequence>(std::move(steps));
}
ActionPtr repeatForever(ActionPtr inner) {
    return std::make_shared<RepeatForever>(std::move(inner));
}
ActionPtr animate(AnimationPtr animation) {
    return std::make_shared<Animate>(std::move(animation));
}

AnimationPtr makeAnimation(std::initializer_list<const char*> pictureNames, float delayPerFrame,
                           int loops) {
    return makeAnimation(std::vector<std::string>(pictureNames.begin(), pictureNames.end()),
                         delayPerFrame, loops);
}

AnimationPtr makeAnimation(const std::vector<std::string>& pictureNames, float delayPerFrame,
                           int loops) {
    auto a = std::make_shared<Animation>();
    // Pictures are looked up and prepared once here, so update() only hands over pointers. The
    // frames are not owned and must outlive the animation.
    for (const auto& name : pictureNames) a->frames.push_back(pictures().get(name));
    for (const Picture* frame : a->frames) preparePicture(frame);
    a->delayPerFrame = delayPerFrame;
    a->loops = loops;
    return a;
}

}  // namespace engine
