// Tool kit: the mechanics every level's tools share, written once and fed per-level tables.
//
// A level describes each tool by one ToolSpec row and binds the row to its sprites in a Tool;
// stage logic (which flag, which reward, which stage is next) stays in the level. Nothing here
// knows one level from another. Everything the kit creates belongs to the scene graph.
//
// The calls a level uses, each with an example (s is the level's scaling(), `this` the level):
//
// Placing sprites (addScaled and placeSprite come from game/screen.hpp):
//   lion = kit::addScaled(this, s, "L2_lion.png", {381, 463}, 3);          // design point, scaled
//   arrow = kit::addScaled(this, s, "arrow_up.png", {476, 300}, 55, true);  // hidden at first
//   probe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);               // z -1, parked
//   foam = kit::addParkedEmitter(this, "ToothBrushPaticle.plist", 51, s.sx);
//   closeButton = kit::addCloseButton(this, s, {623, 698}, 102);           // dimmed, hidden
//
// A tool row (designated fields; offsets in design units or crossed W/1024, H/768 units):
//   const kit::ToolSpec kBrush{.name = "tartar brush", .panel = {105, 761},
//       .hand = kit::designUnits(-1, 1), .probe = kit::designUnits(-60, 60), .carriedZ = 100,
//       .companion = kit::designUnits(-60, 60), .companionZ = 99};
//   kit::Tool brush{&kBrush, brushIcon, brushHand, brushProbe, brushFoam};
//
// Picking up, carrying, putting down:
//   if (kit::pickUpAt(*this, brush, nullptr, activeTool, 2)) kit::showUndoneHints({a1, a2}, done);
//   kit::followFinger(brush, touchPoint, s);  // icon hides; hand, probe, companion follow
//   kit::letGo(brush, hint, allClean, s, activeTool);  // icon back; pulses unless it stays still
// pickUp puts a tool still held from a cancelled touch down first (its loop stops, its hand hides).
//
// The tweezers and the drier (Levels 3, 4 and 5) are ready-made rows; the level gives the panel
// place, the z the tweezers are raised to and whether their icon's pulse goes on while held:
//   const kit::ToolSpec kTweezers = kit::tweezersRow({105, 616}, 100, false);
//   const kit::ToolSpec kDrier = kit::drierRow({108, 315});   // air rides at z 550, then parks
//   if (kit::carryOnTip(tweezers, piece, s)) loadTweezer();   // piece at the tip, kept on screen
//   kit::pinch(tweezersHand, tweezersAnimation, tweezersAnimate);  // the tweezers' flip-book
//   if (kit::airMeets(drier, germ)) { ... }                   // the air's box (a point) on it
//
// Hit tests (boxes as they are now, visible or not):
//   if (kit::tapped(face, touchPoint)) { ... }
//   if (kit::touches(probe, tartar)) { ... }
//
// Running effects:
//   kit::pulse(icon, s);                          // 1.1 and back to 1.0, 0.3 s each, for ever
//   kit::pulse(spareTooth, s, kit::kPulseLarge);  // 1.1 and 1.2; a new pulse replaces the old
//   kit::bob(arrow, s, {476, 310}, {476, 300});   // to the far point and back, 0.4 s each
//   kit::fallAway(nail, s, 300);                  // to (300, -500) in 0.5 s
//   kit::fallTo(food, s, {430, -500}, 1.0f);      // its own target and duration
//
// Hint arrows, one per piece:
//   kit::showUndoneHints({arrow1, arrow2, arrow3}, foodRemoved);  // shown while not done
//   kit::parkHintForGood(arrow1);                 // bob stopped, hidden, off screen for good
//   kit::showGroupHint(arrow, stainCleaned, 1, 4);  // one arrow while any of entries 1..4 is left
//
// Rewards (the bell is the caller's choice, always guarded by the sound flag):
//   kit::reward(this, s, kCleanStars, {396, 470}, kit::Bell::Ring);
//   kit::reward(this, s, kCleanStars, {451, 366}, kit::Bell::Silent);
//   kit::parkEmitter(foam); kit::parkProbe(probe);
//
// Opacity steps:
//   const kit::Step step = kit::fadeStep(tartar, kTartarFade);   // Stepped, Reward or Done
//   if (step == kit::Step::Reward) scheduleOnce(&LevelScreen2::DownParticle, 1.0f);
//   if (step == kit::Step::Done) tartarCleaned[0] = 1;            // (kit::fillStep rises)
//
// Sounds (playEffect comes from game/sound_flag.hpp):
//   playEffect("Twizzer.mp3");                                      // once, if sound is on
//   kit::startLoopOnce(*this, "Mask.mp3", scrubSoundOn, scrubSoundId);  // first hit of a drag
//   kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);              // put down
//   kit::flipOnce(hand, "L2_forcepsclose02.png", "L2_forcepsclose01.png", anim, animate);
//
// Close-ups (the settings menu is locked while one is open):
//   kit::openCloseUp(*this, {popupBg, popupBack, popupClose, piece1, piece2});
//   kit::armClose(popupClose, closeArmed, s);     // task done: opaque and pulsing
//   kit::tapClose(*this, popupClose, &L::Close, closeArmed);     // closes through a 0.1 s timer
//   kit::tapCloseNow(*this, popupClose, &L::Close, closeArmed);  // closes at the tap
//   kit::closeCloseUp(*this, {popupBg, popupBack, popupClose, piece1, piece2});
//   kit::dimClose(popupClose);                    // back to dim and still, for the next close-up
//   kit::reachToOpen(*this, probe, target, hint, &L::Open, 0.1f, reached);  // timer
//   kit::reachToOpenNow(*this, hand, target, hint, &L::Open, reached);     // at the move
//
// A tool whose drag onto a target opens a close-up is one ToolToCloseUp row of member pointers:
//   const kit::ToolToCloseUp<L1> kComb{.tool = &kCombRow, .code = 1, .icon = &L1::combIcon, ...};
//   if (combStage) kit::closeUpToolBegan(*this, kComb);   // and closeUpToolMoved / Ended
#pragma once

