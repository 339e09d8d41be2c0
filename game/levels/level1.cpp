#include "game/levels/level1.hpp"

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

// The tools on the panel. Offsets are crossed units (see kit::Scaling::crossed).
const kit::ToolSpec kComb{"comb", {104, 760}, {0, 0}, {0, 0}, false, true};
const kit::ToolSpec kTool2{"tool 2", {102, 612}, {0, 0}, {0, 0}, false, true};
const kit::ToolSpec kNailTool{"nail tool", {111, 317}, {-50, 1}, {-180, 1}, true, false};
const kit::ToolSpec kSponge{"sponge", {108, 173}, {0, 0}, {0, 0}, false, false};

// Tool codes held in activeTool.
constexpr int kCombCode = 1;
constexpr int kTool2Code = 4;
constexpr int kSpongeCode = 16;

const kit::StarsSpec kSuccessStars{"Clean Stars.plist", 200, true};
const kit::StarsSpec kDirtStars{"Clean Stars.plist", 250, false};
const kit::FadeSpec kDirtFade{3, 3, 3};

const Vec2 kCentre{384, 512};
const Vec2 kCloseSpot{623, 698};
constexpr int kCloseDim = 120;

// The lice's crawl: start and four legs of a loop (seconds, design point).
struct Crawl {
    Vec2 start;
    int z;
    struct {
        float seconds;
        Vec2 to;
    } moves[4];
};
const Crawl kCrawls[5] = {
    {{200, 645},
     102,
     {{2.0f, {200, 210}}, {1.2f, {560, 210}}, {2.0f, {560, 645}}, {1.0f, {200, 645}}}},
    {{378, 645},
     103,
     {{1.5f, {390, 208}}, {2.0f, {200, 420}}, {1.0f, {570, 427}}, {2.0f, {378, 645}}}},
    {{200, 645},
     104,
     {{2.0f, {560, 210}}, {1.0f, {560, 645}}, {2.0f, {200, 210}}, {1.5f, {200, 645}}}},
    {{388, 210},
     102,
     {{1.0f, {564, 413}}, {2.0f, {385, 630}}, {1.5f, {200, 447}}, {2.0f, {388, 210}}}},
    {{385, 550},
     103,
     {{2.0f, {500, 300}}, {1.0f, {254, 390}}, {2.0f, {380, 220}}, {1.5f, {385, 550}}}},
};

// The pile in the keys close-up: where each item falls to.
const float kRockFallX[3] = {315, 490, 293};  // rock 1, 2, 3
constexpr float kLeafFallX = 287;
constexpr float kKeysFallX = 351;
const Vec2 kKeysStars{374, 390};
const Vec2 kCollarStars{500, 413};

// Where cut nails fall to, nail 1..3 of every leg.
const float kNailFallX[3] = {300, 369, 458};

// Dirt bursts, patch 1..4.
const Vec2 kDirtBurst[4] = {{640, 481}, {275, 548}, {451, 366}, {451, 366}};

}  // namespace

// One leg of the nail stage; the four differ only in these values.
struct LevelScreen1::Leg {
    bool LevelScreen1::*stage;
    int toolCode;
    Sprite* LevelScreen1::*trigger;
    void (LevelScreen1::*open)(float);
    Sprite* LevelScreen1::*leg;
    Sprite* LevelScreen1::*nails[3];
    bool LevelScreen1::*closeArmed;
    void (LevelScreen1::*close)(float);
    Sprite* LevelScreen1::*alsoHidden;  // the dog's nail that leaves with this close-up
};

