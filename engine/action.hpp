// Actions: timed changes of a node's properties, advanced once per frame.
//
// Every "to" action reads its start value when it (or its sequence step) starts and heads for an
// absolute target, so overlapping runs towards one target end exactly on it and never stack.
// Sequences and repeats run on accumulated time: leftover time carries into the next step, a
// step that changes nothing still takes its full time, and a one-step sequence is fine.
// Fades change opacity only, never visibility. Time inside actions is kept in the scheduler's
// integer ticks, so a 0.1 s step takes exactly six 1/60 s frames and sums never drift.
// Actions are shared objects: the node that runs one keeps it alive, and the game may keep its
// own reference too. One instance drives one node at a time.
//
//   node->runAction(engine::repeatForever(engine::sequence({
//       engine::scaleTo(0.3f, 1.1f, 1.1f), engine::scaleTo(0.3f, 1.0f, 1.0f)})));
#pragma once

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/scheduler.hpp"

namespace engine {

class Node;
struct Picture;

class Action {
  public:
    // The duration of something that never ends (repeat-for-ever).
    static constexpr Ticks kForever = std::numeric_limits<Ticks>::max();

    virtual ~Action() = default;

    // Seconds; infinite for repeat-for-ever.
    double duration() const;
    // The same in ticks; kForever for repeat-for-ever.
    virtual Ticks durationTicks() const = 0;
    // Binds to a node and reads start values.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds (rounded to whole ticks).
    void step(double dt) { stepTicks(secondsToTicks(dt)); }
    virtual void stepTicks(Ticks dt);
    // Applies progress t in [0, 1].
    virtual void update(double t) = 0;
    virtual bool isDone() const { return elapsed_ >= durationTicks(); }

    Node* target() const { return target_; }
    void detach() { target_ = nullptr; }
    // A number the game gives an action to find it again on its node (default -1).
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    double elapsed() const { return double(elapsed_) / double(kTicksPerSecond); }
    Ticks elapsedTicks() const { return elapsed_; }

  protected:
    Node* target_ = nullptr;
    Ticks elapsed_ = 0;
    int tag_ = -1;
};

using ActionPtr = std::shared_ptr<Action>;

// A timed action with a fixed duration.
class IntervalAction : public Action {
  public:
    explicit IntervalAction(double seconds) : duration_(secondsToTicks(seconds)) {}
    Ticks durationTicks() const override { return duration_; }

  private:
    Ticks duration_;
};

ActionPtr moveTo(float duration, Vec2 target);
ActionPtr scaleTo(float duration, float sx, float sy);
ActionPtr scaleTo(float duration, float s);
// Turns the shorter way: the signed difference is taken into (-180, 180].
ActionPtr rotateTo(float duration, float degrees);
ActionPtr fadeIn(float duration);
ActionPtr fadeOut(float duration);
// Eases the inner action's time with the back-in curve: pulls back a little, then speeds on.
ActionPtr easeBackIn(ActionPtr inner);
ActionPtr sequence(std::initializer_list<ActionPtr> steps);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr repeatForever(ActionPtr inner);

// A flip-book of pictures: a delay per frame and a loop count. It changes the sprite's picture
// and so its content size and box.
struct Animation {
    std::vector<const Picture*> frames;
    float delayPerFrame = 0.1f;
    int loops = 1;
};
using AnimationPtr = std::shared_ptr<Animation>;
AnimationPtr makeAnimation(std::initializer_list<const char*> pictureNames, float delayPerFrame,
                           int loops = 1);
AnimationPtr makeAnimation(const std::vector<std::string>& pictureNames, float delayPerFrame,
                           int loops = 1);
ActionPtr animate(AnimationPtr animation);

// Back-in easing curve used by easeBackIn.
double backIn(double t);

}  // namespace engine
