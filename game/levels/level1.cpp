/*
 * Runs the level as a chain of stages: combing out lice, finding keys with tool 2, fitting a
 * collar, cutting nails on four legs and sponging off dirt. A new touch is routed by the stage
 * flags, while moves and lifts are routed by activeTool, the code of the tool in hand. Dragging a
 * tool to its target opens a close-up, the work there arms its close button, and the closing
 * callback raises the next stage's flag. Constant tables tie numbered items to the level's
 * sprites, flags and callbacks through member pointers. The sprites must be built before a touch
 * arrives, because the handlers use those fields directly.
 */
#include "game/levels/level1.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/action.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

namespace {

using engine::Sprite;
using engine::Vec2;
using kit::Step;
using L1 = LevelScreen1;

// The tools on the panel. The nail tool's hand and tip sit left of the finger, in crossed units;
// the nail tool and the sponge show again where they are when put down.
const kit::ToolSpec kComb{.name = "comb", .panel = {104, 760}};
const kit::ToolSpec kTool2{.name = "tool 2", .panel = {102, 612}};
const kit::ToolSpec kNailTool{.name = "nail tool",
                              .panel = {111, 317},
                              .hand = kit::crossedUnits(-50, 1),
                              .probe = kit::crossedUnits(-180, 1),
                              .iconBackToPanel = false};
const kit::ToolSpec kSponge{.name = "sponge", .panel = {108, 173}, .iconBackToPanel = false};

// Tool codes held in activeTool (the nail tool's, one per leg, are in the leg table).
constexpr int kCombCode = 1;
// Every code has to differ from the others, including 8, 10, 12 and 14 in the leg table, because
// activeTool alone decides which handler gets a move or a lift. Zero is taken as well:
// initLevelState uses it for no tool in hand.
constexpr int kTool2Code = 4;
constexpr int kSpongeCode = 16;

// The two tools whose drag onto the dog opens a close-up: the comb onto the lice, tool 2 onto
// the hole cover.
const kit::ToolToCloseUp<L1> kCombToLice{.tool = &kComb,
                                         .code = kCombCode,
                                         .icon = &L1::combIcon,
                                         .hand = &L1::combHand,
                                         .hint = &L1::liceHint,
                                         .target = &L1::liceOverlay,
                                         .open = &L1::CombPopupOpen,
                                         .delay = 0.5f,
                                         .reached = &L1::combReachedLice,
                                         .stage = &L1::combStage};
// The fields are member pointers, not sprites, so the table can be constant and exist before any
// level does. The kit functions get the level as a separate argument and apply the pointers to it.
const kit::ToolToCloseUp<L1> kTool2ToHole{.tool = &kTool2,
                                          .code = kTool2Code,
                                          .icon = &L1::tool2Icon,
                                          .hand = &L1::tool2Hand,
                                          .hint = &L1::holeHint,
                                          .target = &L1::holeCover,
                                          .open = &L1::Tool2PopupOpen,
                                          .delay = 0.5f,
                                          .reached = &L1::tool2ReachedHole,
                                          .stage = &L1::tool2Stage};

const kit::StarsSpec kSuccessStars{"Clean Stars.plist", 200, true};
const kit::StarsSpec kDirtStars{"Clean Stars.plist", 250, false};
const kit::FadeSpec kDirtFade{3, 3, 3};

const Vec2 kCentre{384, 512};
const Vec2 kCloseSpot{623, 698};
// Puts the close button above the close-up's two backing pictures, which are at 100 and 101. New
// close-up layers have to fit around this value.
constexpr int kCloseZ = 102;

// The five lice: the live louse and its dead twin, their start, z, and the four moves of their
// loop (seconds, design point).
struct Louse {
    Sprite* L1::*live;
    Sprite* L1::*dead;
    Vec2 start;
    // Stays under 105, the z of hairFront, so that the front hair covers the crawling lice.
    int z;
    struct {
        float seconds;
        // An absolute point, not a distance to travel. The fourth move has to end at start, or the
        // louse would take a different path from the second round on.
        Vec2 to;
    } moves[4];
};
// Louse 1, for example, goes down the left side, across, up and back in 2.0 + 1.2 + 2.0 + 1.0 =
// 6.2 seconds; the other four loops last 6.5 seconds each. Row order gives the louse its number,
// which also picks its pictures and its louseKilled entry.
const Louse kLice[5] = {
    {&L1::louse1,
     &L1::deadLouse1,
     {200, 645},
     102,
     {{2.0f, {200, 210}}, {1.2f, {560, 210}}, {2.0f, {560, 645}}, {1.0f, {200, 645}}}},
    {&L1::louse2,
     &L1::deadLouse2,
     {378, 645},
     103,
     {{1.5f, {390, 208}}, {2.0f, {200, 420}}, {1.0f, {570, 427}}, {2.0f, {378, 645}}}},
    {&L1::louse3,
     &L1::deadLouse3,
     {200, 645},
     104,
     {{2.0f, {560, 210}}, {1.0f, {560, 645}}, {2.0f, {200, 210}}, {1.5f, {200, 645}}}},
    {&L1::louse4,
     &L1::deadLouse4,
     {388, 210},
     102,
     {{1.0f, {564, 413}}, {2.0f, {385, 630}}, {1.5f, {200, 447}}, {2.0f, {388, 210}}}},
    {&L1::louse5,
     &L1::deadLouse5,
     {385, 550},
     103,
     {{2.0f, {500, 300}}, {1.0f, {254, 390}}, {2.0f, {380, 220}}, {1.5f, {385, 550}}}},
};

// The pile in the keys close-up, leaves 1..7 and rocks 1..3: picture, place, z, and for a rock
// where it falls to, for a leaf the timer that marks it gone (every leaf falls to kLeafFallX).
struct Leaf {
    Sprite* L1::*sprite;
    const char* picture;
    Vec2 at;
    // Rises with the leaf number, from 106 to 109, and stays above the keys at 105. pileBegan
    // takes leaves from 7 down to 1, so a higher number must not be given a lower z.
    int z;
    // A scheduled callback receives a time and no leaf number, so each leaf needs a function of
    // its own.
    void (L1::*hide)(float);
};
const Leaf kLeaves[7] = {
    {&L1::leaf1, "L1_leaf1.png", {410, 361}, 106, &L1::Leaf1Hide},
    {&L1::leaf2, "L1_leaf2.png", {481, 466}, 106, &L1::Leaf2Hide},
    {&L1::leaf3, "L1_leaf3.png", {302, 377}, 107, &L1::Leaf3Hide},
    {&L1::leaf4, "L1_leaf4.png", {367, 438}, 107, &L1::Leaf4Hide},
    {&L1::leaf5, "L1_leaf5.png", {393, 535}, 108, &L1::Leaf5Hide},
    {&L1::leaf6, "L1_leaf6.png", {310, 510}, 108, &L1::Leaf6Hide},
    {&L1::leaf7, "L1_leaf7.png", {287, 427}, 109, &L1::Leaf7Hide},
};
struct Rock {
    Sprite* L1::*sprite;
    const char* picture;
    Vec2 at;
    // Only the x of the landing place is given here, in design units; kit::fallAway works out the
    // rest of the drop.
    float fallX;
};
const Rock kRocks[3] = {
    {&L1::rock1, "L1_rock1.png", {317, 327}, 315},
    {&L1::rock2, "L1_rock2.png", {446, 428}, 490},
    {&L1::rock3, "L1_rock3.png", {293, 518}, 293},
};
// One above the highest leaf, in keeping with the rule that all rocks must be gone before a leaf
// can be taken.
constexpr int kRockZ = 110;
constexpr float kLeafFallX = 287;
constexpr float kKeysFallX = 351;
const Vec2 kKeysStars{374, 390};
const Vec2 kCollarStars{500, 413};

// Where cut nails fall to, nail 1..3 of every leg.
const float kNailFallX[3] = {300, 369, 458};

// The four dirty patches: picture, place, the burst called when the patch is almost clean, and
// where its stars appear.
struct Patch {
    Sprite* L1::*sprite;
    const char* picture;
    Vec2 at;
    // Reached through burstOfPatch, which calls the row's function; that function passes its patch
    // number to dirtyParticle, which comes back to this table for burstAt.
    void (L1::*burst)();
    // Set separately from the patch's own place: patch 1 lies at (519.8, 649.8), but its stars
    // appear at (640, 481).
    Vec2 burstAt;
};
// Row order is the patch number, used for dirt(n), dirtDone[n - 1] and dirtyParticle(n) alike, so
// rows can't be swapped without changing those too.
const Patch kPatches[4] = {
    {&L1::dirt1, "L1_dirty_part_01.png", {519.8f, 649.8f}, &L1::Dirty1Paticle, {640, 481}},
    {&L1::dirt2, "L1_dirty_part_02.png", {443.9f, 614.8f}, &L1::Dirty2Paticle, {275, 548}},
    {&L1::dirt3, "L1_dirty_part_03.png", {520.8f, 536.0f}, &L1::Dirty3Paticle, {451, 366}},
    {&L1::dirt4, "L1_dirty_part_04.png", {481.8f, 551.9f}, &L1::Dirty4Paticle, {451, 366}},
};
constexpr int kPatchZ = 10;

// Row n (1-based) of a table, read through one of its sprite fields; null outside the table.
template <class Row, std::size_t N>
Sprite* spriteOf(const L1& level, const Row (&rows)[N], Sprite* L1::*Row::*field, int n) {
    // Two member pointers are resolved in turn: field picks a column of the row, and the pointer
    // found there picks a sprite of the level. For louse(3), rows[2].live holds &L1::louse3, so
    // the result is level.louse3. Numbers 0 and N + 1 both give null, so callers that pass a
    // number from outside have to check.
    return n >= 1 && n <= int(N) ? level.*(rows[n - 1].*field) : nullptr;
}

}  // namespace

