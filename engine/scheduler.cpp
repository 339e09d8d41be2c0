/*
 * Keeps timer records in one vector, appended in request order, and calls the due ones as
 * advance() moves the clock. Firing and unscheduling both mark a record cancelled; compact()
 * erases marked records later. So a callback can drop timers without shifting those the loop has
 * yet to reach.
 */
#include "engine/scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/node.hpp"
#include "engine/scene.hpp"

namespace engine {
namespace {

// Asks the topmost ancestor, so a node not yet under a scene counts as not leaving and can still
// be given timers.
bool isLeaving(const Node* node) {
    const Node* n = node;
    while (n->parent()) n = n->parent();
    auto* scene = dynamic_cast<const Scene*>(n);
    return scene && scene->isLeaving();
}

bool isInTree(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->parent())
        if (n == root) return true;
    return false;
}

}  // namespace

// Negative and NaN give 0; anything beyond a few thousand years is "for ever".
Ticks secondsToTicks(double seconds) {
    if (!(seconds > 0.0)) return 0;
    // Half the maximum leaves room for scheduleOnce() to add the clock without overflowing.
    if (seconds > 1e10) return std::numeric_limits<Ticks>::max() / 2;
    // Rounding absorbs float error: 0.1f gives about 60000.0009, hence 60000 ticks.
    return Ticks(std::llround(seconds * double(kTicksPerSecond)));
}

void Scheduler::scheduleOnce(const TimerKey& key, TimerThunk thunk, float delaySeconds) {
    if (isLeaving(key.target)) return;
    if (isScheduled(key)) return;
    PendingTimer t;
    t.key = key;
    t.thunk = thunk;
    t.requestedAt = now_;
    t.dueAt = now_ + std::max<Ticks>(0, secondsToTicks(delaySeconds));
    t.order = nextOrder_++;
    timers_.push_back(t);
}

bool Scheduler::isScheduled(const TimerKey& key) const {
    for (const PendingTimer& t : timers_)
        if (!t.cancelled && t.key == key) return true;
    return false;
}

void Scheduler::unscheduleAll(const Node* target) {
    for (PendingTimer& t : timers_)
        if (t.key.target == target) t.cancelled = true;
    if (!walking_) compact();
}

void Scheduler::unscheduleTree(const Node* root) {
    for (PendingTimer& t : timers_)
        if (isInTree(t.key.target, root)) t.cancelled = true;
    if (!walking_) compact();
}

void Scheduler::advance(Ticks dt) {
    now_ += dt;
    // Only timers asked for before this walk take part in it; callbacks may add more.
    const uint64_t lastOrder = nextOrder_ - 1;
    ++walking_;
    for (size_t i = 0; i < timers_.size(); ++i) {
        PendingTimer& t = timers_[i];
        if (t.cancelled || t.order > lastOrder || t.dueAt > now_) continue;
        t.cancelled = true;  // fired: no longer pending, so the callback may ask for it again
        const PendingTimer fired = t;  // the vector may grow inside the callback
        // Elapsed time runs from the request, not the due time: a 0.11 s delay (66000 ticks) in
        // 10000-tick frames fires at 70000 and reports about 0.117.
        fired.thunk(const_cast<Node*>(fired.key.target), fired.key,
                    float(double(now_ - fired.requestedAt) / kTicksPerSecond));
    }
    --walking_;
    compact();
}

void Scheduler::compact() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const PendingTimer& t) { return t.cancelled; }),
                  timers_.end());
}

void Scheduler::reset() {
    timers_.clear();
    // nextOrder_ is left alone, so orders stay unique and rising across a reset.
    now_ = 0;
}

Scheduler& scheduler() {
    static Scheduler instance;
    return instance;
}

}  // namespace engine
