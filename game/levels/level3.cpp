#include "game/levels/level3.hpp"

#include <cstddef>
#include <cstdio>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

namespace {

using engine::Sprite;
using engine::Vec2;
using kit::Step;
using L3 = LevelScreen3;

// The tools on the panel. The tweezers' icon pulses on, unseen, while they are held; the shower
// and the drier carry their emitters above everything; the syringe's hand keeps its z.
const kit::ToolSpec kTweezers = kit::tweezersRow({105, 616}, 100, false);
const kit::ToolSpec kShower{.name = "shower",
                            .panel = {101, 467},
                            .hand = kit::designUnits(-30, 35),
                            .carriedZ = 500,
                            .companion = kit::designUnits(-80, 68),
                            .companionZ = 550};
const kit::ToolSpec kDrier = kit::drierRow({108, 315});
const kit::ToolSpec kSyringe{.name = "syringe",
                             .panel = {116, 172},
                             .hand = kit::designUnits(-1, 1),
                             .probe = kit::designUnits(-80, 100)};

// Tool codes held in activeTool: the tweezers are 1 + the pick's number (2 to 10).
constexpr int kShowerCode = 11;
constexpr int kDrierCode = 12;
constexpr int kSyringeCode = 13;
constexpr int tweezersCode(int pick) {
    return pick + 1;
}

const Vec2 kCentre{384, 512};
const Vec2 kHammerPanel{97, 718};
const Vec2 kHammerOverEgg{570, 675};
const Vec2 kHammerBack{97, 710};
constexpr int kHammerRaisedZ = 200;
constexpr int kToolZ = 52;
constexpr int kArrowZ = 55;
const Vec2 kPlateIn{482, 408};
const Vec2 kPlateOut{1482, 408};
const Vec2 kSyringeRest{536, 194};
const Vec2 kWetStars{500, 420};
const Vec2 kInjectionStars{470, 300};
const kit::StarsSpec kWhiteStars{"White Stars.plist", 100, true};
const kit::StarsSpec kCleanStars{"Clean Stars.plist", 100, true};

// Water marks fade 3 a move wherever the shower is; drops rise 1 a move while the finger is
// over the snake (the bell at 244, full after 245) and fall 1 a move under the drier (the bell
// at 1, dry at 0).
const kit::FadeSpec kWaterMarkFade{3, 3, -1};
const kit::FillSpec kDropFill{1, 244, 244};
const kit::FadeSpec kDropDry{1, 1, 1};

// The four water marks on the snake, at scale 0 until the snake grows.
struct WaterMark {
    Sprite* L3::*sprite;
    const char* picture;
    Vec2 at;
};
const WaterMark kWaterMarks[4] = {
    {&L3::waterMark1, "L3_water_01.png", {515, 689}},
    {&L3::waterMark2, "L3_water_02.png", {367, 391}},
    {&L3::waterMark3, "L3_water_03.png", {460, 269}},
    {&L3::waterMark4, "L3_water_04.png", {269, 450}},
};

// The nine shell pieces: where the egg breaks them out, where they fall to (an ease-back-in move
// of its own length) and the timer that shows each.
struct EggPart {
    Sprite* L3::*sprite;
    Vec2 at;
    Vec2 fallTo;
    float fallSeconds;
    void (L3::*show)(float);
};
const EggPart kEggParts[9] = {
    {&L3::eggPart1, {365.0f, 236.5f}, {500, 100}, 0.5f, &L3::EggPart1Show},
    {&L3::eggPart2, {512.8f, 251.4f}, {425, 125}, 1.2f, &L3::EggPart2Show},
    {&L3::eggPart3, {617.6f, 273.4f}, {550, 125}, 1.5f, &L3::EggPart3Show},
    {&L3::eggPart4, {609.6f, 386.2f}, {375, 150}, 1.0f, &L3::EggPart4Show},
    {&L3::eggPart5, {355.0f, 335.3f}, {425, 150}, 0.5f, &L3::EggPart5Show},
    {&L3::eggPart6, {451.9f, 441.1f}, {500, 180}, 0.8f, &L3::EggPart6Show},
    {&L3::eggPart7, {374.0f, 536.0f}, {350, 150}, 1.0f, &L3::EggPart7Show},
    {&L3::eggPart8, {621.6f, 515.0f}, {425, 140}, 0.9f, &L3::EggPart8Show},
    {&L3::eggPart9, {502.8f, 607.8f}, {500, 200}, 1.2f, &L3::EggPart9Show},
};
constexpr int kEggPartZ = 90;

// The nine picks of the tweezers: pick r carries eggPart(10 - r) to its place on the plate and
// raises it to z 91 there (the first keeps z 90, under the others).
struct Pick {
    int piece;  // the shell piece's number
    Vec2 onPlate;
    bool raised;
};
const Pick kPicks[9] = {
    {9, {482, 408}, false}, {8, {500, 418}, true}, {7, {452, 428}, true},
    {6, {482, 428}, true},  {5, {442, 408}, true}, {4, {462, 408}, true},
    {3, {432, 408}, true},  {2, {500, 408}, true}, {1, {452, 408}, true},
};
constexpr int kPlacedZ = 91;

const Vec2 kDrops[11] = {{653, 651}, {386, 650}, {398, 428}, {308, 385}, {561, 471}, {560, 327},
                         {360, 299}, {237, 359}, {359, 228}, {498, 228}, {580, 230}};
constexpr int kDropZ = 7;

}  // namespace