// One leg of the nail stage; the four differ only in these values.
struct LevelScreen1::Leg {
    bool L1::*stage;
    // The same tool is used on all four legs, so the code also tells levelTouchMoved and
    // levelTouchEnded which leg is being worked on.
    int toolCode;
    Sprite* L1::*trigger;  // the dog's nail the tool's tip must reach
    void (L1::*open)(float);
    Sprite* L1::*leg;
    Sprite* L1::*nails[3];
    // Separate for each leg although the close button is shared, so that a tap on the button runs
    // the close callback of the right leg.
    bool L1::*closeArmed;
    void (L1::*close)(float);
    // Null for leg 1, so closeLegPopup tests it before use.
    Sprite* L1::*alsoHidden;  // the dog's nail that leaves with this close-up
    Vec2 legAt;               // design places of the leg and its nails in the close-up
    Vec2 nailsAt[3];
};

// Legs 3 and 4 are both opened by touching dogNail3. That is why closing leg 3 hides dogNail2 and
// leaves dogNail3 in place until leg 4 closes. The rows must stay in playing order, since
// closeLegPopup finds the next leg as the next row.
const LevelScreen1::Leg LevelScreen1::kLegs[4] = {
    {&L1::nailStage1,
     8,
     &L1::dogNail1,
     &L1::NailPopupOpen,
     &L1::leg1,
     {&L1::leg1Nail1, &L1::leg1Nail2, &L1::leg1Nail3},
     &L1::nailCloseArmed1,
     &L1::NailPopupClose,
     nullptr,
     {384, 442},
     {{297, 406}, {368, 398}, {457, 393}}},
    {&L1::nailStage2,
     10,
     &L1::dogNail2,
     &L1::NailPopupOpen2,
     &L1::leg2,
     {&L1::leg2Nail1, &L1::leg2Nail2, &L1::leg2Nail3},
     &L1::nailCloseArmed2,
     &L1::NailPopupClose2,
     &L1::dogNail1,
     {384, 443},
     {{317, 389}, {400, 393}, {468, 395}}},
    {&L1::nailStage3,
     12,
     &L1::dogNail3,
     &L1::NailPopupOpen3,
     &L1::leg3,
     {&L1::leg3Nail1, &L1::leg3Nail2, &L1::leg3Nail3},
     &L1::nailCloseArmed3,
     &L1::NailPopupClose3,
     &L1::dogNail2,
     {384, 443},
     {{317, 389}, {400, 393}, {468, 395}}},
    {&L1::nailStage4,
     14,
     &L1::dogNail3,
     &L1::NailPopupOpen4,
     &L1::leg4,
     {&L1::leg4Nail1, &L1::leg4Nail2, &L1::leg4Nail3},
     &L1::nailCloseArmed4,
     &L1::NailPopupClose4,
     &L1::dogNail3,
     {384, 438},
     {{297, 399}, {368, 389}, {446, 377}}},
};

