// Tool kit: the mechanics every level's tools share, written once and fed per-level tables.
//
// A level describes each tool by one ToolSpec row (panel slot, hand and probe offsets) and binds
// the row to its sprites in a Tool. The kit then does the common moves: picking a tool up (click,
// the icon's pulse stops, activeTool set), the hand picture and probe following the finger,
// putting it down (hand hidden, icon back at once), the pulse of the tool or button to use next,
// the bob of a hint hand, falling away below the screen, the stars of a success, the fade and
// fill steps of dirt and gel, and the looping scrub sound. Stage logic (which flag, which
// reward) stays in the level; nothing here knows one level from another.
//
//   const kit::ToolSpec kComb{"comb", {104, 760}, {0, 0}, {0, 0}, false, true};
//   kit::Tool comb{&kComb, combIcon, combHand, nullptr};
//   kit::pickUp(*this, comb, activeTool, 1);           // touch began on the icon
//   kit::followFinger(comb, touchPoint, scaling());    // each touch move
//   kit::putDown(comb, scaling());                     // touch ended
//
// Everything the kit creates (emitters, actions) belongs to the scene graph.
#pragma once

#include <memory>
#include <string>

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

// ---- looping sounds ----------------------------------------------------------------------
// The scrub sound starts on the first hit of a drag (sound on, not yet playing) and stops when
// the tool is put down. The level keeps the plain on-flag and id; the frame stops what is still
// sounding when the level is left.
void startLoopOnce(LevelFrame& level, const char* file, int& on, engine::EffectId& id);
void stopLoopIfOn(LevelFrame& level, int& on, engine::EffectId id);

}  // namespace game::kit