const LevelScreen1::Leg LevelScreen1::kLegs[4] = {
    {&LevelScreen1::nailStage1,
     8,
     &LevelScreen1::dogNail1,
     &LevelScreen1::NailPopupOpen,
     &LevelScreen1::leg1,
     {&LevelScreen1::leg1Nail1, &LevelScreen1::leg1Nail2, &LevelScreen1::leg1Nail3},
     &LevelScreen1::nailCloseArmed1,
     &LevelScreen1::NailPopupClose,
     nullptr},
    {&LevelScreen1::nailStage2,
     10,
     &LevelScreen1::dogNail2,
     &LevelScreen1::NailPopupOpen2,
     &LevelScreen1::leg2,
     {&LevelScreen1::leg2Nail1, &LevelScreen1::leg2Nail2, &LevelScreen1::leg2Nail3},
     &LevelScreen1::nailCloseArmed2,
     &LevelScreen1::NailPopupClose2,
     &LevelScreen1::dogNail1},
    {&LevelScreen1::nailStage3,
     12,
     &LevelScreen1::dogNail3,
     &LevelScreen1::NailPopupOpen3,
     &LevelScreen1::leg3,
     {&LevelScreen1::leg3Nail1, &LevelScreen1::leg3Nail2, &LevelScreen1::leg3Nail3},
     &LevelScreen1::nailCloseArmed3,
     &LevelScreen1::NailPopupClose3,
     &LevelScreen1::dogNail2},
    {&LevelScreen1::nailStage4,
     14,
     &LevelScreen1::dogNail3,
     &LevelScreen1::NailPopupOpen4,
     &LevelScreen1::leg4,
     {&LevelScreen1::leg4Nail1, &LevelScreen1::leg4Nail2, &LevelScreen1::leg4Nail3},
     &LevelScreen1::nailCloseArmed4,
     &LevelScreen1::NailPopupClose4,
     &LevelScreen1::dogNail3},
};

LevelScreen1::LevelScreen1() : LevelFrame(LevelTraits{1, true, true}) {}

std::unique_ptr<engine::Scene> LevelScreen1::makeSameLevel() const {
    return makeScreenScene<LevelScreen1>();
}

// ---- lookups ----------------------------------------------------------------------------------

Sprite* LevelScreen1::louse(int n) const {
    Sprite* const all[5] = {louse1, louse2, louse3, louse4, louse5};
    return n >= 1 && n <= 5 ? all[n - 1] : nullptr;
}
Sprite* LevelScreen1::deadLouse(int n) const {
    Sprite* const all[5] = {deadLouse1, deadLouse2, deadLouse3, deadLouse4, deadLouse5};
    return n >= 1 && n <= 5 ? all[n - 1] : nullptr;
}
Sprite* LevelScreen1::leaf(int n) const {
    Sprite* const all[7] = {leaf1, leaf2, leaf3, leaf4, leaf5, leaf6, leaf7};
    return n >= 1 && n <= 7 ? all[n - 1] : nullptr;
}
Sprite* LevelScreen1::rock(int n) const {
    Sprite* const all[3] = {rock1, rock2, rock3};
    return n >= 1 && n <= 3 ? all[n - 1] : nullptr;
}
Sprite* LevelScreen1::dirt(int n) const {
    Sprite* const all[4] = {dirt1, dirt2, dirt3, dirt4};
    return n >= 1 && n <= 4 ? all[n - 1] : nullptr;
}
Sprite* LevelScreen1::leg(int k) const {
    return k >= 1 && k <= 4 ? this->*kLegs[k - 1].leg : nullptr;
}
Sprite* LevelScreen1::legNail(int k, int n) const {
    return k >= 1 && k <= 4 && n >= 1 && n <= 3 ? this->*kLegs[k - 1].nails[n - 1] : nullptr;
}
Sprite* LevelScreen1::legTrigger(int k) const {
    return k >= 1 && k <= 4 ? this->*kLegs[k - 1].trigger : nullptr;
}
bool LevelScreen1::nailStage(int k) const {
    return k >= 1 && k <= 4 && this->*kLegs[k - 1].stage;
}
bool LevelScreen1::nailCloseArmed(int k) const {
    return k >= 1 && k <= 4 && this->*kLegs[k - 1].closeArmed;
}
Vec2 LevelScreen1::nailFingerFor(const engine::Node* target) const {
    return target->position() - scaling().crossed(kNailTool.probeOffset);
}