LevelScreen1::LevelScreen1() : LevelFrame(LevelTraits{1, true, true}) {}

std::unique_ptr<engine::Scene> LevelScreen1::makeSameLevel() const {
    return makeScreenScene<LevelScreen1>();
}

// ---- lookups ----------------------------------------------------------------------------------

Sprite* LevelScreen1::louse(int n) const {
    return spriteOf(*this, kLice, &Louse::live, n);
}
Sprite* LevelScreen1::deadLouse(int n) const {
    return spriteOf(*this, kLice, &Louse::dead, n);
}
Sprite* LevelScreen1::leaf(int n) const {
    return spriteOf(*this, kLeaves, &Leaf::sprite, n);
}
Sprite* LevelScreen1::rock(int n) const {
    return spriteOf(*this, kRocks, &Rock::sprite, n);
}
Sprite* LevelScreen1::dirt(int n) const {
    return spriteOf(*this, kPatches, &Patch::sprite, n);
}
Sprite* LevelScreen1::leg(int k) const {
    return spriteOf(*this, kLegs, &Leg::leg, k);
}
Sprite* LevelScreen1::legNail(int k, int n) const {
    // Takes two numbers, so it can't go through spriteOf, but it keeps the same rule: both count
    // from 1, and anything out of range gives null. For leg 2, nail 3 it reads kLegs[1].nails[2],
    // which is leg2Nail3.
    return k >= 1 && k <= 4 && n >= 1 && n <= 3 ? this->*kLegs[k - 1].nails[n - 1] : nullptr;
}
Sprite* LevelScreen1::legTrigger(int k) const {
    return spriteOf(*this, kLegs, &Leg::trigger, k);
}
bool LevelScreen1::nailStage(int k) const {
    // The range tests come first so that the table isn't read with a bad index; a leg number
    // outside 1 to 4 simply counts as not active.
    return k >= 1 && k <= 4 && this->*kLegs[k - 1].stage;
}
bool LevelScreen1::nailCloseArmed(int k) const {
    return k >= 1 && k <= 4 && this->*kLegs[k - 1].closeArmed;
}
// Works backwards from the tool's tip to the finger. The tip is placed at the finger plus the
// scaled probe offset, so subtracting that offset from the target gives the finger position that
// lands the tip on it.
Vec2 LevelScreen1::nailFingerFor(const engine::Node* target) const {
    return target->position() - kit::offsetOf(scaling(), kNailTool.probe);
}

// Put together on each call from the current sprite fields, so it is of use only after
// buildNailPopup has filled them.
kit::Tool LevelScreen1::nailTool() const {
    return {&kNailTool, nailToolIcon, nailToolHand, nailProbe, nullptr};
}
// Has no probe: spongeMoved tests the sponge's hand sprite itself against the dirt.
kit::Tool LevelScreen1::spongeTool() const {
    return {&kSponge, spongeIcon, spongeHand, nullptr, nullptr};
}

// ---- build ------------------------------------------------------------------------------------

void LevelScreen1::initLevelState() {
    combReachedLice = 0;
    for (int& k : louseKilled) k = 0;
    tool2ReachedHole = 0;
    keysFound = 0;
    for (int& g : leafGone) g = 0;
    for (int& g : rockGone) g = 0;
    starsEmitter = nullptr;
    for (auto& legCuts : nailCut)
        for (int& c : legCuts) c = 0;
    nailToolAnimation = nullptr;
    nailToolAnimate = nullptr;
    for (int& s : nailPopupShown) s = 0;
    spongeAnimation = nullptr;
    spongeAnimate = nullptr;
    scrubSoundId = 0;
    scrubSoundOn = 0;
    for (int& d : dirtDone) d = 0;
    // Zero matches no tool code, so moves and lifts do nothing until a tool has been picked up.
    activeTool = 0;
    // The one stage that starts on. Each later stage is switched on by the end of the one before
    // it, so clearing this too would leave the level with no way to begin.
    combStage = true;
    liceStage = false;
    liceCloseArmed = false;
    tool2Stage = false;
    keyPopupStage = false;
    keyCloseArmed = false;
    collarStage = false;
    nailStage1 = nailStage2 = nailStage3 = nailStage4 = false;
    nailCloseArmed1 = nailCloseArmed2 = nailCloseArmed3 = nailCloseArmed4 = false;
    spongeStage = false;
}

