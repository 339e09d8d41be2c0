// Tool kit: the mechanics every level's tools share, written once and fed per-level tables.
//
// A level describes each tool by one ToolSpec row (panel slot, hand and probe offsets) and binds
// the row to its sprites in a Tool. The kit then does the common moves: picking a tool up (click,
// the icon's pulse stops, activeTool set), the hand picture and probe following the finger,
// putting it down (hand hidden, icon back at once), the pulse of the tool or button to use next,
// the bob of a hint hand, falling away below the screen, the stars of a success, the fade and
// fill steps of dirt and gel, the looping scrub sound, a tool's flip-book at each hit, and the
// close-ups: a tool dragged onto a target opens one, its close button is armed when its task is
// done and a tap on it closes it. Stage logic (which flag, which reward) stays in the level;
// nothing here knows one level from another.
//
//   const kit::ToolSpec kComb{"comb", {104, 760}, {0, 0}, {0, 0}, false, true};
//   kit::Tool comb{&kComb, combIcon, combHand, nullptr};
//   kit::pickUp(*this, comb, activeTool, 1);           // touch began on the icon
//   kit::followFinger(comb, touchPoint, scaling());    // each touch move
//   kit::putDown(comb, scaling());                     // touch ended
//
// A tool whose drag opens a close-up is one ToolToCloseUp row of member pointers into the level
// (icon, hand, hint, target, opening timer, flags); closeUpToolBegan/Moved/Ended play it.
//
// Everything the kit creates (emitters, actions) belongs to the scene graph.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/action.hpp"
#include "engine/audio.hpp"
#include "engine/geometry.hpp"
#include "engine/node.hpp"
#include "engine/particles.hpp"
#include "engine/sprite.hpp"

namespace game {
class LevelFrame;
}

namespace game::kit {

// The screen's scaling: design position (x, y) is drawn at (x * sx, y * sy); `visible` is the
// visible size in screen points (the crossed offsets below read it).
struct Scaling {
    float sx = 1;
    float sy = 1;
    engine::Size visible{768, 1024};

