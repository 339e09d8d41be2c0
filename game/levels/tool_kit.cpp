#include "game/levels/tool_kit.hpp"

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "game/levels/level_frame.hpp"
#include "game/sound_flag.hpp"

namespace game::kit {

Scaling scalingOf(const LevelFrame& level) {
    return {level.scaleX, level.scaleY, engine::director().visibleSize()};
}

bool tapped(const engine::Node* node, engine::Vec2 touch) {
    return node && node->boundingBox().containsPoint(touch);
}

bool touches(const engine::Node* a, const engine::Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

engine::Sprite* addScaled(engine::Node* parent, const Scaling& s, const char* picture,
                          engine::Vec2 design, int z, bool hidden) {
    auto* sprite = parent->addChild(engine::Sprite::create(picture), z);
    sprite->setPosition(s.at(design));
    sprite->setScale(s.sx, s.sy);
    if (hidden) sprite->setVisible(false);
    return sprite;
}

void pickUp(LevelFrame& level, const Tool& tool, int& activeTool, int code) {
    level.clickedSound();
    tool.icon->stopAllActions();
    activeTool = code;
}

void followFinger(const Tool& tool, engine::Vec2 touch, const Scaling& s) {
    tool.icon->setVisible(false);
    tool.hand->setVisible(true);
    tool.hand->setPosition(touch + s.crossed(tool.row->handOffset));
    if (tool.row->hasProbe && tool.probe) {
        tool.probe->setPosition(touch + s.crossed(tool.row->probeOffset));
    }
}

void putDown(const Tool& tool, const Scaling& s) {
    tool.hand->setVisible(false);
    tool.icon->setVisible(true);
    if (tool.row->iconBackToPanel) tool.icon->setPosition(s.at(tool.row->panel));
}

bool pickUpAt(LevelFrame& level, const Tool& tool, engine::Sprite* hint, int& activeTool,
              int code) {
    if (!tapped(tool.icon, level.touchPoint)) return false;
    pickUp(level, tool, activeTool, code);
    if (hint) hint->setVisible(true);
    return true;
}

void letGo(const Tool& tool, engine::Sprite* hint, bool stayStill, const Scaling& s,
           int& activeTool) {
    if (hint) hint->setVisible(false);
    putDown(tool, s);
    if (stayStill) {
        tool.icon->stopAllActions();
    } else {
        pulse(tool.icon, s);
    }
    activeTool = 0;
}

void pulse(engine::Node* node, const Scaling& s) {
    node->runAction(engine::repeatForever(engine::sequence(
        {engine::scaleTo(0.3f, 1.1f * s.sx, 1.1f * s.sy), engine::scaleTo(0.3f, s.sx, s.sy)})));
}

void bob(engine::Node* node, const Scaling& s, engine::Vec2 far, engine::Vec2 near) {
    node->runAction(engine::repeatForever(
        engine::sequence({engine::moveTo(0.4f, s.at(far)), engine::moveTo(0.4f, s.at(near))})));
}

void fallAway(engine::Node* node, const Scaling& s, float x) {
    node->runAction(engine::moveTo(0.5f, s.at({x, -500.0f})));
}

engine::Emitter* addStars(engine::Node* parent, const Scaling& s, const StarsSpec& stars,
                          engine::Vec2 design) {
    auto emitter = engine::Emitter::create(stars.file);
    emitter->setPosition(s.at(design));
    if (stars.scaled) {
        emitter->setScale(s.sx);
        emitter->setScale(s.sy);
    }
    return parent->addChild(std::move(emitter), stars.z);
}

engine::Emitter* successStars(LevelFrame& level, const StarsSpec& stars, engine::Vec2 design) {
    level.BellSound();
    return addStars(&level, scalingOf(level), stars, design);
}

void parkEmitter(engine::Node* emitter) {
    emitter->setPosition(kParkedEmitter);
}
void parkProbe(engine::Node* probe) {
    probe->setPosition(kParkedProbe);
}

Step fadeStep(engine::Node* node, const FadeSpec& row) {
    const int opacity = node->opacity();
    if (opacity > row.floor) {
        node->setOpacity(opacity - row.step);
        return node->opacity() == row.rewardAt ? Step::Reward : Step::Stepped;
    }
    node->setOpacity(0);
    return Step::Done;
}

Step fillStep(engine::Node* node, const FillSpec& row) {
    const int opacity = node->opacity();
    if (opacity > row.ceiling) {
        node->setOpacity(255);
        return Step::Done;
    }
    node->setOpacity(opacity + row.step);
    return node->opacity() == row.rewardAt ? Step::Reward : Step::Stepped;
}

void playEffect(const char* file) {
    if (MUSIC == 1) engine::audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void flipOnce(engine::Sprite* hand, const char* first, const char* second,
              engine::AnimationPtr& animation, engine::ActionPtr& animate) {
    animation = engine::makeAnimation({first, second}, 0.1f);
    animate = engine::animate(animation);
    hand->runAction(animate);
}

void startLoopOnce(LevelFrame& level, const char* file, int& on, engine::EffectId& id) {
    if (MUSIC != 1 || on != 0) return;
    on = 1;
    id = level.playLoop(file);
}

void stopLoopIfOn(LevelFrame& level, int& on, engine::EffectId id) {
    if (on != 1) return;
    on = 0;
    level.stopLoop(id);
}

engine::Sprite* addCloseButton(engine::Node* parent, const Scaling& s, engine::Vec2 design, int z) {
    auto* button = addScaled(parent, s, "closeBtn.png", design, z, true);
    button->setOpacity(kCloseDim);
    return button;
}

void setShown(std::initializer_list<engine::Node*> nodes, bool shown) {
    for (engine::Node* node : nodes) node->setVisible(shown);
}

void openCloseUp(LevelFrame& level, std::initializer_list<engine::Node*> parts) {
    level.lockSettingsMenu();
    setShown(parts, true);
}

void closeCloseUp(LevelFrame& level, std::initializer_list<engine::Node*> parts) {
    level.unlockSettingsMenu();
    setShown(parts, false);
}

void armClose(engine::Sprite* button, bool& armed, const Scaling& s) {
    armed = true;
    button->setOpacity(255);
    pulse(button, s);
}

void dimClose(engine::Sprite* button) {
    button->setOpacity(kCloseDim);
    button->stopAllActions();
}

}  // namespace game::kit