void LevelScreen1::buildContent() {
    buildDogAndPanel();
    buildLicePopup();
    buildKeysPopup();
    buildNailPopup();
    buildSponge();
}

// Rows 1 to 18: the scene, the dog and the comb.
void LevelScreen1::buildDogAndPanel() {
    const kit::Scaling s = scaling();
    background = kit::addScaled(this, s, "L1_bg.png", kCentre, 0);
    holeCover = kit::addScaled(this, s, "L1_holeCover.png", {450.9f, 119.6f}, 2);
    toolPanel = kit::addScaled(this, s, "L1_panel.png", {104.5f, 462.1f}, 50);
    dog = kit::addScaled(this, s, "L1_dog.png", {454.9f, 524.0f}, 5);

    // The eyes blink: two frames named from one format, 0.8 s each, for as long as the scene lives.
    std::vector<std::string> eyeFrames;
    // The format puts a literal 0 before the digit, so it gives names of the right form for frames
    // 1 to 9 only.
    for (int i = 1; i <= 2; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "L1_dog_eyesAnim_0%d.png", i);
        eyeFrames.emplace_back(name);
    }
    auto blink = engine::makeAnimation(eyeFrames, 0.8f, 2);
    dogEyes = kit::addScaled(this, s, "L1_dog_eyesAnim_01.png", {454.9f, 524.0f}, 6);
    dogEyes->runAction(engine::repeatForever(engine::animate(blink)));

    liceOverlay = kit::addScaled(this, s, "lice.png", {448.9f, 716.7f}, 10);
    tornCollar = kit::addScaled(this, s, "tornedCollar.png", {502.8f, 423.1f}, 11);
    // The trailing true adds the sprite hidden. It lies one layer above the torn collar at the
    // same part of the dog, and collarBegan swaps which of the two is visible.
    fittedCollar = kit::addScaled(this, s, "Collar_fit.png", {498.8f, 424.1f}, 12, true);
    dogNail1 = kit::addScaled(this, s, "L1_dog_nail_01.png", {461.9f, 229.5f}, 10);
    dogNail2 = kit::addScaled(this, s, "L1_dog_nail_02.png", {500.8f, 230.5f}, 10);
    dogNail3 = kit::addScaled(this, s, "L1_dog_nail_03.png", {533.8f, 234.5f}, 10);
    for (const Patch& patch : kPatches)
        this->*patch.sprite = kit::addScaled(this, s, patch.picture, patch.at, kPatchZ);

    // A tool has two sprites that start at the same place: an icon resting on the panel and a
    // hidden hand for dragging. The comb's icon pulses from the start because its stage is the
    // first; the other tools begin to pulse when their turn comes.
    combIcon = kit::addScaled(this, s, "Comb_tool.png", kComb.panel, 60);
    kit::pulse(combIcon, s);
    combHand = kit::addScaled(this, s, "Comb.png", kComb.panel, 60, true);
    liceHint = kit::addScaled(this, s, "Left_Hand.png", {584, 746}, 15, true);
    kit::bob(liceHint, s, {574, 746}, {584, 746});
}

// Rows 19 to 33: the lice close-up and its crawling lice.
void LevelScreen1::buildLicePopup() {
    const kit::Scaling s = scaling();
    licePopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    licePopupBack = kit::addScaled(this, s, "L1_licesBack.png", {384, 420}, 101, true);
    licePopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    hairFront = kit::addScaled(this, s, "L1_hairFront.png", {384, 420}, 105, true);
    hairFrontCat = kit::addScaled(this, s, "L1_hairFrontCat.png", {384, 420}, 104, true);

    for (int n = 1; n <= 5; ++n) {
        const Louse& row = kLice[n - 1];
        char live[24], dead[24];
        std::snprintf(live, sizeof live, "L1_lice%d.png", n);
        std::snprintf(dead, sizeof dead, "L1_liceDead%d.png", n);
        this->*row.live = kit::addScaled(this, s, live, row.start, row.z, true);
        this->*row.dead = kit::addScaled(this, s, dead, row.start, row.z, true);
        // The crawl begins at build time, long before the close-up is shown, so the lice are
        // already spread along their loops when it opens.
        crawl(n);
    }
}

// Louse n and its dead twin walk the same loop from the same point, so the twin is always where
// the live one is.
void LevelScreen1::crawl(int n) {
    const kit::Scaling s = scaling();
    for (Sprite* louseSprite : {louse(n), deadLouse(n)}) {
        // Declared inside the loop because its contents are moved into the sequence. Each of the
        // two sprites therefore gets a full list of its own actions, with the same timings, which
        // keeps them in step.
        std::vector<engine::ActionPtr> legs;
        for (const auto& m : kLice[n - 1].moves)
            legs.push_back(engine::moveTo(m.seconds, s.at(m.to)));
        louseSprite->runAction(engine::repeatForever(engine::sequence(std::move(legs))));
    }
}