LevelScreen3::LevelScreen3() : LevelFrame(LevelTraits::forLevel(3)) {}

std::unique_ptr<engine::Scene> LevelScreen3::makeSameLevel() const {
    return makeScreenScene<LevelScreen3>();
}

// ---- lookups ----------------------------------------------------------------------------------

Sprite* LevelScreen3::eggPart(int n) const {
    return n >= 1 && n <= 9 ? this->*kEggParts[n - 1].sprite : nullptr;
}
Sprite* LevelScreen3::waterMark(int n) const {
    return n >= 1 && n <= 4 ? this->*kWaterMarks[n - 1].sprite : nullptr;
}
Sprite* LevelScreen3::pickPiece(int r) const {
    return r >= 1 && r <= 9 ? eggPart(kPicks[r - 1].piece) : nullptr;
}
Vec2 LevelScreen3::plateSpot(int r) const {
    return r >= 1 && r <= 9 ? scaling().at(kPicks[r - 1].onPlate) : Vec2{};
}
int LevelScreen3::openPick() const {
    for (int r = 1; r <= 9; ++r)
        if (pickStage[r - 1]) return r;
    return 0;
}
Vec2 LevelScreen3::plateRest() const {
    return scaling().at(kPlateIn);
}
Vec2 LevelScreen3::tweezersFingerFor(Vec2 tip) const {
    return tip - kit::offsetOf(scaling(), kTweezers.probe);
}
Vec2 LevelScreen3::syringeFingerFor(Vec2 tip) const {
    return tip - kit::offsetOf(scaling(), kSyringe.probe);
}

kit::Tool LevelScreen3::tweezersTool() const {
    return {&kTweezers, tweezersIcon, tweezersHand, tweezersProbe, nullptr};
}
kit::Tool LevelScreen3::showerTool() const {
    return {&kShower, showerIcon, showerHand, nullptr, showerSpray};
}
kit::Tool LevelScreen3::drierTool() const {
    return {&kDrier, drierIcon, drierHand, nullptr, drierAir};
}
kit::Tool LevelScreen3::syringeTool() const {
    return {&kSyringe, injectionIcon, injectionHand, injectionProbe, nullptr};
}

// ---- build ------------------------------------------------------------------------------------

void LevelScreen3::initLevelState() {
    for (int& p : partOnPlate) p = 0;
    tweezersAnimation = nullptr;
    tweezersAnimate = nullptr;
    starsEmitter = nullptr;
    for (int& g : waterMarkGone) g = 0;
    injectionPlaced = 0;
    dropsDried = 0;
    activeTool = 0;
    showerSoundId = 0;
    showerSoundOn = 0;
    hammerStage = true;
    swingStage = false;
    for (bool& p : pickStage) p = false;
    showerStage = false;
    drierStage = false;
    injectionStage = false;
    syringeTapStage = false;
    waveGrid = nullptr;
}