kit::Tool LevelScreen1::combTool() const {
    return {&kComb, combIcon, combHand, nullptr};
}
kit::Tool LevelScreen1::tool2Tool() const {
    return {&kTool2, tool2Icon, tool2Hand, nullptr};
}
kit::Tool LevelScreen1::nailTool() const {
    return {&kNailTool, nailToolIcon, nailToolHand, nailProbe};
}
kit::Tool LevelScreen1::spongeTool() const {
    return {&kSponge, spongeIcon, spongeHand, nullptr};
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
    activeTool = 0;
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
    fittedCollar = kit::addScaled(this, s, "Collar_fit.png", {498.8f, 424.1f}, 12, true);
    dogNail1 = kit::addScaled(this, s, "L1_dog_nail_01.png", {461.9f, 229.5f}, 10);
    dogNail2 = kit::addScaled(this, s, "L1_dog_nail_02.png", {500.8f, 230.5f}, 10);
    dogNail3 = kit::addScaled(this, s, "L1_dog_nail_03.png", {533.8f, 234.5f}, 10);
    dirt1 = kit::addScaled(this, s, "L1_dirty_part_01.png", {519.8f, 649.8f}, 10);
    dirt2 = kit::addScaled(this, s, "L1_dirty_part_02.png", {443.9f, 614.8f}, 10);
    dirt3 = kit::addScaled(this, s, "L1_dirty_part_03.png", {520.8f, 536.0f}, 10);
    dirt4 = kit::addScaled(this, s, "L1_dirty_part_04.png", {481.8f, 551.9f}, 10);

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
    licePopupClose = kit::addScaled(this, s, "closeBtn.png", kCloseSpot, 102);
    licePopupClose->setOpacity(kCloseDim);
    licePopupClose->setVisible(false);
    hairFront = kit::addScaled(this, s, "L1_hairFront.png", {384, 420}, 105, true);
    hairFrontCat = kit::addScaled(this, s, "L1_hairFrontCat.png", {384, 420}, 104, true);

    Sprite** lives[5] = {&louse1, &louse2, &louse3, &louse4, &louse5};
    Sprite** deads[5] = {&deadLouse1, &deadLouse2, &deadLouse3, &deadLouse4, &deadLouse5};
    for (int i = 0; i < 5; ++i) {
        char live[24], dead[24];
        std::snprintf(live, sizeof live, "L1_lice%d.png", i + 1);
        std::snprintf(dead, sizeof dead, "L1_liceDead%d.png", i + 1);
        *lives[i] = kit::addScaled(this, s, live, kCrawls[i].start, kCrawls[i].z, true);
        *deads[i] = kit::addScaled(this, s, dead, kCrawls[i].start, kCrawls[i].z, true);
        crawl(*lives[i], *deads[i], i);
    }
}