// Rows 34 to 52: tool 2, the keys close-up and the collar.
void LevelScreen1::buildKeysPopup() {
    const kit::Scaling s = scaling();
    tool2Icon = kit::addScaled(this, s, "tool_02_Panel.png", kTool2.panel, 60);
    tool2Hand = kit::addScaled(this, s, "tool_02.png", kTool2.panel, 60, true);
    keyPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    keyPopupBack = kit::addScaled(this, s, "L1_finding_key_back.png", {384, 420}, 101, true);
    keyPopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    holeHint = kit::addScaled(this, s, "Left_Hand.png", {620, 100}, 15, true);
    kit::bob(holeHint, s, {610, 100}, {620, 100});
    // Lies below every leaf and rock. pileBegan doesn't rely on that cover: it tests the pile
    // flags before accepting a tap on the keys.
    keys = kit::addScaled(this, s, "L1_keys.png", {383, 425}, 105, true);
    for (const Leaf& row : kLeaves)
        this->*row.sprite = kit::addScaled(this, s, row.picture, row.at, row.z, true);
    for (const Rock& row : kRocks)
        this->*row.sprite = kit::addScaled(this, s, row.picture, row.at, kRockZ, true);
    rockHint = kit::addScaled(this, s, "Down_Hand.png", {450, 570}, 115, true);
    kit::bob(rockHint, s, {450, 560}, {450, 570});
    // Has no hand sprite, unlike the tools, because the collar is fitted by a tap and not by a
    // drag.
    collarIcon = kit::addScaled(this, s, "colarPanel.png", {106, 465}, 60);
}

// Rows 53 to 76: the nail tool, its probe and the nail close-up with the four legs.
void LevelScreen1::buildNailPopup() {
    const kit::Scaling s = scaling();
    nailToolIcon = kit::addScaled(this, s, "nail_tool.png", kNailTool.panel, 60);
    // At 160 rather than 60, since this hand works inside a close-up whose own layers reach 107;
    // at the panel's z it would be drawn behind them.
    nailToolHand = kit::addScaled(this, s, "nail_tool_01.png", kNailTool.panel, 160, true);
    // The probe is the tool's tip: a small dot behind the background, parked off screen.
    nailProbe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);
    // The backgrounds, close button and magnifier are made once and shared by the four legs. Only
    // the leg and its three nails change from one close-up to the next.
    nailPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    nailPopupBack = kit::addScaled(this, s, "L1_popup_bg.png", {384, 420}, 101, true);
    nailPopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    magnifier = kit::addScaled(this, s, "L1_magnifier.png", {384, 397}, 105, true);
    nailHint = kit::addScaled(this, s, "Down_Hand.png", {496, 327}, 15, true);
    kit::bob(nailHint, s, {496, 317}, {496, 327});

    for (int k = 0; k < 4; ++k) {
        const Leg& row = kLegs[k];
        char name[32];
        std::snprintf(name, sizeof name, "L1_leg_0%d.png", k + 1);
        this->*row.leg = kit::addScaled(this, s, name, row.legAt, 106, true);
        for (int n = 0; n < 3; ++n) {
            // Reuses the buffer that held the leg's picture name. The longest result, such as
            // L1_leg_04_nail_03.png, takes 22 bytes with its terminator, well within the 32.
            std::snprintf(name, sizeof name, "L1_leg_0%d_nail_0%d.png", k + 1, n + 1);
            this->*row.nails[n] = kit::addScaled(this, s, name, row.nailsAt[n], 107, true);
        }
    }
}

// Rows 77 to 79: the sponge.
void LevelScreen1::buildSponge() {
    const kit::Scaling s = scaling();
    spongeIcon = kit::addScaled(this, s, "sponge.png", kSponge.panel, 60);
    spongeHand = kit::addScaled(this, s, "sponge1.png", kSponge.panel, 160, true);
    dirtHint = kit::addScaled(this, s, "Down_Hand.png", {295, 734}, 15, true);
    kit::bob(dirtHint, s, {295, 725}, {295, 735});
}

// ---- touch dispatch -------------------------------------------------------------------------

void LevelScreen1::levelTouchBegan() {
    // The flags are read one after another, not as alternatives, because a close-up's stage and
    // its armed close button can be on together. A flag raised by one handler is also seen further
    // down in the same touch: when pileBegan arms the keys' close button, the test for it follows
    // at once.
    if (combStage) kit::closeUpToolBegan(*this, kCombToLice);
    if (liceStage) liceBegan();
    if (liceCloseArmed)
        kit::tapClose(*this, licePopupClose, &LevelScreen1::CombPopupClose, liceCloseArmed);
    if (tool2Stage) kit::closeUpToolBegan(*this, kTool2ToHole);
    if (keyPopupStage) pileBegan();
    if (keyCloseArmed)
        kit::tapClose(*this, keyPopupClose, &LevelScreen1::Tool2PopupClose, keyCloseArmed);
    if (collarStage) collarBegan();
    for (const Leg& row : kLegs) {
        if (this->*row.stage) {
            kit::pickUpAt(*this, nailTool(), nailHint, activeTool, row.toolCode);
        }
        if (this->*row.closeArmed) {
            kit::tapClose(*this, nailPopupClose, row.close, this->*row.closeArmed);
        }
    }
    if (spongeStage) spongeBegan();
}