void LevelScreen3::buildContent() {
    buildEggAndHammer();
    buildTools();
}

// Rows 1 to 20: the scene, the snake and its water marks (not seen until they grow), the plate
// off screen, the panel, the egg and its nine hidden pieces, the hammer and its arrow.
void LevelScreen3::buildEggAndHammer() {
    const kit::Scaling s = scaling();
    background = kit::addScaled(this, s, "level_3_bg.png", kCentre, 0);
    snake = kit::addScaled(this, s, "L3_sanck.png", {442, 481}, 2);
    snake->setScale(0.0f);
    for (const WaterMark& row : kWaterMarks) {
        this->*row.sprite = kit::addScaled(this, s, row.picture, row.at, 4);
        (this->*row.sprite)->setScale(0.0f);
    }
    tweezersPlate = kit::addScaled(this, s, "TwzrPLat.png", kPlateOut, 5);
    toolPanel = kit::addScaled(this, s, "L1_panel.png", {104.5f, 462.1f}, 50);
    egg = kit::addScaled(this, s, "L3_egg.png", {484.8f, 426.1f}, 89);
    for (int n = 1; n <= 9; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "L3_broken_egg_parts_0%d.png", n);
        this->*kEggParts[n - 1].sprite =
            kit::addScaled(this, s, name, kEggParts[n - 1].at, kEggPartZ, true);
    }
    hammerArrow = kit::addScaled(this, s, "arrow_down.png", {566, 807}, kArrowZ, true);
    kit::bob(hammerArrow, s, {566, 817}, {566, 807});
    hammer = kit::addScaled(this, s, "L3_hammer.png", kHammerPanel, kToolZ);
    hammer->setAnchorPoint({0.5f, 0.0f});
    kit::pulse(hammer, s);
}

// Rows 21 to 38: the tweezers, the drops, the shower and drier with their emitters, the syringe,
// its spot and its arrows.
void LevelScreen3::buildTools() {
    const kit::Scaling s = scaling();
    tweezersIcon = kit::addScaled(this, s, "L3_tweezers.png", kTweezers.panel, kToolZ);
    tweezersHand = kit::addScaled(this, s, "L3_tweezers_3.png", kTweezers.panel, kToolZ, true);
    tweezersProbe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);
    tweezersArrow = kit::addScaled(this, s, "arrow_left.png", {616, 188}, kArrowZ, true);
    kit::bob(tweezersArrow, s, {606, 188}, {616, 188});
    for (int d = 0; d < 11; ++d) {
        drops[d] = kit::addScaled(this, s, "L3_sawer_drop.png", kDrops[d], kDropZ);
        drops[d]->setOpacity(0);
    }
    showerIcon = kit::addScaled(this, s, "L3_sawer_tool.png", kShower.panel, kToolZ);
    showerHand = kit::addScaled(this, s, "L3_sawer.png", kShower.panel, kToolZ, true);
    showerSpray = kit::addParkedEmitter(this, "water_Shower.plist", 10, s.sx);
    drierAir = kit::addParkedEmitter(this, "Air.plist", 10, s.sx);
    drierIcon = kit::addScaled(this, s, "L3_drier.png", kDrier.panel, kToolZ);
    drierHand = kit::addScaled(this, s, "L3_drier_1.png", kDrier.panel, kToolZ, true);
    injectionIcon = kit::addScaled(this, s, "L3_injection.png", kSyringe.panel, kToolZ);
    injectionHand = kit::addScaled(this, s, "L3_injection_full.png", kSyringe.panel, kToolZ, true);
    injectionEmpty = kit::addScaled(this, s, "L3_injection_empty.png", kSyringeRest, kToolZ, true);
    injectionTarget = kit::addScaled(this, s, "dott_sprite.png", {457, 305}, -1, true);
    injectionTarget->setScale(0.3f * s.sx, 0.3f * s.sy);
    injectionArrow = kit::addScaled(this, s, "arrow_down.png", {453, 354}, kArrowZ, true);
    kit::bob(injectionArrow, s, {453, 344}, {453, 354});
    injectionProbe = kit::addScaled(this, s, "dott_sprite.png", {457, 305}, -1);
    injectionProbe->setScale(0.3f * s.sx, 0.3f * s.sy);
    syringeArrow = kit::addScaled(this, s, "arrow_left.png", {660, 127}, kArrowZ, true);
    kit::bob(syringeArrow, s, {650, 127}, {660, 127});
}

