// Scene and Layer: the root of a screen and the screen's own node.
//
// A scene is made empty; a screen's layer (a class of the game derived from Layer) is added as
// its only child. Both place their children by pure translation and span the visible size.
// Layer::init() is the base initialisation a screen's build starts with; tests can make the next
// ones fail (failNextInits) to exercise a build that yields nothing. The director owns the
// running scene; the scene owns its layer and everything under it.
#pragma once

#include <memory>

#include "engine/node.hpp"

namespace engine {

class Scene : public Node {
  public:
    Scene();
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }

    // Set when a fade starts taking this scene off screen; it then accepts no new timers.
    void setLeaving() { leaving_ = true; }
    bool isLeaving() const { return leaving_; }

  private:
    bool leaving_ = false;
};

class Layer : public Node {
  public:
    Layer();
    // Base initialisation; false when it fails (only ever through the test seam).
    virtual bool init();

    // Test seam: the next `count` calls of init() fail.
    static void failNextInits(int count);
};

}  // namespace engine