// Only one tool is held at a time; each block is the held tool's, tried in the order of the
// tool codes: comb, tool 2, the nail tool on legs 1 to 4, the sponge.
void LevelScreen1::levelTouchMoved() {
    if (activeTool == kCombCode) kit::closeUpToolMoved(*this, kCombToLice);
    if (activeTool == kTool2Code) kit::closeUpToolMoved(*this, kTool2ToHole);
    // The leg number counts from 1 as in the handlers, hence the k - 1 for the table. With code 12
    // in hand, only k = 3 matches and leg 3 gets the move.
    for (int k = 1; k <= 4; ++k)
        if (activeTool == kLegs[k - 1].toolCode) nailMoved(k);
    if (activeTool == kSpongeCode) spongeMoved();
}

void LevelScreen1::levelTouchEnded() {
    if (activeTool == kCombCode) kit::closeUpToolEnded(*this, kCombToLice);
    if (activeTool == kTool2Code) kit::closeUpToolEnded(*this, kTool2ToHole);
    for (int k = 1; k <= 4; ++k)
        if (activeTool == kLegs[k - 1].toolCode) nailEnded(k);
    if (activeTool == kSpongeCode) spongeEnded();
}

// ---- stage 1: the comb and the lice ---------------------------------------------------------

void LevelScreen1::CombPopupOpen(float) {
    // The dead twins are left out of the list on purpose: each stays hidden until its louse has
    // been tapped.
    kit::openCloseUp(*this, {licePopupBg, licePopupBack, licePopupClose, hairFront, hairFrontCat,
                             louse1, louse2, louse3, louse4, louse5});
    liceStage = true;
}

void LevelScreen1::liceBegan() {
    for (int n = 1; n <= 5; ++n) {
        Sprite* live = louse(n);
        if (!kit::tapped(live, touchPoint)) continue;
        BellSound();
        live->stopAllActions();
        deadLouse(n)->stopAllActions();
        live->setVisible(false);
        louseKilled[n - 1] = 1;
        scheduleOnce(&LevelScreen1::DeadLiceShowNHide, 0.2f);
    }
}

// The callback isn't told which louse was tapped, so it goes through all that are marked killed.
// Running again over an earlier one does no harm: scaleTo aims at an absolute scale of 0, which
// that twin has already reached or is shrinking to.
void LevelScreen1::DeadLiceShowNHide(float) {
    for (int n = 1; n <= 5; ++n) {
        if (louseKilled[n - 1] != 1) continue;
        deadLouse(n)->setVisible(true);
        deadLouse(n)->runAction(engine::scaleTo(0.2f, 0.0f));
    }
    // Tested here and not at the tap, so the close button comes alive only with the callback that
    // shows the last dead louse.
    if (kit::allDone(louseKilled)) kit::armClose(licePopupClose, liceCloseArmed, scaling());
}

// The list also holds liceOverlay, which belongs to the dog and not to the close-up, so the lice
// leave the dog as well. Tool 2's stage starts here rather than at the last kill, which keeps it
// out of play while the close-up is still up.
void LevelScreen1::CombPopupClose(float) {
    kit::closeCloseUp(*this, {licePopupBg, licePopupBack, licePopupClose, liceOverlay, hairFront,
                              hairFrontCat, louse1, deadLouse1, louse2, deadLouse2, louse3,
                              deadLouse3, louse4, deadLouse4, louse5, deadLouse5});
    tool2Stage = true;
    kit::pulse(tool2Icon, scaling());
}

// ---- stage 2: tool 2 and the keys -----------------------------------------------------------

void LevelScreen1::Tool2PopupOpen(float) {
    kit::openCloseUp(*this, {keyPopupBg, keyPopupBack, keyPopupClose, keys, leaf1, leaf2, leaf3,
                             leaf4, leaf5, leaf6, leaf7, rock1, rock2, rock3, rockHint});
    keyPopupStage = true;
}

void LevelScreen1::pileBegan() {
    const kit::Scaling s = scaling();
    // Rocks, in the order 3, 2, 1, at any time; each is gone at its tap.
    for (int n = 3; n >= 1; --n) {
        if (!kit::tapped(rock(n), touchPoint)) continue;
        BellSound();
        kit::fallAway(rock(n), s, kRocks[n - 1].fallX);
        // Set at the tap, unlike a leaf's flag. Overlapping rocks can therefore go in one touch,
        // and once the last rock is marked, the leaf loop below may take leaf 7 in that same
        // touch.
        rockGone[n - 1] = 1;
        rockHint->setVisible(false);
    }
    // Leaves from the top of the pile down: leaf n only once the rocks and leaves 7..n+1 are gone.
    auto leavesAboveGone = [this](int n) {
        // For leaf 5 this checks leaves 6 and 7, which are leafGone[5] and leafGone[6]. For leaf 7
        // the loop has nothing to check and the answer is true.
        for (int above = n + 1; above <= 7; ++above)
            if (leafGone[above - 1] != 1) return false;
        return true;
    };
    for (int n = 7; n >= 1; --n) {
        if (!kit::allDone(rockGone) || !leavesAboveGone(n) || !kit::tapped(leaf(n), touchPoint))
            continue;
        BellSound();
        kit::fallAway(leaf(n), s, kLeafFallX);
        // The leaf counts as gone only after 0.3 seconds. Until then the next one down refuses
        // taps, so a single touch can't strip several overlapping leaves.
        scheduleOnce(kLeaves[n - 1].hide, 0.3f);
    }
    const bool pileGone = kit::allDone(rockGone) && kit::allDone(leafGone);
    // Since the last leaf is marked by a timer, the keys can't be taken by the touch that removed
    // it; a further tap is needed.
    if (pileGone && kit::tapped(keys, touchPoint)) {
        kit::fallAway(keys, s, kKeysFallX);
        starsEmitter = kit::reward(this, s, kSuccessStars, kKeysStars, kit::Bell::Ring);
        keysFound = 1;
    }
    // Reads keysFound right after it may have been set, so the tap that takes the keys also arms
    // the close button.
    if (pileGone && keysFound == 1) kit::armClose(keyPopupClose, keyCloseArmed, s);
}

