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
// Every sprite of a screen is placed the same way: placeSprite (a screen point and a scale pair),
// or addScaled for the common case of a design point scaled by the screen's (scaleX, scaleY):
//
//   const Scaling s = scaling();
//   title = addScaled(this, s, "LevelScreen_title.png", {384, 870}, 3);
//   bg = placeSprite(this, "MainScreen_bg.png", {w / 2, h / 2}, {s.sx, s.sy}, 0);
//
// The listeners are tied to this layer (scene-graph priority) and owned by the dispatcher.
#pragma once

#include <memory>

#include "engine/events.hpp"
#include "engine/geometry.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"

namespace game {

// A screen's scaling: design position (x, y) is drawn at (x * sx, y * sy); `visible` is the
// visible size in screen points.
struct Scaling {
    float sx = 1;
    float sy = 1;
    engine::Size visible{768, 1024};

    engine::Vec2 at(engine::Vec2 design) const { return {design.x * sx, design.y * sy}; }
    // Some offsets are written as (a, b) and mean (a * W / 1024, b * H / 768) screen points: the
    // divisors are crossed with respect to sx and sy.
    engine::Vec2 crossed(engine::Vec2 ab) const {
        return {ab.x * visible.width / 1024.0f, ab.y * visible.height / 768.0f};
    }
};

// Adds a sprite of `picture` to `parent` at the screen point `at`, scaled by `scale`, at `z`;
// hidden when asked. The scene graph owns it.
engine::Sprite* placeSprite(engine::Node* parent, const char* picture, engine::Vec2 at,
                            engine::Vec2 scale, int z, bool hidden = false);
// The usual case: at the design point, scaled by (sx, sy).
engine::Sprite* addScaled(engine::Node* parent, const Scaling& s, const char* picture,
                          engine::Vec2 design, int z, bool hidden = false);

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

    // scaleX, scaleY and the visible size, for placing sprites.
    Scaling scaling() const;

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
