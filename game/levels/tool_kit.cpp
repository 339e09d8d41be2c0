/*
 * Gives the levels their shared tool handling: a tool's icon on the panel is swapped for a hand
 * sprite that rides at an offset from the finger, along with an optional probe for contact tests
 * and an optional companion. A touch runs through pickUpAt, then followFinger on moves, then
 * letGo, with the caller's activeTool holding the code of the held tool and 0 for none. The rest
 * are small steps that levels combine: fading and filling by opacity, hint and pulse motions,
 * looped sounds and close-up popups.
 */
#include "game/levels/tool_kit.hpp"

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "game/levels/level_frame.hpp"
#include "game/sound_flag.hpp"

namespace game::kit {

// Only the box is tested, not visibility or opacity, so a hidden or faded node still counts as
// hit. A null node is never hit.
bool tapped(const engine::Node* node, engine::Vec2 touch) {
    return node && node->boundingBox().containsPoint(touch);
}

bool touches(const engine::Node* a, const engine::Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

bool airMeets(const Tool& tool, const engine::Node* target) {
    return touches(tool.companion, target);
}

// Contact is judged by the probe's bounding box, so k sets how far the tool's tip reaches.
engine::Sprite* addProbe(engine::Node* parent, const Scaling& s, const char* picture, float k) {
    auto* probe = parent->addChild(engine::Sprite::create(picture), -1);
    probe->setScale(k * s.sx, k * s.sy);
    parkProbe(probe);
    return probe;
}

engine::Emitter* addParkedEmitter(engine::Node* parent, const char* file, int z, float scale) {
    auto* emitter = parent->addChild(engine::Emitter::create(file), z);
    emitter->setScale(scale);
    parkEmitter(emitter);
    return emitter;
}

void pickUp(LevelFrame& level, const Tool& tool, int& activeTool, int code) {
    if (activeTool != 0 && activeTool != code) {
        engine::log("level %d: %s picked up while tool %d is still held; putting that one down",
                    level.traits().number, tool.row->name, activeTool);
        // This must run before activeTool takes the new code: putting a tool down through letGo
        // resets activeTool to 0, which would wipe out the new pick-up.
        level.putDownHeldTool();
    }
    level.clickedSound();
    if (tool.row->pickUpStopsIcon) tool.icon->stopAllActions();
    activeTool = code;
}

// Positions are computed afresh from the touch on each call, so no drift builds up over a long
// drag. Rows set to kKeepZ leave the drawing order as it was built.
void followFinger(const Tool& tool, engine::Vec2 touch, const Scaling& s) {
    const ToolSpec& row = *tool.row;
    tool.icon->setVisible(false);
    tool.hand->setVisible(true);
    if (row.carriedZ != kKeepZ) tool.hand->setLocalZOrder(row.carriedZ);
    tool.hand->setPosition(touch + offsetOf(s, row.hand));
    if (tool.probe) tool.probe->setPosition(touch + offsetOf(s, row.probe));
    if (tool.companion) {
        tool.companion->setVisible(true);
        if (row.companionZ != kKeepZ) tool.companion->setLocalZOrder(row.companionZ);
        tool.companion->setPosition(touch + offsetOf(s, row.companion));
    }
}

void putDown(const Tool& tool, const Scaling& s) {
    tool.hand->setVisible(false);
    tool.icon->setVisible(true);
    if (tool.row->iconBackToPanel) tool.icon->setPosition(s.at(tool.row->panel));
    if (!tool.companion) return;
    if (tool.row->companionParks)
        parkEmitter(tool.companion);
    else
        tool.companion->setVisible(false);
}

bool pickUpAt(LevelFrame& level, const Tool& tool, engine::Sprite* hint, int& activeTool,
              int code) {
    if (!tapped(tool.icon, level.touchPoint)) return false;
    pickUp(level, tool, activeTool, code);
    if (hint) hint->setVisible(true);
    return true;
}

// With stayStill the icon rests, its treatment being over; otherwise it pulses again to invite
// another pick-up.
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

// Returns true on each call while the two overlap, not just at first contact, so a caller that
// wants a single reaction needs its own flag.
bool carryOnTip(const Tool& tweezers, engine::Node* piece, const Scaling& s) {
    if (!touches(tweezers.probe, piece)) return false;
    piece->setPosition(tweezers.probe->position());
    keepOnScreen(piece, s);
    return true;
}

// Shifts the node by the least amount that brings its box inside the visible area. With a limit of
// 640, a box from 600 to 700 moves by -60 and one starting at -30 moves by 30. A box 700 wide
// cannot fit, so it is centred, starting at -30.
void keepOnScreen(engine::Node* node, const Scaling& s) {
    const engine::Rect box = node->boundingBox();
    auto inside = [](float lo, float size, float limit) {
        if (size >= limit) return (limit - size) / 2 - lo;
        if (lo < 0) return -lo;
        if (lo + size > limit) return limit - (lo + size);
        return 0.0f;
    };
    const engine::Vec2 by{inside(box.origin.x, box.size.width, s.visible.width),
                          inside(box.origin.y, box.size.height, s.visible.height)};
    node->setPosition(node->position() + by);
}

void pulse(engine::Node* node, const Scaling& s, const PulseSpec& pair) {
    // Drops an earlier pulse first, so repeated calls never leave two endless scalings competing
    // for the node. The tag spares the node's other actions.
    node->stopActionsByTag(kPulseTag);
    auto beat = engine::repeatForever(
        engine::sequence({engine::scaleTo(0.3f, pair.high * s.sx, pair.high * s.sy),
                          engine::scaleTo(0.3f, pair.low * s.sx, pair.low * s.sy)}));
    beat->setTag(kPulseTag);
    node->runAction(std::move(beat));
}

void bob(engine::Node* node, const Scaling& s, engine::Vec2 far, engine::Vec2 near) {
    node->runAction(engine::repeatForever(
        engine::sequence({engine::moveTo(0.4f, s.at(far)), engine::moveTo(0.4f, s.at(near))})));
}

void fallAway(engine::Node* node, const Scaling& s, float x, float seconds) {
    fallTo(node, s, {x, -500.0f}, seconds);
}

void fallTo(engine::Node* node, const Scaling& s, engine::Vec2 to, float seconds) {
    node->runAction(engine::moveTo(seconds, s.at(to)));
}

void parkHintForGood(engine::Node* arrow) {
    // The endless bob sets positions itself, so left running it would pull the arrow back from its
    // parked spot.
    arrow->stopAllActions();
    arrow->setVisible(false);
    arrow->setPosition(kParkedEmitter);
}

engine::Emitter* reward(engine::Node* parent, const Scaling& s, const StarsSpec& stars,
                        engine::Vec2 design, Bell bell) {
    if (bell == Bell::Ring) playEffect("Bell.mp3");
    auto emitter = engine::Emitter::create(stars.file);
    emitter->setPosition(s.at(design));
    if (stars.scaled) {
        emitter->setScale(s.sx);
        emitter->setScale(s.sy);
    }
    return parent->addChild(std::move(emitter), stars.z);
}

void parkEmitter(engine::Node* emitter) {
    emitter->setPosition(kParkedEmitter);
}
void parkProbe(engine::Node* probe) {
    probe->setPosition(kParkedProbe);
}

// One call is one step. With step 3 and floor 5, 255 sinks to 3 in 84 calls, and the 85th sets 0
// and returns Done, as does each later call. Reward needs an exact match, so rewardAt must be a
// value the steps land on.
Step fadeStep(engine::Node* node, const FadeSpec& row) {
    const int opacity = node->opacity();
    if (opacity > row.floor) {
        node->setOpacity(opacity - row.step);
        return node->opacity() == row.rewardAt ? Step::Reward : Step::Stepped;
    }
    node->setOpacity(0);
    return Step::Done;
}

// The mirror of fadeStep: with step 3 and ceiling 250, 0 climbs to 252 in 84 calls and the 85th
// sets 255. Keep ceiling plus step within 255, or a step overshoots full opacity.
Step fillStep(engine::Node* node, const FillSpec& row) {
    const int opacity = node->opacity();
    if (opacity > row.ceiling) {
        node->setOpacity(255);
        return Step::Done;
    }
    node->setOpacity(opacity + row.step);
    return node->opacity() == row.rewardAt ? Step::Reward : Step::Stepped;
}

void flipOnce(engine::Sprite* hand, const char* first, const char* second,
              engine::AnimationPtr& animation, engine::ActionPtr& animate) {
    animation = engine::makeAnimation({first, second}, 0.1f);
    animate = engine::animate(animation);
    hand->runAction(animate);
}

void pinch(engine::Sprite* hand, engine::AnimationPtr& animation, engine::ActionPtr& animate) {
    flipOnce(hand, "L3_tweezers_1.png", "L3_tweezers_3.png", animation, animate);
}

// Can be called on every touch move, since the flag lets only the first call start the loop. With
// music off the flag stays 0, so a later call can still start it.
void startLoopOnce(LevelFrame& level, const char* file, int& on, engine::EffectId& id) {
    if (MUSIC != 1 || on != 0) return;
    on = 1;
    id = level.playLoop(file);
}

// The id counts only while the flag is 1; it is not cleared here.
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

// Leaves the armed flag from armClose alone, so the caller resets that itself.
void dimClose(engine::Sprite* button) {
    button->setOpacity(kCloseDim);
    button->stopAllActions();
}

}  // namespace game::kit