// Turns a leaf number from 1 to 7 into an index. It is called from the seven timers, and its flag
// is what frees the next leaf, or the keys after leaf 1.
void LevelScreen1::leafHidden(int n) {
    leafGone[n - 1] = 1;
}
void LevelScreen1::Leaf1Hide(float) {
    leafHidden(1);
}
void LevelScreen1::Leaf2Hide(float) {
    leafHidden(2);
}
void LevelScreen1::Leaf3Hide(float) {
    leafHidden(3);
}
void LevelScreen1::Leaf4Hide(float) {
    leafHidden(4);
}
void LevelScreen1::Leaf5Hide(float) {
    leafHidden(5);
}
void LevelScreen1::Leaf6Hide(float) {
    leafHidden(6);
}
void LevelScreen1::Leaf7Hide(float) {
    leafHidden(7);
}

// The list adds holeCover, which is part of the scene. It leaves out rockHint, because the first
// rock tap hid it and the close button can't be armed before every rock has been tapped.
void LevelScreen1::Tool2PopupClose(float) {
    kit::closeCloseUp(*this, {keyPopupBg, keyPopupBack, keyPopupClose, keys, leaf1, leaf2, leaf3,
                              leaf4, leaf5, leaf6, leaf7, rock1, rock2, rock3, holeCover});
    tool2Stage = false;
    keyPopupStage = false;
    keyCloseArmed = false;
    tool2Icon->stopAllActions();
    collarStage = true;
    kit::pulse(collarIcon, scaling());
}

// ---- stages 3 and 4: the collar and the nails ------------------------------------------------

void LevelScreen1::collarBegan() {
    if (!kit::tapped(collarIcon, touchPoint)) return;
    collarIcon->stopAllActions();
    tornCollar->setVisible(false);
    fittedCollar->setVisible(true);
    starsEmitter = kit::reward(this, scaling(), kSuccessStars, kCollarStars, kit::Bell::Ring);
    // Cleared at once and not in NailTrue, so a second tap during the one-second wait can't fit
    // the collar and give the reward again.
    collarStage = false;
    scheduleOnce(&LevelScreen1::NailTrue, 1.0f);
}

// Clears all seven flags up to the collar in one go, whichever of them are still on. It is used on
// entering the nail stage and again on entering the sponge stage.
void LevelScreen1::endStagesToCollar() {
    combStage = liceStage = liceCloseArmed = false;
    tool2Stage = keyPopupStage = keyCloseArmed = false;
    collarStage = false;
}

void LevelScreen1::NailTrue(float) {
    endStagesToCollar();
    nailStage1 = true;
    kit::pulse(nailToolIcon, scaling());
}

void LevelScreen1::nailMoved(int k) {
    const Leg& row = kLegs[k - 1];
    const kit::Scaling s = scaling();
    // Has to come first: the tests below compare the probe with the dog's nail and the cut nails,
    // so the tip must already be at this move's position.
    kit::followFinger(nailTool(), touchPoint, s);
    // nailPopupShown is handed over here and tested straight after. Apart from the reset in
    // initLevelState nothing else in the class sets it, so this call is what turns a move from
    // reaching for the dog's nail into cutting.
    kit::reachToOpen(*this, nailProbe, this->*row.trigger, nailHint, row.open, 0.1f,
                     nailPopupShown[k - 1]);
    if (nailPopupShown[k - 1] == 1) {
        // One cut per move: the first nail the tip meets, in the order 1, 2, 3.
        for (int n = 0; n < 3; ++n) {
            Sprite* nail = this->*row.nails[n];
            if (!kit::touches(nailProbe, nail)) continue;
            loadparticals();
            kit::fallAway(nail, s, kNailFallX[n]);
            nailCut[k - 1][n] = 1;
            // If the tip meets nails 1 and 2 together, nail 1 falls now and nail 2 has to wait for
            // a later move, so each cut gets its own flip and sound.
            break;
        }
    }
    // Looks at this leg's three flags only, and after the loop, so the third cut counts in the
    // same move. The tool then goes back to its icon without waiting for the finger to lift.
    if (kit::allDone(nailCut[k - 1])) {
        kit::armClose(nailPopupClose, this->*row.closeArmed, s);
        nailToolIcon->setVisible(true);
        nailToolHand->setVisible(false);
    }
}

// Legs 1-3 leave the tool pulsing after every drag; after the last leg is done it stays still.
void LevelScreen1::nailEnded(int k) {
    // The leg number counts from 1 but nailCut from 0, so nailCut[3] is leg 4. For the other legs
    // this is false even when all three nails are cut, as the tool is needed again on the next
    // leg.
    const bool lastLegDone = k == 4 && kit::allDone(nailCut[3]);
    kit::letGo(nailTool(), nailHint, lastLegDone, scaling(), activeTool);
}

// Plays a single cut, flipping the tool's hand between its two pictures with a sound. It touches
// no nail; nailMoved drops and records the one that was hit.
void LevelScreen1::loadparticals() {
    kit::flipOnce(nailToolHand, "nail_tool_02.png", "nail_tool_01.png", nailToolAnimation,
                  nailToolAnimate);
    playEffect("Twizzer.mp3");
}

