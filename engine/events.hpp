// Events: touch and key listeners and their dispatch.
//
// Listeners are registered on a node and asked in scene-graph order: the topmost drawn node
// first (a child with z >= 0 before its parent). A touch listener whose began returns true claims
// the touch and gets its moves, its end or its cancel (cancel instead of end); if it also
// swallows, listeners later in the order never see the touch. One finger at a time: a second
// concurrent touch is logged once and ignored until it lifts. Listeners registered during a
// dispatch never get the event being dispatched. Pausing a node's listeners is not recursive and
// stops nothing but those listeners. Input reaches only the scene the director names (none while
// a fade runs). The dispatcher owns its listener records; they die with their node.
//
//   auto touch = std::make_shared<engine::TouchListener>();
//   touch->onBegan = [this](const engine::Touch& t) { ...; return true; };
//   engine::events().addTouchListener(touch, this);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.hpp"

namespace engine {

class Node;
class Scene;

// The back / escape key.
constexpr int kKeyBack = 6;

struct Touch {
    int id = 0;
    Vec2 location;      // GL coordinates: design units, origin bottom left
    Vec2 viewLocation;  // view pixels, origin top left
    Vec2 startLocation;
};

struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallowTouches = false;
};

struct KeyListener {
    std::function<void(int keyCode)> onReleased;
};

class EventDispatcher {
  public:
    void addTouchListener(std::shared_ptr<TouchListener> listener, Node* node);
    void addKeyListener(std::shared_ptr<KeyListener> listener, Node* node);
    void removeListenersFor(Node* node);
    // Not recursive: only listeners registered on this very node.
    void pauseListenersFor(Node* node);
    void resumeListenersFor(Node* node);
    bool isPaused(const Node* node) const;
    size_t listenerCountFor(const Node* node) const;

    // Input, in GL coordinates (the view point is kept for the record).
    void touchBegan(int id, Vec2 gl, Vec2 view);
    void touchMoved(int id, Vec2 gl, Vec2 view);
    void touchEnded(int id, Vec2 gl, Vec2 view);
    void touchCancelled(int id, Vec2 gl, Vec2 view);
    void keyReleased(int keyCode);

    // The scene that receives input; null blocks all input.
    void setInputScene(Scene* scene) { inputScene_ = scene; }
    Scene* inputScene() const { return inputScene_; }
    bool hasActiveTouch() const { return active_.id >= 0; }
    void reset();

  private:
    struct Entry {
        Node* node = nullptr;
        std::shared_ptr<TouchListener> touch;
        std::shared_ptr<KeyListener> key;
        uint64_t serial = 0;
        bool paused = false;
        bool alive = true;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    void collectOrder(Node* node);
    void collectWalk(std::vector<EntryPtr>& walk, bool touch);
    bool receives(const Entry& e, uint64_t lastSerial) const;
    void finishTouch(int id, Vec2 gl, Vec2 view, bool cancelled);
    void prune();

    std::vector<EntryPtr> entries_;
    std::vector<Node*> order_;
    std::vector<EntryPtr> walk_;
    std::vector<EntryPtr> claimed_;
    std::vector<int> ignoredTouches_;
    Touch active_{-1, {}, {}, {}};
    Scene* inputScene_ = nullptr;
    uint64_t nextSerial_ = 1;
    int dispatching_ = 0;
};

EventDispatcher& events();

}  // namespace engine