    engine::Vec2 at(engine::Vec2 design) const { return {design.x * sx, design.y * sy}; }
    // Offsets of tool hands and probes are written as (a, b) and mean (a * W / 1024, b * H / 768)
    // screen points: the divisors are crossed with respect to sx and sy.
    engine::Vec2 crossed(engine::Vec2 ab) const {
        return {ab.x * visible.width / 1024.0f, ab.y * visible.height / 768.0f};
    }
};

// Reads the level's scaling and the director's visible size.
Scaling scalingOf(const LevelFrame& level);

// Off-screen parking places, in screen points (not scaled): emitters not in use, probes not used.
constexpr engine::Vec2 kParkedEmitter{2000, 2000};
constexpr engine::Vec2 kParkedProbe{10000, 10000};

// One row of a level's tool table.
struct ToolSpec {
    const char* name;          // for logs
    engine::Vec2 panel;        // design position of the icon on the panel
    engine::Vec2 handOffset;   // hand picture from the finger, crossed units; (0, 0) = at it
    engine::Vec2 probeOffset;  // probe from the finger, crossed units (tools with a probe)
    bool hasProbe;
    bool iconBackToPanel;  // put down: the icon is placed at `panel` again
};

// A tool row bound to its sprites (probe may be null).
struct Tool {
    const ToolSpec* row = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* probe = nullptr;
};

// Whether every entry of a done-array (1 = done) is done.
template <std::size_t N>
bool allDone(const int (&entries)[N]) {
    for (int e : entries)
        if (e != 1) return false;
    return true;
}

// ---- hit tests (boxes as they are now, visible or not) ----------------------------------------
bool tapped(const engine::Node* node, engine::Vec2 touch);
bool touches(const engine::Node* a, const engine::Node* b);

// ---- creating sprites ---------------------------------------------------------------------
// Adds a sprite of `picture` to `parent` at design position `design`, scaled by (sx, sy), at
// `z`; hidden when asked.
engine::Sprite* addScaled(engine::Node* parent, const Scaling& s, const char* picture,
                          engine::Vec2 design, int z, bool hidden = false);

// ---- picking up, following, putting down ------------------------------------------------------
// The click, the icon's pulse stops (it keeps the scale it had reached), activeTool = code.
void pickUp(LevelFrame& level, const Tool& tool, int& activeTool, int code);
// Hides the icon, shows the hand at the finger plus its offset, and puts the probe at its offset.
void followFinger(const Tool& tool, engine::Vec2 touch, const Scaling& s);
// The hand hides and the icon shows again at once (back on its panel slot when the row says so).
void putDown(const Tool& tool, const Scaling& s);

// Touch began: if the icon's box holds the finger, the tool is picked up (pickUp) and its hint
// hand shows (when it has one). Returns whether it was picked up.
bool pickUpAt(LevelFrame& level, const Tool& tool, engine::Sprite* hint, int& activeTool, int code);
// Touch ended: the hint hides, the tool is put down (putDown), its icon stays still from now on
// or pulses again, and activeTool is 0.
void letGo(const Tool& tool, engine::Sprite* hint, bool stayStill, const Scaling& s,
           int& activeTool);
// A move: when `tip` (the tool's hand or probe) touches `target`, the hint hides, the close-up's
// opening timer is asked for and `reached` is 1. The test runs at every move, so the timer is
// asked for again while it is pending (and then not scheduled twice). Returns whether it touched.
template <class L>
bool reachToOpen(L& level, const engine::Node* tip, const engine::Node* target,
                 engine::Sprite* hint, void (L::*open)(float), float delay, int& reached) {
    if (!touches(tip, target)) return false;
    hint->setVisible(false);
    level.scheduleOnce(open, delay);
    reached = 1;
    return true;
}

// ---- running effects ------------------------------------------------------------------------
// Scale to (1.1 sx, 1.1 sy) in 0.3 s and back to (sx, sy) in 0.3 s, for ever.
void pulse(engine::Node* node, const Scaling& s);
// Move to `far` in 0.4 s and back to `near` in 0.4 s, for ever (design points).
void bob(engine::Node* node, const Scaling& s, engine::Vec2 far, engine::Vec2 near);
// Move to the design point (x, -500) in 0.5 s, below the screen; it stays there.
void fallAway(engine::Node* node, const Scaling& s, float x);

// ---- rewards --------------------------------------------------------------------------------
struct StarsSpec {
    const char* file;  // "Clean Stars.plist" or "White Stars.plist"
    int z;
    bool scaled;  // uniform scale sx then sy (so it ends at sy), or left at 1
};
// The bell (if sound is on) and a new emitter at the design point; the scene owns it.
engine::Emitter* successStars(LevelFrame& level, const StarsSpec& stars, engine::Vec2 design);
// Emitter without the bell (for rewards that ring on their own).
engine::Emitter* addStars(engine::Node* parent, const Scaling& s, const StarsSpec& stars,
                          engine::Vec2 design);
void parkEmitter(engine::Node* emitter);
void parkProbe(engine::Node* probe);

// ---- opacity steps ------------------------------------------------------------------------
enum class Step { Stepped, Reward, Done };

// Fade: above `floor` the opacity drops by `step`, Reward when it lands exactly on `rewardAt`;
// at `floor` or below it is set to 0 and the sprite is Done (again, if it already was).
struct FadeSpec {
    int step;
    int floor;
    int rewardAt;
};
Step fadeStep(engine::Node* node, const FadeSpec& row);

// Fill: above `ceiling` the opacity is set to 255 and the sprite is Done; otherwise it rises by
// `step`, Reward when it lands exactly on `rewardAt`.
struct FillSpec {
    int step;
    int ceiling;
    int rewardAt;
};
Step fillStep(engine::Node* node, const FillSpec& row);

// ---- sounds and flip-books --------------------------------------------------------------------
// Plays `file` once as an effect when sound is on.
void playEffect(const char* file);
// A tool's short flip-book at a hit (a snip, a squeeze): a new animation of the two pictures,
// 0.1 s each, kept in `animation`, its animate action kept in `animate` and run once on `hand`.
// Each hit starts a new one, also while an earlier one still runs.
void flipOnce(engine::Sprite* hand, const char* first, const char* second,
              engine::AnimationPtr& animation, engine::ActionPtr& animate);

// ---- looping sounds ----------------------------------------------------------------------
// The scrub sound starts on the first hit of a drag (sound on, not yet playing) and stops when
// the tool is put down. The level keeps the plain on-flag and id; the frame stops what is still
// sounding when the level is left.
void startLoopOnce(LevelFrame& level, const char* file, int& on, engine::EffectId& id);
void stopLoopIfOn(LevelFrame& level, int& on, engine::EffectId id);

// ---- close-ups --------------------------------------------------------------------------------
// A close-up is a backdrop, a close-up picture and its items over the scene, with a close button
// that waits dimmed until the close-up's task is done. While one is open the settings menu is
// locked.
constexpr int kCloseDim = 120;

// "closeBtn.png" at the design point, dimmed, hidden until its close-up opens.
engine::Sprite* addCloseButton(engine::Node* parent, const Scaling& s, engine::Vec2 design, int z);
// Shows or hides sprites, in the order given.
void setShown(std::initializer_list<engine::Node*> nodes, bool shown);
// The menu is locked and the close-up's sprites show, in the order given.
void openCloseUp(LevelFrame& level, std::initializer_list<engine::Node*> parts);
// The menu is unlocked and the close-up's sprites hide.
void closeCloseUp(LevelFrame& level, std::initializer_list<engine::Node*> parts);
// The close-up's task is done: the button is armed, fully opaque and pulsing.
void armClose(engine::Sprite* button, bool& armed, const Scaling& s);
// A button that serves the next close-up too goes back to dim and still.
void dimClose(engine::Sprite* button);
// Touch began on an armed button: when its box holds the finger, the click, the closing timer
// asked for in 0.1 s, and the button is disarmed.
template <class L>
void tapClose(L& level, const engine::Sprite* button, void (L::*close)(float), bool& armed) {
    if (!tapped(button, level.touchPoint)) return;
    level.clickedSound();
    level.scheduleOnce(close, 0.1f);
    armed = false;
}

// ---- a tool dragged onto a target opens a close-up ------------------------------------------
// One row per such tool: picked up at its icon (its hint hand shows), its hand follows the
// finger, and at every move on which the hand touches the target the hint hides, the opening
// timer is asked for, `reached` is 1 and the tool's stage is closed. Put down, the icon stays
// still once the target was reached and pulses again otherwise. L is the level's class (a
// LevelFrame with its int activeTool).
template <class L>
struct ToolToCloseUp {
    const ToolSpec* tool;
    int code;  // activeTool while it is held
    engine::Sprite* L::*icon;
    engine::Sprite* L::*hand;
    engine::Sprite* L::*hint;
    engine::Sprite* L::*target;
    void (L::*open)(float);
    float delay;
    int L::*reached;
    bool L::*stage;
};

template <class L>
Tool toolOf(const L& level, const ToolToCloseUp<L>& row) {
    return {row.tool, level.*row.icon, level.*row.hand, nullptr};
}
template <class L>
void closeUpToolBegan(L& level, const ToolToCloseUp<L>& row) {
    pickUpAt(level, toolOf(level, row), level.*row.hint, level.activeTool, row.code);
}
template <class L>
void closeUpToolMoved(L& level, const ToolToCloseUp<L>& row) {
    followFinger(toolOf(level, row), level.touchPoint, scalingOf(level));
    if (reachToOpen(level, level.*row.hand, level.*row.target, level.*row.hint, row.open, row.delay,
                    level.*row.reached)) {
        level.*row.stage = false;
    }
}
template <class L>
void closeUpToolEnded(L& level, const ToolToCloseUp<L>& row) {
    letGo(toolOf(level, row), level.*row.hint, level.*row.reached == 1, scalingOf(level),
          level.activeTool);
}

}  // namespace game::kit