#include <cassert>
#include <climits>
#include <cstddef>
#include <initializer_list>

#include "engine/action.hpp"
#include "engine/audio.hpp"
#include "engine/geometry.hpp"
#include "engine/node.hpp"
#include "engine/particles.hpp"
#include "engine/sprite.hpp"
#include "game/screen.hpp"
#include "game/sound_flag.hpp"

namespace game {
class LevelFrame;
}

namespace game::kit {

using game::addScaled;
using game::placeSprite;
using game::Scaling;

// Off-screen parking places, in screen points (not scaled): emitters not in use, probes not used.
constexpr engine::Vec2 kParkedEmitter{2000, 2000};
constexpr engine::Vec2 kParkedProbe{10000, 10000};

// ---- offsets from the finger ----------------------------------------------------------------
// An offset either in design units, scaled by (sx, sy), or in crossed units (a, b) that mean
// (a * W / 1024, b * H / 768) screen points.
struct Offset {
    bool crossed = false;
    engine::Vec2 by{0, 0};
};
constexpr Offset designUnits(float x, float y) {
    return {false, {x, y}};
}
constexpr Offset crossedUnits(float a, float b) {
    return {true, {a, b}};
}
inline engine::Vec2 offsetOf(const Scaling& s, const Offset& o) {
    return o.crossed ? s.crossed(o.by) : s.at(o.by);
}

// ---- tools ----------------------------------------------------------------------------------
// The hand, or a companion, keeps the z it was made with.
constexpr int kKeepZ = INT_MIN;

// One row of a level's tool table.
struct ToolSpec {
    const char* name = "";        // for logs
    engine::Vec2 panel{0, 0};     // design position of the icon on the panel
    Offset hand{};                // hand picture from the finger; (0, 0) = at it
    Offset probe{};               // the probe (the tool's tip) from the finger
    int carriedZ = kKeepZ;        // z the hand is raised to while carried
    bool pickUpStopsIcon = true;  // false: the icon's pulse goes on, unseen, while it is held
    bool iconBackToPanel = true;  // put down: the icon is placed at `panel` again
    Offset companion{};           // an emitter or picture that rides with the hand
    int companionZ = kKeepZ;      // z the companion is raised to while carried
    bool companionParks = true;   // put down: the companion is parked (an emitter) or hidden
};

// A tool row bound to its sprites (probe and companion may be null).
struct Tool {
    const ToolSpec* row = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* probe = nullptr;
    engine::Node* companion = nullptr;
};

// The click, the icon's pulse stops (it keeps the scale it had reached, unless the row keeps it
// pulsing), activeTool = code. A different tool still held (its touch was cancelled) is first
// put down by the level's own touch-end block.
void pickUp(LevelFrame& level, const Tool& tool, int& activeTool, int code);
// Touch began: if the icon's box holds the finger, the tool is picked up (pickUp) and its hint
// shows (when it has one). Returns whether it was picked up.
bool pickUpAt(LevelFrame& level, const Tool& tool, engine::Sprite* hint, int& activeTool, int code);
// Hides the icon, shows the hand (raised to its z) at the finger plus its offset, and places the
// probe and the companion (shown, raised) at theirs.
void followFinger(const Tool& tool, engine::Vec2 touch, const Scaling& s);
// The hand hides and the icon shows again at once (back on its panel slot when the row says so);
// the companion is parked or hidden.
void putDown(const Tool& tool, const Scaling& s);
// Touch ended: the hint hides, the tool is put down (putDown), its icon stays still from now on
// or pulses again, and activeTool is 0.
void letGo(const Tool& tool, engine::Sprite* hint, bool stayStill, const Scaling& s,
           int& activeTool);

// The tweezers: the hand about one unit right of and above the finger, the tip (the probe) at
// (-60, +50) crossed units, about (-45, +66.7) design units from the finger.
constexpr ToolSpec tweezersRow(engine::Vec2 panel, int carriedZ, bool pickUpStopsIcon = true) {
    return {.name = "tweezers",
            .panel = panel,
            .hand = crossedUnits(1, 1),
            .probe = crossedUnits(-60, 50),
            .carriedZ = carriedZ,
            .pickUpStopsIcon = pickUpStopsIcon};
}
// The drier: the hand one unit left of and above the finger, raised to z 500; its air (the
// companion emitter) at the nozzle, (-70, +68), raised to z 550 and parked when put down.
constexpr ToolSpec drierRow(engine::Vec2 panel) {
    return {.name = "drier",
            .panel = panel,
            .hand = designUnits(-1, 1),
            .carriedZ = 500,
            .companion = designUnits(-70, 68),
            .companionZ = 550};
}

// A piece held by the tweezers' tip: when the probe touches `piece`, the piece is put at the
// probe, moved in just as far as keeps it wholly on screen (a finger at the edge, or a mouse
// dragged out of the window, never carries it out of sight). Returns whether it touched.
bool carryOnTip(const Tool& tweezers, engine::Node* piece, const Scaling& s);
// Moves `node` the least distance that puts its whole box inside the visible area (a box
// larger than the screen is centred on it along that axis).
void keepOnScreen(engine::Node* node, const Scaling& s);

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
// Whether a drier's (or any tool's) companion meets `target`: an emitter's box is the point at
// its position, so the air hits what holds that point.
bool airMeets(const Tool& tool, const engine::Node* target);

// ---- creating sprites -----------------------------------------------------------------------
// A probe: an invisible-by-place small sprite at z -1 (behind the background), scaled by
// (k sx, k sy), parked off screen until a move places it.
engine::Sprite* addProbe(engine::Node* parent, const Scaling& s, const char* picture,
                         float k = 1.0f);
// An emitter that waits off screen until a tool carries it, with a uniform scale.
engine::Emitter* addParkedEmitter(engine::Node* parent, const char* file, int z, float scale);

// ---- running effects ------------------------------------------------------------------------
// The tag of a pulse's action, so a new pulse can replace the one running, and a page's tests
// can see what a child is shown to use next (game/stage_cue.hpp).
constexpr int kPulseTag = 0x7075;  // "pu"
// The two scales a pulse goes between, times (sx, sy).
struct PulseSpec {
    float high = 1.1f;
    float low = 1.0f;
};
constexpr PulseSpec kPulse{1.1f, 1.0f};
constexpr PulseSpec kPulseLarge{1.1f, 1.2f};
// Scale to `high` in 0.3 s and to `low` in 0.3 s, for ever. A pulse asked for on a node that
// already pulses replaces it (the newest would win anyway), so pulses never pile up.
void pulse(engine::Node* node, const Scaling& s, const PulseSpec& pair = kPulse);
// Move to `far` in 0.4 s and back to `near` in 0.4 s, for ever (design points).
void bob(engine::Node* node, const Scaling& s, engine::Vec2 far, engine::Vec2 near);
// Move to the design point (x, -500), below the screen, in `seconds`; it stays there.
void fallAway(engine::Node* node, const Scaling& s, float x, float seconds = 0.5f);
// Move to the design point `to` in `seconds`.
void fallTo(engine::Node* node, const Scaling& s, engine::Vec2 to, float seconds);

// ---- hint arrows ------------------------------------------------------------------------------
// Arrow k shows while entry k of `done` is not 1 and hides once it is; arrows and entries pair
// up in order.
template <std::size_t N>
void showUndoneHints(std::initializer_list<engine::Node*> arrows, const int (&done)[N]) {
    assert(arrows.size() == N && "one hint arrow per done entry");
    std::size_t k = 0;
    for (engine::Node* arrow : arrows) arrow->setVisible(k < N && done[k++] != 1);
}
// An arrow whose piece is gone for good: its bob stops first (so it cannot walk back on screen),
// then it hides and waits at the emitters' parking place.
void parkHintForGood(engine::Node* arrow);
// One arrow for a group of pieces, entries first..last of `done`: it shows while any of them is
// not 1 and hides once they all are.
template <std::size_t N>
void showGroupHint(engine::Node* arrow, const int (&done)[N], std::size_t first, std::size_t last) {
    assert(first <= last && last < N && "the group lies inside the done array");
    bool undone = false;
    for (std::size_t k = first; k <= last && k < N; ++k) undone = undone || done[k] != 1;
    arrow->setVisible(undone);
}

// ---- rewards --------------------------------------------------------------------------------
struct StarsSpec {
    const char* file;  // "Clean Stars.plist" or "White Stars.plist"
    int z;
    bool scaled;  // uniform scale sx then sy (so it ends at sy), or left at 1
};
// Whether a reward rings "Bell.mp3" (when sound is on) with its stars.
enum class Bell { Ring, Silent };
// The bell (when asked and sound is on) and a new emitter of stars at the design point.
engine::Emitter* reward(engine::Node* parent, const Scaling& s, const StarsSpec& stars,
                        engine::Vec2 design, Bell bell);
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
// A tool's short flip-book at a hit (a snip, a squeeze): a new animation of the two pictures,
// 0.1 s each, kept in `animation`, its animate action kept in `animate` and run once on `hand`.
// Each hit starts a new one, also while an earlier one still runs.
void flipOnce(engine::Sprite* hand, const char* first, const char* second,
              engine::AnimationPtr& animation, engine::ActionPtr& animate);
// The tweezers pinch: "L3_tweezers_1.png" then "L3_tweezers_3.png", once (flipOnce).
void pinch(engine::Sprite* hand, engine::AnimationPtr& animation, engine::ActionPtr& animate);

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
// The same, closing at the tap itself.
template <class L>
void tapCloseNow(L& level, const engine::Sprite* button, void (L::*close)(), bool& armed) {
    if (!tapped(button, level.touchPoint)) return;
    level.clickedSound();
    (level.*close)();
    armed = false;
}

// A move: when `tip` (the tool's hand or probe) touches `target`, the hint hides, the close-up's
// opening timer is asked for and `reached` is 1. The test runs at every move, so the timer is
// asked for again while it is pending (and then not scheduled twice). Returns whether it touched.
template <class L>
bool reachToOpen(L& level, const engine::Node* tip, const engine::Node* target,
                 engine::Sprite* hint, void (L::*open)(float), float delay, int& reached) {
    if (!touches(tip, target)) return false;
    if (hint) hint->setVisible(false);
    level.scheduleOnce(open, delay);
    reached = 1;
    return true;
}
// The same, opening at the move itself (and again at every move that still touches).
template <class L>
bool reachToOpenNow(L& level, const engine::Node* tip, const engine::Node* target,
                    engine::Sprite* hint, void (L::*open)(), int& reached) {
    if (!touches(tip, target)) return false;
    if (hint) hint->setVisible(false);
    (level.*open)();
    reached = 1;
    return true;
}

// ---- a tool dragged onto a target opens a close-up ------------------------------------------
// One row per such tool: picked up at its icon (its hint shows), its hand follows the finger,
// and at every move on which the hand touches the target the hint hides, the opening timer is
// asked for, `reached` is 1 and the tool's stage is closed. Put down, the icon stays still once
// the target was reached and pulses again otherwise. L is the level's class (a LevelFrame with
// its int activeTool).
template <class L>
struct ToolToCloseUp {
    const ToolSpec* tool = nullptr;
    int code = 0;  // activeTool while it is held
    engine::Sprite* L::*icon = nullptr;
    engine::Sprite* L::*hand = nullptr;
    engine::Sprite* L::*hint = nullptr;
    engine::Sprite* L::*target = nullptr;
    void (L::*open)(float) = nullptr;
    float delay = 0;
    int L::*reached = nullptr;
    bool L::*stage = nullptr;
};

template <class L>
Tool toolOf(const L& level, const ToolToCloseUp<L>& row) {
    return {row.tool, level.*row.icon, level.*row.hand, nullptr, nullptr};
}
template <class L>
void closeUpToolBegan(L& level, const ToolToCloseUp<L>& row) {
    pickUpAt(level, toolOf(level, row), level.*row.hint, level.activeTool, row.code);
}
template <class L>
void closeUpToolMoved(L& level, const ToolToCloseUp<L>& row) {
    followFinger(toolOf(level, row), level.touchPoint, level.scaling());
    if (reachToOpen(level, level.*row.hand, level.*row.target, level.*row.hint, row.open, row.delay,
                    level.*row.reached)) {
        level.*row.stage = false;
    }
}
template <class L>
void closeUpToolEnded(L& level, const ToolToCloseUp<L>& row) {
    letGo(toolOf(level, row), level.*row.hint, level.*row.reached == 1, level.scaling(),
          level.activeTool);
}

}  // namespace game::kit