// A live louse and its dead twin walk the same loop from the same point, so the twin is always
// where the live one is.
void LevelScreen1::crawl(Sprite* live, Sprite* dead, int n) {
    const kit::Scaling s = scaling();
    for (Sprite* louseSprite : {live, dead}) {
        std::vector<engine::ActionPtr> legs;
        for (const auto& m : kCrawls[n].moves)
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
    keyPopupClose = kit::addScaled(this, s, "closeBtn.png", kCloseSpot, 102);
    keyPopupClose->setOpacity(kCloseDim);
    keyPopupClose->setVisible(false);
    holeHint = kit::addScaled(this, s, "Left_Hand.png", {620, 100}, 15, true);
    kit::bob(holeHint, s, {610, 100}, {620, 100});
    keys = kit::addScaled(this, s, "L1_keys.png", {383, 425}, 105, true);
    leaf1 = kit::addScaled(this, s, "L1_leaf1.png", {410, 361}, 106, true);
    leaf2 = kit::addScaled(this, s, "L1_leaf2.png", {481, 466}, 106, true);
    leaf3 = kit::addScaled(this, s, "L1_leaf3.png", {302, 377}, 107, true);
    leaf4 = kit::addScaled(this, s, "L1_leaf4.png", {367, 438}, 107, true);
    leaf5 = kit::addScaled(this, s, "L1_leaf5.png", {393, 535}, 108, true);
    leaf6 = kit::addScaled(this, s, "L1_leaf6.png", {310, 510}, 108, true);
    leaf7 = kit::addScaled(this, s, "L1_leaf7.png", {287, 427}, 109, true);
    rock1 = kit::addScaled(this, s, "L1_rock1.png", {317, 327}, 110, true);
    rock2 = kit::addScaled(this, s, "L1_rock2.png", {446, 428}, 110, true);
    rock3 = kit::addScaled(this, s, "L1_rock3.png", {293, 518}, 110, true);
    rockHint = kit::addScaled(this, s, "Down_Hand.png", {450, 570}, 115, true);
    kit::bob(rockHint, s, {450, 560}, {450, 570});
    collarIcon = kit::addScaled(this, s, "colarPanel.png", {106, 465}, 60);
}

// Rows 53 to 76: the nail tool, its probe and the nail close-up with the four legs.
void LevelScreen1::buildNailPopup() {
    const kit::Scaling s = scaling();
    nailToolIcon = kit::addScaled(this, s, "nail_tool.png", kNailTool.panel, 60);
    nailToolHand = kit::addScaled(this, s, "nail_tool_01.png", kNailTool.panel, 160, true);
    // The probe is the tool's tip: a small dot behind the background, parked off screen.
    nailProbe = addChild(Sprite::create("dott_sprite.png"), -1);
    nailProbe->setScale(0.4f * s.sx, 0.4f * s.sy);
    kit::parkProbe(nailProbe);
    nailPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    nailPopupBack = kit::addScaled(this, s, "L1_popup_bg.png", {384, 420}, 101, true);
    nailPopupClose = kit::addScaled(this, s, "closeBtn.png", kCloseSpot, 102);
    nailPopupClose->setOpacity(kCloseDim);
    nailPopupClose->setVisible(false);
    magnifier = kit::addScaled(this, s, "L1_magnifier.png", {384, 397}, 105, true);
    nailHint = kit::addScaled(this, s, "Down_Hand.png", {496, 327}, 15, true);
    kit::bob(nailHint, s, {496, 317}, {496, 327});

    struct LegRow {
        Vec2 leg;
        Vec2 nails[3];
    };
    const LegRow rows[4] = {
        {{384, 442}, {{297, 406}, {368, 398}, {457, 393}}},
        {{384, 443}, {{317, 389}, {400, 393}, {468, 395}}},
        {{384, 443}, {{317, 389}, {400, 393}, {468, 395}}},
        {{384, 438}, {{297, 399}, {368, 389}, {446, 377}}},
    };
    for (int k = 0; k < 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "L1_leg_0%d.png", k + 1);
        this->*kLegs[k].leg = kit::addScaled(this, s, name, rows[k].leg, 106, true);
        for (int n = 0; n < 3; ++n) {
            std::snprintf(name, sizeof name, "L1_leg_0%d_nail_0%d.png", k + 1, n + 1);
            this->*kLegs[k].nails[n] = kit::addScaled(this, s, name, rows[k].nails[n], 107, true);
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
    if (combStage) combBegan();
    if (liceStage) liceBegan();
    if (liceCloseArmed) liceCloseBegan();
    if (tool2Stage) tool2Began();
    if (keyPopupStage) pileBegan();
    if (keyCloseArmed) keyCloseBegan();
    if (collarStage) collarBegan();
    for (int k = 0; k < 4; ++k) {
        if (this->*kLegs[k].stage) nailToolBegan(k);
        if (this->*kLegs[k].closeArmed) nailCloseBegan(k);
    }
    if (spongeStage) spongeBegan();
}

void LevelScreen1::levelTouchMoved() {
    if (activeTool == kCombCode) {
        combMoved();
    } else if (activeTool == kTool2Code) {
        tool2Moved();
    } else if (activeTool == kSpongeCode) {
        spongeMoved();
    } else {
        for (int k = 0; k < 4; ++k) {
            if (activeTool == kLegs[k].toolCode) nailMoved(k);
        }
    }
}

void LevelScreen1::levelTouchEnded() {
    if (activeTool == kCombCode) {
        combEnded();
    } else if (activeTool == kTool2Code) {
        tool2Ended();
    } else if (activeTool == kSpongeCode) {
        spongeEnded();
    } else {
        for (int k = 0; k < 4; ++k) {
            if (activeTool == kLegs[k].toolCode) {
                nailEnded(k);
                break;
            }
        }
    }
}

// ---- stage 1: the comb and the lice ---------------------------------------------------------

void LevelScreen1::combBegan() {
    if (!kit::tapped(combIcon, touchPoint)) return;
    kit::pickUp(*this, combTool(), activeTool, kCombCode);
    liceHint->setVisible(true);
}

void LevelScreen1::combMoved() {
    kit::followFinger(combTool(), touchPoint, scaling());
    if (kit::touches(combHand, liceOverlay)) {
        liceHint->setVisible(false);
        scheduleOnce(&LevelScreen1::CombPopupOpen, 0.5f);
        combReachedLice = 1;
        combStage = false;
    }
}

void LevelScreen1::combEnded() {
    if (combReachedLice == 1) {
        combIcon->stopAllActions();
    } else {
        kit::pulse(combIcon, scaling());
    }
    liceHint->setVisible(false);
    kit::putDown(combTool(), scaling());
    activeTool = 0;
}

void LevelScreen1::CombPopupOpen(float) {
    lockSettingsMenu();
    for (Sprite* sp : {licePopupBg, licePopupBack, licePopupClose, hairFront, hairFrontCat})
        sp->setVisible(true);
    for (int n = 1; n <= 5; ++n) louse(n)->setVisible(true);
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

void LevelScreen1::DeadLiceShowNHide(float) {
    bool allDead = true;
    for (int n = 1; n <= 5; ++n) {
        if (louseKilled[n - 1] == 1) {
            deadLouse(n)->setVisible(true);
            deadLouse(n)->runAction(engine::scaleTo(0.2f, 0.0f));
        } else {
            allDead = false;
        }
    }
    if (!allDead) return;
    liceCloseArmed = true;
    licePopupClose->setOpacity(255);
    kit::pulse(licePopupClose, scaling());
}

void LevelScreen1::liceCloseBegan() {
    if (!kit::tapped(licePopupClose, touchPoint)) return;
    clickedSound();
    scheduleOnce(&LevelScreen1::CombPopupClose, 0.1f);
    liceCloseArmed = false;
}

void LevelScreen1::CombPopupClose(float) {
    unlockSettingsMenu();
    for (Sprite* sp :
         {licePopupBg, licePopupBack, licePopupClose, liceOverlay, hairFront, hairFrontCat})
        sp->setVisible(false);
    for (int n = 1; n <= 5; ++n) {
        louse(n)->setVisible(false);
        deadLouse(n)->setVisible(false);
    }
    tool2Stage = true;
    kit::pulse(tool2Icon, scaling());
}

// ---- stage 2: tool 2 and the keys -----------------------------------------------------------

void LevelScreen1::tool2Began() {
    if (!kit::tapped(tool2Icon, touchPoint)) return;
    kit::pickUp(*this, tool2Tool(), activeTool, kTool2Code);
    holeHint->setVisible(true);
}

void LevelScreen1::tool2Moved() {
    kit::followFinger(tool2Tool(), touchPoint, scaling());
    if (kit::touches(tool2Hand, holeCover)) {
        holeHint->setVisible(false);
        scheduleOnce(&LevelScreen1::Tool2PopupOpen, 0.5f);
        tool2ReachedHole = 1;
        tool2Stage = false;
    }
}

void LevelScreen1::tool2Ended() {
    if (tool2ReachedHole == 1) {
        tool2Icon->stopAllActions();
    } else {
        kit::pulse(tool2Icon, scaling());
    }
    holeHint->setVisible(false);
    kit::putDown(tool2Tool(), scaling());
    activeTool = 0;
}

void LevelScreen1::Tool2PopupOpen(float) {
    lockSettingsMenu();
    for (Sprite* sp : {keyPopupBg, keyPopupBack, keyPopupClose, keys}) sp->setVisible(true);
    for (int n = 1; n <= 7; ++n) leaf(n)->setVisible(true);
    for (int n = 1; n <= 3; ++n) rock(n)->setVisible(true);
    rockHint->setVisible(true);
    keyPopupStage = true;
}

void LevelScreen1::pileBegan() {
    const kit::Scaling s = scaling();
    // Rocks, in the order 3, 2, 1, at any time; each is gone at its tap.
    for (int n = 3; n >= 1; --n) {
        if (!kit::tapped(rock(n), touchPoint)) continue;
        BellSound();
        kit::fallAway(rock(n), s, kRockFallX[n - 1]);
        rockGone[n - 1] = 1;
        rockHint->setVisible(false);
    }
    // Leaves from the top of the pile down: leaf n only once the rocks and leaves 7..n+1 are gone.
    using LeafHide = void (LevelScreen1::*)(float);
    const LeafHide hides[7] = {&LevelScreen1::Leaf1Hide, &LevelScreen1::Leaf2Hide,
                               &LevelScreen1::Leaf3Hide, &LevelScreen1::Leaf4Hide,
                               &LevelScreen1::Leaf5Hide, &LevelScreen1::Leaf6Hide,
                               &LevelScreen1::Leaf7Hide};
    auto rocksGone = [this] { return rockGone[0] == 1 && rockGone[1] == 1 && rockGone[2] == 1; };
    auto leavesAboveGone = [this](int n) {
        for (int above = n + 1; above <= 7; ++above)
            if (leafGone[above - 1] != 1) return false;
        return true;
    };
    for (int n = 7; n >= 1; --n) {
        if (!rocksGone() || !leavesAboveGone(n) || !kit::tapped(leaf(n), touchPoint)) continue;
        BellSound();
        kit::fallAway(leaf(n), s, kLeafFallX);
        scheduleOnce(hides[n - 1], 0.3f);
    }
    if (rocksGone() && leavesAboveGone(0) && kit::tapped(keys, touchPoint)) {
        BellSound();
        kit::fallAway(keys, s, kKeysFallX);
        starsEmitter = kit::addStars(this, s, kSuccessStars, kKeysStars);
        keysFound = 1;
    }
    if (rocksGone() && leavesAboveGone(0) && keysFound == 1) {
        keyCloseArmed = true;
        keyPopupClose->setOpacity(255);
        kit::pulse(keyPopupClose, s);
    }
}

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

void LevelScreen1::keyCloseBegan() {
    if (!kit::tapped(keyPopupClose, touchPoint)) return;
    clickedSound();
    scheduleOnce(&LevelScreen1::Tool2PopupClose, 0.1f);
    keyCloseArmed = false;
}

void LevelScreen1::Tool2PopupClose(float) {
    unlockSettingsMenu();
    for (Sprite* sp : {keyPopupBg, keyPopupBack, keyPopupClose, keys}) sp->setVisible(false);
    for (int n = 1; n <= 7; ++n) leaf(n)->setVisible(false);
    for (int n = 1; n <= 3; ++n) rock(n)->setVisible(false);
    holeCover->setVisible(false);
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
    starsEmitter = kit::successStars(*this, kSuccessStars, kCollarStars);
    collarStage = false;
    scheduleOnce(&LevelScreen1::NailTrue, 1.0f);
}

void LevelScreen1::NailTrue(float) {
    combStage = false;
    liceStage = false;
    liceCloseArmed = false;
    tool2Stage = false;
    keyPopupStage = false;
    keyCloseArmed = false;
    collarStage = false;
    nailStage1 = true;
    kit::pulse(nailToolIcon, scaling());
}

void LevelScreen1::nailToolBegan(int k) {
    if (!kit::tapped(nailToolIcon, touchPoint)) return;
    kit::pickUp(*this, nailTool(), activeTool, kLegs[k].toolCode);
    nailHint->setVisible(true);
}

void LevelScreen1::nailMoved(int k) {
    const Leg& legRow = kLegs[k];
    const kit::Scaling s = scaling();
    kit::followFinger(nailTool(), touchPoint, s);
    if (kit::touches(nailProbe, this->*legRow.trigger)) {
        nailHint->setVisible(false);
        scheduleOnce(legRow.open, 0.1f);
        nailPopupShown[k] = 1;
    }
    if (nailPopupShown[k] == 1) {
        // One cut per move: the first nail the tip meets, in the order 1, 2, 3.
        for (int n = 0; n < 3; ++n) {
            Sprite* nail = this->*legRow.nails[n];
            if (!kit::touches(nailProbe, nail)) continue;
            loadparticals();
            kit::fallAway(nail, s, kNailFallX[n]);
            nailCut[k][n] = 1;
            break;
        }
    }
    if (nailCut[k][0] == 1 && nailCut[k][1] == 1 && nailCut[k][2] == 1) {
        this->*legRow.closeArmed = true;
        nailPopupClose->setOpacity(255);
        kit::pulse(nailPopupClose, s);
        nailToolIcon->setVisible(true);
        nailToolHand->setVisible(false);
    }
}

void LevelScreen1::nailEnded(int k) {
    nailHint->setVisible(false);
    nailToolIcon->setVisible(true);
    nailToolHand->setVisible(false);
    const bool lastLegDone =
        k == 3 && nailCut[3][0] == 1 && nailCut[3][1] == 1 && nailCut[3][2] == 1;
    if (lastLegDone) {
        nailToolIcon->stopAllActions();
    } else {
        kit::pulse(nailToolIcon, scaling());
    }
    activeTool = 0;
}

void LevelScreen1::loadparticals() {
    nailToolAnimation = engine::makeAnimation({"nail_tool_02.png", "nail_tool_01.png"}, 0.1f);
    nailToolAnimate = engine::animate(nailToolAnimation);
    nailToolHand->runAction(nailToolAnimate);
    if (MUSIC == 1) engine::audio().playEffect("Twizzer.mp3", false, 1.0f, 0.0f, 1.0f);
}

void LevelScreen1::openLegPopup(int k) {
    lockSettingsMenu();
    for (Sprite* sp : {nailPopupBg, nailPopupBack, nailPopupClose, magnifier}) sp->setVisible(true);
    (this->*kLegs[k].leg)->setVisible(true);
    for (int n = 0; n < 3; ++n) (this->*kLegs[k].nails[n])->setVisible(true);
}
void LevelScreen1::NailPopupOpen(float) {
    openLegPopup(0);
}
void LevelScreen1::NailPopupOpen2(float) {
    openLegPopup(1);
}
void LevelScreen1::NailPopupOpen3(float) {
    openLegPopup(2);
}
void LevelScreen1::NailPopupOpen4(float) {
    openLegPopup(3);
}

void LevelScreen1::nailCloseBegan(int k) {
    if (!kit::tapped(nailPopupClose, touchPoint)) return;
    clickedSound();
    scheduleOnce(kLegs[k].close, 0.1f);
    this->*kLegs[k].closeArmed = false;
}

void LevelScreen1::closeLegPopup(int k) {
    const Leg& legRow = kLegs[k];
    unlockSettingsMenu();
    nailPopupBg->setVisible(false);
    nailPopupBack->setVisible(false);
    nailPopupClose->setVisible(false);
    nailPopupClose->setOpacity(kCloseDim);
    nailPopupClose->stopAllActions();
    magnifier->setVisible(false);
    if (legRow.alsoHidden) (this->*legRow.alsoHidden)->setVisible(false);
    nailHint->setVisible(false);
    (this->*legRow.leg)->setVisible(false);
    for (int n = 0; n < 3; ++n) (this->*legRow.nails[n])->setVisible(false);
    if (k < 3) {
        this->*legRow.stage = false;
        this->*kLegs[k + 1].stage = true;
        kit::pulse(nailToolIcon, scaling());
        return;
    }
    // After the last leg every earlier stage is over and the sponge is next.
    combStage = liceStage = liceCloseArmed = false;
    tool2Stage = keyPopupStage = keyCloseArmed = false;
    collarStage = false;
    nailStage1 = nailCloseArmed1 = nailStage2 = nailCloseArmed2 = false;
    nailStage3 = nailCloseArmed3 = nailStage4 = nailCloseArmed4 = false;
    spongeStage = true;
    kit::pulse(spongeIcon, scaling());
}
void LevelScreen1::NailPopupClose(float) {
    closeLegPopup(0);
}
void LevelScreen1::NailPopupClose2(float) {
    closeLegPopup(1);
}
void LevelScreen1::NailPopupClose3(float) {
    closeLegPopup(2);
}
void LevelScreen1::NailPopupClose4(float) {
    closeLegPopup(3);
}

// ---- stage 5: the sponge ----------------------------------------------------------------------

void LevelScreen1::spongeBegan() {
    if (!kit::tapped(spongeIcon, touchPoint)) return;
    kit::pickUp(*this, spongeTool(), activeTool, kSpongeCode);
    const bool allClean =
        dirtDone[0] == 1 && dirtDone[1] == 1 && dirtDone[2] == 1 && dirtDone[3] == 1;
    dirtHint->setVisible(!allClean);
}

void LevelScreen1::spongeMoved() {
    kit::followFinger(spongeTool(), touchPoint, scaling());
    for (int n = 1; n <= 4; ++n) {
        if (!kit::touches(spongeHand, dirt(n))) continue;
        dirtHint->setVisible(false);
        loadSponge();
        const Step step = kit::fadeStep(dirt(n), kDirtFade);
        if (step == Step::Reward) burstOfPatch(n);
        if (step == Step::Done) dirtDone[n - 1] = 1;
        kit::startLoopOnce(*this, "Mask.mp3", scrubSoundOn, scrubSoundId);
    }
}

void LevelScreen1::spongeEnded() {
    spongeIcon->setVisible(true);
    spongeHand->setVisible(false);
    const bool allClean =
        dirtDone[0] == 1 && dirtDone[1] == 1 && dirtDone[2] == 1 && dirtDone[3] == 1;
    if (allClean) {
        spongeStage = false;
        spongeIcon->stopAllActions();
        scheduleOnce(&LevelFrame::LevelCompleted, 1.0f);
    } else {
        dirtHint->setVisible(false);
        kit::pulse(spongeIcon, scaling());
    }
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
    activeTool = 0;
}

void LevelScreen1::burstOfPatch(int n) {
    switch (n) {
        case 1:
            Dirty1Paticle();
            break;
        case 2:
            Dirty2Paticle();
            break;
        case 3:
            Dirty3Paticle();
            break;
        default:
            Dirty4Paticle();
            break;
    }
}

void LevelScreen1::loadSponge() {
    spongeAnimation = engine::makeAnimation({"sponge2.png", "sponge1.png"}, 0.1f);
    spongeAnimate = engine::animate(spongeAnimation);
    spongeHand->runAction(spongeAnimate);
}

void LevelScreen1::dirtyParticle(int patch) {
    if (MUSIC == 1) engine::audio().playEffect("Bell.mp3", false, 1.0f, 0.0f, 1.0f);
    kit::addStars(this, scaling(), kDirtStars, kDirtBurst[patch - 1]);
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
