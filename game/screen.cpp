/*
 * Places sprites, registers a screen's input listeners and leads from one screen to the next. The
 * listeners forward to the on... callbacks; began, moved and ended store the touch point first and
 * then run the derived screen's hook. fitToVisibleSize() has to run before scaling() is used,
 * since both factors start at zero.
 */
#include "game/screen.hpp"

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "game/sound_flag.hpp"

namespace game {

engine::Sprite* placeSprite(engine::Node* parent, const char* picture, engine::Vec2 at,
                            engine::Vec2 scale, int z, bool hidden) {
    // The parent takes ownership here; the returned raw pointer is for further setup and for the
    // caller to keep, not to delete.
    auto* sprite = parent->addChild(engine::Sprite::create(picture), z);
    sprite->setPosition(at);
    sprite->setScale(scale.x, scale.y);
    if (hidden) sprite->setVisible(false);
    return sprite;
}

engine::Sprite* addScaled(engine::Node* parent, const Scaling& s, const char* picture,
                          engine::Vec2 design, int z, bool hidden) {
    return placeSprite(parent, picture, s.at(design), {s.sx, s.sy}, z, hidden);
}

Screen::~Screen() = default;

// Before fitToVisibleSize() this would give sx = sy = 0, putting every design point at the origin
// with no size.
Scaling Screen::scaling() const {
    return {scaleX, scaleY, engine::director().visibleSize()};
}

void Screen::listenForKeys() {
    auto keys = std::make_shared<engine::KeyListener>();
    // The lambda holds a bare this, so the listener must not outlive the layer; registering it
    // with this as its node ties the two together.
    keys->onReleased = [this](int code) { onKeyReleased(code); };
    engine::events().addKeyListener(keys, this);
}

engine::Size Screen::fitToVisibleSize() {
    const engine::Size visible = engine::director().visibleSize();
    // The axes scale separately: 576 x 1024 gives 0.75 and 1, so pictures are narrowed rather than
    // letterboxed.
    scaleX = visible.width / kDesignWidth;
    scaleY = visible.height / kDesignHeight;
    return visible;
}

void Screen::listenForTouches() {
    auto touches = std::make_shared<engine::TouchListener>();
    touches->swallowTouches = false;
    touches->onBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touches->onMoved = [this](const engine::Touch& t) { onTouchMoved(t); };
    touches->onEnded = [this](const engine::Touch& t) { onTouchEnded(t); };
    touches->onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
    engine::events().addTouchListener(touches, this);
}

void Screen::storeTouchPoint(const engine::Touch& touch) {
    touchPoint = convertToNodeSpace(touch.location);
}

// Returns true wherever the touch lands; which button was hit is left to touchBegan().
bool Screen::onTouchBegan(const engine::Touch& touch) {
    storeTouchPoint(touch);
    touchBegan();
    return true;
}

void Screen::onTouchMoved(const engine::Touch& touch) {
    storeTouchPoint(touch);
    touchMoved();
}

void Screen::onTouchEnded(const engine::Touch& touch) {
    storeTouchPoint(touch);
    engine::log("x==>%f,y==>%f", touch.location.x, touch.location.y);
    touchEnded();
}

// No hook runs and touchPoint keeps its last stored value.
void Screen::onTouchCancelled(const engine::Touch& /*touch*/) {
    engine::log("touch cancelled");
}

void Screen::clickedSound() {
    playEffect("Button Tap.wav");
}

bool Screen::fadeTo(std::unique_ptr<engine::Scene> next, float seconds, const char* failure) {
    // Tested before the move, so a failed build leaves the director untouched.
    if (!next) {
        engine::log("%s", failure);
        return false;
    }
    engine::director().replaceScene(std::move(next), seconds);
    return true;
}

}  // namespace game