// ---- touch dispatch -------------------------------------------------------------------------

void LevelScreen3::levelTouchBegan() {
    if (hammerStage) hammerBegan();
    if (swingStage) swingBegan();
    for (int r = 1; r <= 9; ++r)
        if (pickStage[r - 1]) pickBegan(r);
    if (showerStage) showerBegan();
    if (drierStage) drierBegan();
    if (injectionStage) injectionBegan();
    if (syringeTapStage) syringeTapBegan();
}

void LevelScreen3::levelTouchMoved() {
    for (int r = 1; r <= 9; ++r)
        if (activeTool == tweezersCode(r)) pickMoved(r);
    if (activeTool == kShowerCode) showerMoved();
    if (activeTool == kDrierCode) drierMoved();
    if (activeTool == kSyringeCode) injectionMoved();
}

void LevelScreen3::levelTouchEnded() {
    for (int r = 1; r <= 9; ++r)
        if (activeTool == tweezersCode(r)) pickEnded(r);
    if (activeTool == kShowerCode) showerEnded();
    if (activeTool == kDrierCode) drierEnded();
    if (activeTool == kSyringeCode) injectionEnded();
}

// ---- stage 1: the hammer and the egg --------------------------------------------------------

void LevelScreen3::hammerBegan() {
    if (!kit::tapped(hammer, touchPoint)) return;
    clickedSound();
    hammer->stopAllActions();
    hammer->setLocalZOrder(kHammerRaisedZ);
    hammer->runAction(engine::moveTo(0.5f, scaling().at(kHammerOverEgg)));
    hammerArrow->setVisible(true);
    hammerStage = false;
    scheduleOnce(&LevelScreen3::Step1_1True, 1.0f);
}

void LevelScreen3::Step1_1True(float) {
    swingStage = true;
}

// The strike: the hammer tips 50 degrees the short way and comes back; no click.
void LevelScreen3::swingBegan() {
    if (!kit::tapped(hammer, touchPoint)) return;
    hammerArrow->setVisible(false);
    hammer->runAction(
        engine::sequence({engine::rotateTo(0.2f, 310.0f), engine::rotateTo(0.2f, 360.0f)}));
    hammerStage = false;
    swingStage = false;
    for (const EggPart& row : kEggParts) scheduleOnce(row.show, 0.5f);
}

void LevelScreen3::showEggPart(int n) {
    eggPart(n)->setVisible(true);
}
void LevelScreen3::EggPart1Show(float) {
    egg->setVisible(false);
    showEggPart(1);
    hammer->runAction(engine::moveTo(0.5f, scaling().at(kHammerBack)));
}
void LevelScreen3::EggPart2Show(float) {
    showEggPart(2);
}
void LevelScreen3::EggPart3Show(float) {
    showEggPart(3);
}
void LevelScreen3::EggPart4Show(float) {
    showEggPart(4);
}
void LevelScreen3::EggPart5Show(float) {
    showEggPart(5);
}
void LevelScreen3::EggPart6Show(float) {
    showEggPart(6);
    scheduleOnce(&LevelScreen3::EggPartsMove, 1.0f);
}
void LevelScreen3::EggPart7Show(float) {
    showEggPart(7);
}
void LevelScreen3::EggPart8Show(float) {
    showEggPart(8);
}
void LevelScreen3::EggPart9Show(float) {
    showEggPart(9);
}