void LevelScreen1::openLegPopup(int k) {
    const Leg& row = kLegs[k - 1];
    kit::openCloseUp(*this, {nailPopupBg, nailPopupBack, nailPopupClose, magnifier, this->*row.leg,
                             this->*row.nails[0], this->*row.nails[1], this->*row.nails[2]});
}
// This and the three functions after it exist because the leg table needs a callback that takes
// only a time. Each one just supplies its leg number.
void LevelScreen1::NailPopupOpen(float) {
    openLegPopup(1);
}
void LevelScreen1::NailPopupOpen2(float) {
    openLegPopup(2);
}
void LevelScreen1::NailPopupOpen3(float) {
    openLegPopup(3);
}
void LevelScreen1::NailPopupOpen4(float) {
    openLegPopup(4);
}

void LevelScreen1::closeLegPopup(int k) {
    const Leg& row = kLegs[k - 1];
    kit::closeCloseUp(
        *this, {nailPopupBg, nailPopupBack, nailPopupClose, magnifier, nailHint, this->*row.leg,
                this->*row.nails[0], this->*row.nails[1], this->*row.nails[2]});
    // The button is shared by all legs and was armed by nailMoved, so it has to be dimmed before
    // the next leg's close-up shows it again.
    kit::dimClose(nailPopupClose);
    if (row.alsoHidden) (this->*row.alsoHidden)->setVisible(false);
    if (k < 4) {
        this->*row.stage = false;
        // With k counting from 1, kLegs[k] is the row after the current one: closing leg 1 clears
        // nailStage1 through kLegs[0] and sets nailStage2 through kLegs[1]. The k < 4 test keeps
        // the last leg from reading past the table.
        this->*kLegs[k].stage = true;
        kit::pulse(nailToolIcon, scaling());
        return;
    }
    // After the last leg every earlier stage is over and the sponge is next.
    endStagesToCollar();
    for (const Leg& leg : kLegs) this->*leg.stage = this->*leg.closeArmed = false;
    spongeStage = true;
    kit::pulse(spongeIcon, scaling());
}
void LevelScreen1::NailPopupClose(float) {
    closeLegPopup(1);
}
void LevelScreen1::NailPopupClose2(float) {
    closeLegPopup(2);
}
void LevelScreen1::NailPopupClose3(float) {
    closeLegPopup(3);
}
void LevelScreen1::NailPopupClose4(float) {
    closeLegPopup(4);
}

// ---- stage 5: the sponge ----------------------------------------------------------------------

void LevelScreen1::spongeBegan() {
    // The hint is passed as null because it is handled on the next line instead: it appears only
    // while some patch is still dirty. A touch that misses the sponge returns before changing it.
    if (!kit::pickUpAt(*this, spongeTool(), nullptr, activeTool, kSpongeCode)) return;
    dirtHint->setVisible(!kit::allDone(dirtDone));
}

void LevelScreen1::spongeMoved() {
    kit::followFinger(spongeTool(), touchPoint, scaling());
    // No break here, unlike the nail loop, so one move can rub several patches. Patches 3 and 4
    // lie about 39 units apart across and 16 up, so the sponge can easily be on both.
    for (int n = 1; n <= 4; ++n) {
        if (!kit::touches(spongeHand, dirt(n))) continue;
        dirtHint->setVisible(false);
        loadSponge();
        // The stars and the finished mark belong to different steps of the fade. A patch gives its
        // burst shortly before it is clean, and only Step::Done counts towards ending the level.
        const Step step = kit::fadeStep(dirt(n), kDirtFade);
        if (step == Step::Reward) burstOfPatch(n);
        if (step == Step::Done) dirtDone[n - 1] = 1;
        // Called for every patch hit on every move; scrubSoundOn keeps the loop from being started
        // again while it is already playing.
        kit::startLoopOnce(*this, "Mask.mp3", scrubSoundOn, scrubSoundId);
    }
}

// The hint is already hidden once every patch is clean (each hit hides it), so letting go hides
// it either way.
void LevelScreen1::spongeEnded() {
    const bool allClean = kit::allDone(dirtDone);
    kit::letGo(spongeTool(), dirtHint, allClean, scaling(), activeTool);
    if (allClean) {
        // Ends the stage before the one-second wait for LevelCompleted, so the sponge can't be
        // picked up again and a second completion scheduled. The level therefore finishes when the
        // finger lifts, not when the last patch turns clean.
        spongeStage = false;
        scheduleOnce(&LevelFrame::LevelCompleted, 1.0f);
    }
    // Outside the test on purpose: the scrubbing sound has to stop at every lift, including those
    // that leave dirt behind.
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
}

void LevelScreen1::burstOfPatch(int n) {
    const Patch& row = kPatches[n - 1];
    (this->*row.burst)();
}

void LevelScreen1::loadSponge() {
    kit::flipOnce(spongeHand, "sponge2.png", "sponge1.png", spongeAnimation, spongeAnimate);
}

// Takes the patch number from 1 to 4 and looks up where its stars go. The emitter returned by
// kit::reward isn't kept, while the rewards for the keys and the collar store theirs in
// starsEmitter.
void LevelScreen1::dirtyParticle(int patch) {
    kit::reward(this, scaling(), kDirtStars, kPatches[patch - 1].burstAt, kit::Bell::Ring);
}
void LevelScreen1::Dirty1Paticle() {
    dirtyParticle(1);
}
void LevelScreen1::Dirty2Paticle() {
    dirtyParticle(2);
}
void LevelScreen1::Dirty3Paticle() {
    dirtyParticle(3);
}
void LevelScreen1::Dirty4Paticle() {
    dirtyParticle(4);
}

}  // namespace game
