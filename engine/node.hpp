// Node: one element of the scene graph.
//
// A node has a position in its parent's space, an anchor, per-axis scale, rotation, visibility,
// an integer opacity (0-255, stored exactly as set), a local z and a tag (default -1). Children
// draw in ascending z; among equal z the one added (or reordered) later draws on top.
//
// Ownership: a parent owns its children (addChild takes a unique_ptr and hands back a plain
// pointer for the game to keep). removeFromParent() hands ownership back without destroying the
// node, so a node can move to another parent keeping its state and running actions.
// A node owns its running actions; one-shot timers and listeners registered on a node are
// dropped when it dies. Plain nodes, layers, scenes, menus and grids place their children with a
// pure translation (no anchor offset); sprites use a centre anchor by default.
//
//   auto* dog = layer->addChild(engine::Sprite::create("dog.png"), 1);
//   dog->setPosition({384, 512});
//   dog->runAction(engine::moveTo(0.5f, {384, 600}));
//   layer->scheduleOnce(&MyLayer::OpenPopup, 0.1f);   // once, even if asked again while pending
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/scheduler.hpp"

namespace engine {

class Action;
using ActionPtr = std::shared_ptr<Action>;
class Scene;

class Node {
  public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

    // ---- tree -------------------------------------------------------------------------------
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        T* raw = child.get();
        adoptChild(std::unique_ptr<Node>(child.release()), z);
        return raw;
    }
    // Detaches this node and returns ownership; null if it has no parent.
    std::unique_ptr<Node> removeFromParent();
    // Changes the local z of this node among its siblings (see the header comment for ties).
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }

    Node* parent() const { return parent_; }
    // Children in drawing order (ascending z, then order of arrival).
    const std::vector<std::unique_ptr<Node>>& children() const {
        if (childrenUnsorted_) sortChildren();
        return children_;
    }
    // The scene this node is part of, or null.
    Scene* scene();

    // ---- properties -------------------------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Opacity is kept as the exact integer set, clamped to 0..255.
    void setOpacity(int o) { opacity_ = uint8_t(o < 0 ? 0 : (o > 255 ? 255 : o)); }
    int opacity() const { return opacity_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    Size contentSize() const { return contentSize_; }

    // ---- geometry ---------------------------------------------------------------------------
    // The box in the parent's space enclosing the content after position, anchor, scale and
    // rotation. It ignores visibility, opacity and effects. Scale 0 gives a zero box at the
    // anchor point, which still meets boxes that hold that point.
    Rect boundingBox() const;
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;

    // ---- actions ----------------------------------------------------------------------------
    // Starts an independent running action; the node's other actions go on. Actions advance in
    // the order they were started, so the newest writes last.
    ActionPtr runAction(ActionPtr action);
    // Stops every action of this node (not its children's). Properties stay where they are.
    void stopAllActions();
    // Stops the running actions that carry `tag`; the others go on.
    void stopActionsByTag(int tag);
    size_t runningActionCount() const { return actions_.size(); }
    // Whether one of this node's running actions carries `tag`.
    bool runsActionTagged(int tag) const;
    // Whether one of this node's running actions ends by itself (not a repeat-for-ever).
    bool runsEndingAction() const;
    // Advances this node's actions (not its children's); the director calls it once a frame.
    void stepActions(double dt) { stepActionsTicks(secondsToTicks(dt)); }
    void stepActionsTicks(Ticks dt);

    // ---- one-shot timers --------------------------------------------------------------------
    // Asks for `method` to be called once after `delay` seconds. Asking again while it is
    // pending changes nothing: the first due time and place in the order stand.
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        static_assert(sizeof(method) <= TimerKey::kMethodBytes, "method pointer too large");
        TimerKey key{this, {}};
        std::memcpy(key.method.data(), &method, sizeof method);
        scheduler().scheduleOnce(key, &invokeMethod<T>, delay);
    }
    template <class T>
    bool isScheduled(void (T::*method)(float)) const {
        TimerKey key{this, {}};
        std::memcpy(key.method.data(), &method, sizeof method);
        return scheduler().isScheduled(key);
    }

    // Called once per frame after the node's actions (emitters simulate here).
    virtual void update(double dt) { (void)dt; }

    // Whether children are placed by pure translation (layers, scenes, menus, grids).
    bool ignoresAnchor() const { return ignoreAnchor_; }

    // How many listeners the event dispatcher holds for this node (kept by the dispatcher).
    int listenerCount = 0;

  protected:
    void setContentSize(Size s) { contentSize_ = s; }
    void setIgnoresAnchor(bool v) { ignoreAnchor_ = v; }

  private:
    template <class T>
    static void invokeMethod(Node* target, const TimerKey& key, float elapsed) {
        void (T::*method)(float);
        std::memcpy(&method, key.method.data(), sizeof method);
        (static_cast<T*>(target)->*method)(elapsed);
    }
    void adoptChild(std::unique_ptr<Node> child, int z);
    void sortChildren() const;

    Node* parent_ = nullptr;
    // Kept in drawing order; a child that arrives out of order (or is reordered) only marks the
    // list, which is sorted once when it is next read, so building a big tree stays linear.
    mutable std::vector<std::unique_ptr<Node>> children_;
    mutable bool childrenUnsorted_ = false;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    Size contentSize_;
    int z_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = -1;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    std::vector<ActionPtr> actions_;
};

}  // namespace engine