// The snake and its water marks grow to the absolute scale 1 while the pieces shrink to the
// absolute 0.5 and drop to the bottom of the screen.
void LevelScreen3::EggPartsMove(float) {
    const kit::Scaling s = scaling();
    hammer->setLocalZOrder(kToolZ);
    snake->runAction(engine::scaleTo(1.0f, 1.0f));
    for (int n = 1; n <= 4; ++n) waterMark(n)->runAction(engine::scaleTo(1.0f, 1.0f));
    for (const EggPart& row : kEggParts)
        (this->*row.sprite)->runAction(engine::scaleTo(1.0f, 0.5f));
    for (const EggPart& row : kEggParts)
        (this->*row.sprite)
            ->runAction(engine::easeBackIn(engine::moveTo(row.fallSeconds, s.at(row.fallTo))));
    scheduleOnce(&LevelScreen3::TwzrTrue, 1.5f);
}

void LevelScreen3::TwzrTrue(float) {
    pickStage[0] = true;
    kit::pulse(tweezersIcon, scaling());
}

// ---- stage 2: the tweezers and the shell ------------------------------------------------------

void LevelScreen3::pickBegan(int r) {
    if (!kit::pickUpAt(*this, tweezersTool(), tweezersArrow, activeTool, tweezersCode(r))) return;
    const Vec2 plate = scaling().at(kPlateIn);
    if (r == 1) {
        tweezersPlate->runAction(engine::moveTo(1.0f, plate));
    } else {
        tweezersPlate->setPosition(plate);
    }
}

void LevelScreen3::loadTweezer() {
    kit::pinch(tweezersHand, tweezersAnimation, tweezersAnimate);
}

// The pick's piece rides on the tip while the tip touches it; over the plate it is laid in its
// place and the next pick opens (after the last, the stage ends when the finger lifts).
void LevelScreen3::pickMoved(int r) {
    const Pick& row = kPicks[r - 1];
    Sprite* piece = pickPiece(r);
    kit::followFinger(tweezersTool(), touchPoint, scaling());
    if (!kit::carryOnTip(tweezersTool(), piece, scaling())) return;
    tweezersArrow->setVisible(false);
    loadTweezer();
    if (!kit::touches(tweezersProbe, tweezersPlate)) return;
    if (row.raised) piece->setLocalZOrder(kPlacedZ);
    tweezersIcon->setVisible(true);
    tweezersHand->setVisible(false);
    piece->setPosition(plateSpot(r));
    partOnPlate[row.piece - 1] = 1;
    pickStage[r - 1] = false;
    if (r < 9) {
        activeTool = 0;
        pickStage[r] = true;
    } else {
        tweezersIcon->stopAllActions();
    }
}

// A piece dropped on the way stays where it lies and the same pick goes on at the next pick-up;
// with the last piece on the plate the plate and the shell slide away and the shower is next.
void LevelScreen3::pickEnded(int r) {
    const kit::Scaling s = scaling();
    kit::putDown(tweezersTool(), s);
    activeTool = 0;
    if (r < 9 || partOnPlate[0] != 1) return;
    tweezersPlate->runAction(engine::moveTo(1.0f, s.at(kPlateOut)));
    for (int n = 1; n <= 9; ++n) eggPart(n)->runAction(engine::moveTo(1.0f, s.at(kPlateOut)));
    showerStage = true;
    kit::pulse(showerIcon, s);
}

// ---- stages 3 and 4: the shower and the drier -----------------------------------------------

void LevelScreen3::rippleSnake() {
    if (waveGrid) return;
    auto grid = engine::WaveGrid::create();
    grid->addChild(snake->removeFromParent(), 3);
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    waveGrid = addChild(std::move(grid), 3);
}

void LevelScreen3::showerBegan() {
    if (!kit::pickUpAt(*this, showerTool(), nullptr, activeTool, kShowerCode)) return;
    rippleSnake();
}

