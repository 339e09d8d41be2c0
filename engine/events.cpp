/*
 * Keeps touch and key listeners in one list, in order of registration, and delivers input to those
 * of the input scene. A beginning touch walks the listeners from the topmost node down and stores
 * the claimers in claimed_; its moves and its end go to these alone. Handlers may add or remove
 * listeners or start another touch, so removal during a dispatch only marks records dead, and
 * prune() erases them once dispatching_ is back at zero.
 */
#include "engine/events.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"

namespace engine {

void EventDispatcher::addTouchListener(std::shared_ptr<TouchListener> listener, Node* node) {
    auto e = std::make_shared<Entry>();
    e->node = node;
    e->touch = std::move(listener);
    e->serial = nextSerial_++;
    entries_.push_back(std::move(e));
    // collectOrder reads this count to pass over nodes without listeners, so each added listener
    // must raise it.
    ++node->listenerCount;
}

void EventDispatcher::addKeyListener(std::shared_ptr<KeyListener> listener, Node* node) {
    auto e = std::make_shared<Entry>();
    e->node = node;
    e->key = std::move(listener);
    e->serial = nextSerial_++;
    entries_.push_back(std::move(e));
    ++node->listenerCount;
}

void EventDispatcher::removeListenersFor(Node* node) {
    // Testing alive keeps a record that still waits for prune() from lowering the count twice.
    for (auto& e : entries_)
        if (e->node == node && e->alive) {
            e->alive = false;
            --node->listenerCount;
        }
    if (!dispatching_) prune();
}

void EventDispatcher::pauseListenersFor(Node* node) {
    // The flag belongs to each record, so a listener added to the node after this call starts
    // unpaused.
    for (auto& e : entries_)
        if (e->node == node) e->paused = true;
}

void EventDispatcher::resumeListenersFor(Node* node) {
    for (auto& e : entries_)
        if (e->node == node) e->paused = false;
}

bool EventDispatcher::isPaused(const Node* node) const {
    for (const auto& e : entries_)
        if (e->alive && e->node == node && e->paused) return true;
    return false;
}

size_t EventDispatcher::listenerCountFor(const Node* node) const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [node](const EntryPtr& e) { return e->alive && e->node == node; }));
}

// Drawing order: children with negative z, the node, then the others. Input goes the other way.
void EventDispatcher::collectOrder(Node* node) {
    // The split relies on children being sorted by z. Children at -1, 0 and 2 give the order -1,
    // node, 0, 2, which collectWalk reads backwards: 2, 0, node, -1.
    const auto& kids = node->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) collectOrder(kids[i].get());
    if (node->listenerCount > 0) order_.push_back(node);
    for (; i < kids.size(); ++i) collectOrder(kids[i].get());
}

bool EventDispatcher::receives(const Entry& e, uint64_t lastSerial) const {
    // alive is tested first because a dead record's node may already be destroyed. The serial test
    // holds back newcomers: with nextSerial_ at 8 when a dispatch starts, lastSerial is 7, and a
    // listener added by a handler gets 8 and fails.
    return e.alive && !e.paused && e.serial <= lastSerial && inputScene_ &&
           e.node->scene() == inputScene_;
}

void EventDispatcher::touchBegan(int id, Vec2 gl, Vec2 view) {
    if (id == active_.id) {
        // The same finger cannot go down twice; keep the touch already under way.
        log("touch %d began again while down; ignored", id);
        return;
    }
    if (active_.id >= 0) {
        if (std::find(ignoredTouches_.begin(), ignoredTouches_.end(), id) ==
            ignoredTouches_.end()) {
            // Remembering the id keeps the log to one line and lets finishTouch absorb this
            // finger's lift.
            ignoredTouches_.push_back(id);
            log("a second finger (touch %d) is ignored until it lifts", id);
        }
        return;
    }
    // A touch that begins while input is blocked never becomes active, so its moves and end are
    // dropped even if input returns before it lifts.
    if (!inputScene_) return;
    active_ = {id, gl, view, gl};
    claimed_.clear();
    // The walk runs on a list of its own (the member's buffer, lent and given back), so a handler
    // that dispatches something else meanwhile cannot pull it from under us.
    std::vector<EntryPtr> walk;
    walk.swap(walk_);
    collectWalk(walk, true);
    const uint64_t lastSerial = nextSerial_ - 1;
    ++dispatching_;
    for (const auto& e : walk) {
        if (!receives(*e, lastSerial) || !e->touch->onBegan) continue;
        if (!e->touch->onBegan(active_)) continue;
        if (active_.id != id) break;  // a handler ended this touch itself
        claimed_.push_back(e);
        if (e->touch->swallowTouches) break;
    }
    --dispatching_;
    // Clearing before the swap gives the buffer back with its capacity but without references to
    // listener records.
    walk.clear();
    walk.swap(walk_);
    prune();
}

