// Scheduler: one-shot timers on the stepped game clock.
//
// A timer is a method of a node and a delay. The key is (node, method): asking for a method that
// is already pending does nothing (its first due time holds); once it has fired it may be asked
// for again. Timers due in the same frame run in the order they were asked for, whatever their
// due times inside the frame. A timer asked for from inside a timer callback starts counting at
// its request and never runs in the walk that asked for it. Time is kept in exact integer ticks
// (1/600000 s), so 1/60 s frames and 0.1 s delays add up without drift.
// The scheduler owns its timer records; a node's timers are dropped when the node dies.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

class Node;

using Ticks = int64_t;
constexpr Ticks kTicksPerSecond = 600000;
Ticks secondsToTicks(double seconds);

struct TimerKey {
    static constexpr size_t kMethodBytes = 16;
    const Node* target = nullptr;
    std::array<unsigned char, kMethodBytes> method{};
    bool operator==(const TimerKey&) const = default;
};

using TimerThunk = void (*)(Node* target, const TimerKey& key, float elapsed);

struct PendingTimer {
    TimerKey key;
    TimerThunk thunk = nullptr;
    Ticks requestedAt = 0;
    Ticks dueAt = 0;
    uint64_t order = 0;
    bool cancelled = false;
};

class Scheduler {
  public:
    void scheduleOnce(const TimerKey& key, TimerThunk thunk, float delaySeconds);
    bool isScheduled(const TimerKey& key) const;
    // Drops every pending timer of a node.
    void unscheduleAll(const Node* target);
    // Drops every pending timer whose target lies in the subtree of `root`.
    void unscheduleTree(const Node* root);

    // Advances the clock and runs what is due, in request order.
    void advance(Ticks dt);
    Ticks now() const { return now_; }

    // Pending timers in request order (for tests and tools).
    const std::vector<PendingTimer>& pending() const { return timers_; }
    // Drops every timer and sets the clock back to zero (tests start from nothing).
    void reset();

  private:
    void compact();

    std::vector<PendingTimer> timers_;
    Ticks now_ = 0;
    uint64_t nextOrder_ = 1;
    int walking_ = 0;
};

Scheduler& scheduler();

}  // namespace engine