void LevelScreen3::showerMoved() {
    kit::followFinger(showerTool(), touchPoint, scaling());
    for (int n = 1; n <= 4; ++n) {
        Sprite* mark = waterMark(n);
        if (!kit::touches(mark, snake)) continue;
        if (kit::fadeStep(mark, kWaterMarkFade) == Step::Done) waterMarkGone[n - 1] = 1;
    }
    if (kit::tapped(snake, touchPoint)) {
        for (Sprite* drop : drops) {
            if (!kit::touches(drop, snake)) continue;
            if (kit::fillStep(drop, kDropFill) == Step::Reward) ParticalCleanStars();
        }
    }
    kit::startLoopOnce(*this, "Shower.mp3", showerSoundOn, showerSoundId);
}

void LevelScreen3::showerEnded() {
    kit::letGo(showerTool(), nullptr, kit::allDone(waterMarkGone), scaling(), activeTool);
    kit::stopLoopIfOn(*this, showerSoundOn, showerSoundId);
}

void LevelScreen3::ParticalCleanStars() {
    starsAndNext(showerStage, drierStage, drierIcon);
}

// White stars with a bell over the snake; the stage ends and the next tool pulses.
void LevelScreen3::starsAndNext(bool& ending, bool& next, Sprite* nextIcon) {
    starsEmitter = kit::reward(this, scaling(), kWhiteStars, kWetStars, kit::Bell::Ring);
    ending = false;
    next = true;
    kit::pulse(nextIcon, scaling());
}

void LevelScreen3::drierBegan() {
    kit::pickUpAt(*this, drierTool(), nullptr, activeTool, kDrierCode);
}

// Every drop over the snake dries one step a move, wherever the finger is; once the first one
// is dry, every later move stops at it.
void LevelScreen3::drierMoved() {
    kit::followFinger(drierTool(), touchPoint, scaling());
    for (Sprite* drop : drops) {
        if (!kit::touches(drop, snake)) continue;
        const Step step = kit::fadeStep(drop, kDropDry);
        if (step == Step::Done) {
            dropsDried = 1;
            return;
        }
        if (step == Step::Reward) ParticalStars();
    }
}

void LevelScreen3::drierEnded() {
    kit::letGo(drierTool(), nullptr, dropsDried == 1, scaling(), activeTool);
}

void LevelScreen3::ParticalStars() {
    starsAndNext(drierStage, injectionStage, injectionIcon);
}

// ---- stage 5: the injection -----------------------------------------------------------------

void LevelScreen3::injectionBegan() {
    kit::pickUpAt(*this, syringeTool(), injectionArrow, activeTool, kSyringeCode);
}

// The syringe comes to rest on the snake on the first move whose tip touches the spot.
void LevelScreen3::injectionMoved() {
    kit::followFinger(syringeTool(), touchPoint, scaling());
    if (!kit::touches(injectionProbe, injectionTarget)) return;
    injectionArrow->setVisible(false);
    injectionHand->setPosition(scaling().at(kSyringeRest));
    injectionPlaced = 1;
    activeTool = 0;
    injectionStage = false;
    syringeArrow->setVisible(true);
    syringeTapStage = true;
}

// Let go away from the spot, it goes back to the panel and pulses; its arrow stays.
void LevelScreen3::injectionEnded() {
    kit::letGo(syringeTool(), nullptr, false, scaling(), activeTool);
}

void LevelScreen3::syringeTapBegan() {
    if (!kit::tapped(injectionHand, touchPoint)) return;
    clickedSound();
    syringeArrow->setVisible(false);
    injectionHand->setVisible(false);
    injectionEmpty->setVisible(true);
    scheduleOnce(&LevelScreen3::HideInjection, 1.0f);
    syringeTapStage = false;
}

void LevelScreen3::HideInjection(float) {
    injectionIcon->setVisible(true);
    injectionEmpty->setVisible(false);
    starsEmitter = kit::reward(this, scaling(), kCleanStars, kInjectionStars, kit::Bell::Ring);
    scheduleOnce(&LevelFrame::LevelCompleted, 1.0f);
}

}  // namespace game