void EventDispatcher::touchMoved(int id, Vec2 gl, Vec2 view) {
    if (id != active_.id) return;
    active_.location = gl;
    active_.viewLocation = view;
    const uint64_t lastSerial = nextSerial_ - 1;
    ++dispatching_;
    // A handler may end the touch, which empties claimed_, so both the size and the active id are
    // checked again before each call.
    for (size_t i = 0; i < claimed_.size() && active_.id == id; ++i) {
        // The copied pointer keeps the record and its running function alive if claimed_ changes
        // during the call.
        EntryPtr e = claimed_[i];
        if (receives(*e, lastSerial) && e->touch->onMoved) e->touch->onMoved(active_);
    }
    --dispatching_;
    prune();
}

void EventDispatcher::touchEnded(int id, Vec2 gl, Vec2 view) {
    finishTouch(id, gl, view, false);
}
void EventDispatcher::touchCancelled(int id, Vec2 gl, Vec2 view) {
    finishTouch(id, gl, view, true);
}

void EventDispatcher::finishTouch(int id, Vec2 gl, Vec2 view, bool cancelled) {
    auto ignored = std::find(ignoredTouches_.begin(), ignoredTouches_.end(), id);
    if (ignored != ignoredTouches_.end()) {
        ignoredTouches_.erase(ignored);
        return;
    }
    if (id != active_.id) return;
    active_.location = gl;
    active_.viewLocation = view;
    // Handlers get a copy, since a touch started by one of them overwrites active_.
    const Touch touch = active_;
    // Freed before the handlers run, so one of them can begin a new touch and a repeated end of
    // this one is ignored.
    active_.id = -1;
    // The claimers of this touch, on a list of their own: a handler may start the next touch.
    std::vector<EntryPtr> ending;
    ending.swap(claimed_);
    const uint64_t lastSerial = nextSerial_ - 1;
    ++dispatching_;
    for (const auto& e : ending) {
        // A claimer that was paused or removed since the touch began gets neither end nor cancel,
        // nor does one whose scene has stopped being the input scene.
        if (!receives(*e, lastSerial)) continue;
        const auto& fn = cancelled ? e->touch->onCancelled : e->touch->onEnded;
        if (fn) fn(touch);
    }
    --dispatching_;
    ending.clear();
    if (claimed_.empty()) claimed_.swap(ending);  // give the buffer back unless a new touch began
    prune();
}

void EventDispatcher::keyReleased(int keyCode) {
    if (!inputScene_) return;
    std::vector<EntryPtr> walk;
    walk.swap(walk_);
    collectWalk(walk, false);
    const uint64_t lastSerial = nextSerial_ - 1;
    ++dispatching_;
    // Keys have no claiming or swallowing: each listener that may receive input hears the release.
    for (const auto& e : walk)
        if (receives(*e, lastSerial) && e->key->onReleased) e->key->onReleased(keyCode);
    --dispatching_;
    walk.clear();
    walk.swap(walk_);
    prune();
}

// The listeners of the input scene, topmost node first (touch or key ones).
void EventDispatcher::collectWalk(std::vector<EntryPtr>& walk, bool touch) {
    order_.clear();
    collectOrder(inputScene_);
    walk.clear();
    // Nodes go topmost first, but listeners of the same node keep their order of registration.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        for (const auto& e : entries_)
            if (e->node == *it && (touch ? bool(e->touch) : bool(e->key))) walk.push_back(e);
}

void EventDispatcher::prune() {
    // Nested dispatches each raise the counter, so only the outermost one erases records.
    if (dispatching_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const EntryPtr& e) { return !e->alive; }),
                   entries_.end());
}

void EventDispatcher::reset() {
    // Marking comes first so that a walk in progress, which holds its own pointers, skips these
    // records.
    for (auto& e : entries_) e->alive = false;
    prune();
    claimed_.clear();
    ignoredTouches_.clear();
    active_ = {-1, {}, {}, {}};
    inputScene_ = nullptr;
}

EventDispatcher& events() {
    static EventDispatcher instance;
    return instance;
}

}  // namespace engine
