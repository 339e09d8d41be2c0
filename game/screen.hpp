// Screen: the plumbing every screen of the game shares (the main menu, the level select and each
// level through LevelFrame).
//
// A screen derives from Screen and calls, from its own build and in its own order,
// listenForKeys() (back key and friends go to onKeyReleased), fitToVisibleSize() (sets scaleX and
// scaleY from the 768 x 1024 design) and listenForTouches() (one finger, not swallowed). Each touch
// is stored in layer space as touchPoint before the screen's touchBegan/Moved/Ended runs; every
// touch end is logged with its GL location and a cancelled touch is logged and nothing more.
// fadeTo leads to the next screen, or logs and stays when that screen could not be built.
//
//   bool build() { if (!init()) return false; listenForKeys(); fitToVisibleSize();
//                  listenForTouches(); ...content...; return true; }
//
// The listeners are tied to this layer (scene-graph priority) and owned by the dispatcher.
#pragma once

#include <memory>

#include "engine/events.hpp"
#include "engine/geometry.hpp"
#include "engine/scene.hpp"

namespace game {

class Screen : public engine::Layer {
  public:
    ~Screen() override;

    // Listener callbacks: the shared part, then the screen's own touchBegan/Moved/Ended.
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onTouchCancelled(const engine::Touch& touch);
    virtual void onKeyReleased(int keyCode) = 0;

    // The button click, "Button Tap.wav", when sound is on.
    void clickedSound();

    engine::Vec2 touchPoint;
    float scaleX = 0;
    float scaleY = 0;

  protected:
    static constexpr float kDesignWidth = 768;
    static constexpr float kDesignHeight = 1024;

    // The build steps, each called once by the screen's build.
    void listenForKeys();
    // Sets scaleX and scaleY; returns the visible size they came from.
    engine::Size fitToVisibleSize();
    void listenForTouches();

    // The screen's own touch handling, with touchPoint already set.
    virtual void touchBegan() {}
    virtual void touchMoved() {}
    virtual void touchEnded() {}

    // Replaces the running scene by `next` through a fade of `seconds`; if `next` is null (its
    // build failed) logs `failure` and stays. Returns whether the screen is being left.
    bool fadeTo(std::unique_ptr<engine::Scene> next, float seconds, const char* failure);

  private:
    void storeTouchPoint(const engine::Touch& touch);
};

}  // namespace game
