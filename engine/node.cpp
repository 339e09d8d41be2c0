/*
 * Keeps a tree of nodes in which each parent owns its children through unique_ptr and a child
 * points back with a plain parent_ pointer. Siblings are ordered by z and then by arrival number;
 * additions and z changes only raise childrenUnsorted_, and sortChildren() does the sorting later.
 * Positions are worked out afresh on every query by multiplying local transforms up the parent
 * chain. Actions are shared pointers listed on the node they drive, advanced by stepActionsTicks()
 * and detached when they finish, are stopped or the node dies.
 */
#include "engine/node.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"

namespace engine {
namespace {

// One counter serves all nodes, so no two arrival numbers are equal and sorting by z and arrival
// leaves no ties.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

}  // namespace

Node::Node() {
    arrival_ = nextArrival();
}

Node::~Node() {
    // The scheduler and the dispatcher know this node by its address, so its entries must go
    // before the memory does.
    scheduler().unscheduleAll(this);
    if (listenerCount > 0) events().removeListenersFor(this);
    // An action can outlive the node if a caller kept its pointer, so it is told to let go of its
    // target.
    for (auto& a : actions_) a->detach();
    children_.clear();
}

void Node::adoptChild(std::unique_ptr<Node> child, int z) {
    if (!child) {
        log("addChild was given no node; nothing is added");
        return;
    }
    if (child->parent_) {
        // Someone took a node out of its parent's hands without removeFromParent(): that parent
        // still owns it, so leave it there rather than owning it twice.
        log("addChild was given a node that already has a parent; it stays where it is");
        (void)child.release();
        return;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    raw->z_ = z;
    // Adding a node again after a removal makes it the newest among siblings of its z.
    raw->arrival_ = nextArrival();
    // The newest arrival sorts after every sibling of its z or lower: usually it simply goes last.
    if (!children_.empty() && children_.back()->z_ > z) childrenUnsorted_ = true;
    children_.push_back(std::move(child));
}

void Node::sortChildren() const {
    std::sort(children_.begin(), children_.end(),
              [](const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) {
                  return a->z_ < b->z_ || (a->z_ == b->z_ && a->arrival_ < b->arrival_);
              });
    childrenUnsorted_ = false;
}

std::unique_ptr<Node> Node::removeFromParent() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& c) { return c.get() == this; });
    // Ownership moves out before the erase, which would otherwise destroy this node in the middle
    // of its own method. A caller that drops the result destroys it then.
    std::unique_ptr<Node> owned = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return owned;
}

void Node::setLocalZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    // A changed z counts as a new arrival: moved from 0 to 1, the node sorts after siblings
    // already at 1.
    arrival_ = nextArrival();
    if (parent_) parent_->childrenUnsorted_ = true;
}

Scene* Node::scene() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost ancestor is not a Scene, as in a detached subtree.
    return dynamic_cast<Scene*>(n);
}

Affine Node::nodeToParentTransform() const {
    const float radians = -rotation_ * float(std::numbers::pi) / 180.0f;  // clockwise positive
    const float cs = std::cos(radians), sn = std::sin(radians);
    const Vec2 anchorPx =
        ignoreAnchor_ ? Vec2{}
                      : Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // position * rotate * scale * translate(-anchor)
    Affine m{cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, position_.x, position_.y};
    // Shifts the origin so that the anchor lands on position_. With size 100x50, anchor (0.5,
    // 0.5), scale 2, no rotation and position (300, 200), tx is 300 - 2*50 = 200 and ty is 200 -
    // 2*25 = 150.
    m.tx -= m.a * anchorPx.x + m.c * anchorPx.y;
    m.ty -= m.b * anchorPx.x + m.d * anchorPx.y;
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

// One instance drives one node: running it again restarts it here (as the newest action), and
// running it on a second node moves it there, which the first node's other actions never notice.
ActionPtr Node::runAction(ActionPtr action) {
    if (!action) {
        log("runAction was given no action; nothing runs");
        return nullptr;
    }
    if (Node* old = action->target(); old && old != this) {
        log("an action already running on another node was moved to this one");
        auto& list = old->actions_;
        // No detach is needed here, since startWithTarget() below gives the action its new target;
        // the parameter keeps it alive meanwhile.
        list.erase(std::remove(list.begin(), list.end(), action), list.end());
    } else if (old == this) {
        actions_.erase(std::remove(actions_.begin(), actions_.end(), action), actions_.end());
    }
    action->startWithTarget(this);
    actions_.push_back(action);
    return action;
}

void Node::stopAllActions() {
    for (auto& a : actions_) a->detach();
    actions_.clear();
}

void Node::stopActionsByTag(int tag) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [tag](const ActionPtr& a) {
                                      if (a->tag() != tag) return false;
                                      // Detaching inside the predicate works because remove_if
                                      // tests each element exactly once.
                                      a->detach();
                                      return true;
                                  }),
                   actions_.end());
}

bool Node::runsActionTagged(int tag) const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [tag](const ActionPtr& a) { return a->tag() == tag; });
}

bool Node::runsEndingAction() const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [](const ActionPtr& a) { return a->durationTicks() != Action::kForever; });
}

void Node::stepActionsTicks(Ticks dt) {
    // Index walk: a step never starts or stops actions, but stay safe if one ever does.
    for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->stepTicks(dt);
    // Finished actions leave only after the whole list has stepped, so indexes do not shift during
    // the walk.
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [](const ActionPtr& a) {
                                      if (!a->isDone()) return false;
                                      a->detach();
                                      return true;
                                  }),
                   actions_.end());
}

}  // namespace engine
