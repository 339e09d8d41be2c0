#include "game/levels/level2.hpp"

#include <cstddef>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

namespace {

using engine::Sprite;
using engine::Vec2;
using kit::Step;
using L2 = LevelScreen2;

// The tools on the panel. Every hand but the filling tool's sits one design unit left of and
// above the finger; the tips (probes) of the tartar brush, the food remover and the forceps sit
// further up and left. The tartar brush carries its foam at its tip.
const kit::ToolSpec kTartarBrush{.name = "tartar brush",
                                 .panel = {105, 761},
                                 .hand = kit::designUnits(-1, 1),
                                 .probe = kit::designUnits(-60, 60),
                                 .carriedZ = 100,
                                 .companion = kit::designUnits(-60, 60),
                                 .companionZ = 99};
const kit::ToolSpec kFoodRemover{.name = "food remover",
                                 .panel = {113, 613},
                                 .hand = kit::designUnits(-1, 1),
                                 .probe = kit::designUnits(-52, 82),
                                 .carriedZ = 100};
const kit::ToolSpec kForceps{.name = "forceps",
                             .panel = {114, 467},
                             .hand = kit::designUnits(-1, 1),
                             .probe = kit::designUnits(-52, 82),
                             .carriedZ = 100};
const kit::ToolSpec kFillingTool{.name = "filling tool", .panel = {111, 318}, .carriedZ = 100};
const kit::ToolSpec kWhiteningBrush{.name = "whitening brush",
                                    .panel = {107, 172},
                                    .hand = kit::designUnits(-1, 1),
                                    .carriedZ = 100};
// The whitening foam is placed where the brush scrubs, only on moves over a stain.
const kit::Offset kWhiteningFoamAt = kit::designUnits(-60, 60);

const kit::FadeSpec kDirtFade{3, 3, 3};
const kit::StarsSpec kSparkles{"Clean Stars.plist", 250, false};
// The bubbles of a filling: scaled by scaleY alone (the reward's scale ends at sy).
const kit::StarsSpec kBubbles{"Bubble.plist", 250, true};
constexpr float kBurstDelay = 1.0f;

const Vec2 kCentre{384, 512};
constexpr int kToolZ = 52;
constexpr int kArrowZ = 15;

// Every hint arrow bobs 10 design units towards what it points at and back, 0.4 s each way.
struct Arrow {
    Sprite* L2::*sprite;
    const char* picture;
    Vec2 at;
    Vec2 bobTo;
    int z;
};
Sprite* addArrow(L2* level, const Arrow& row) {
    const kit::Scaling s = level->scaling();
    Sprite* arrow = kit::addScaled(level, s, row.picture, row.at, row.z, true);
    kit::bob(arrow, s, row.bobTo, row.at);
    return level->*row.sprite = arrow;
}

// Rows 7 to 38: the teeth of the open mouth with the dirt on them, and the two new teeth that
// wait hidden on the plate (they pulse from the start, unseen).
struct ToothRow {
    Sprite* L2::*sprite;
    const char* picture;
    Vec2 at;
    int z;
    bool hidden;
};
const ToothRow kTeeth[] = {
    {&L2::upTooth1, "L2_up_tooth01.png", {395, 629}, 10, true},
    {&L2::upTooth1Cavity, "L2_up_tooth01cavity.png", {395, 629}, 11, false},
    {&L2::spareUpTooth, "L2_up_tooth02.png", {723, 487}, 50, true},
    {&L2::upTooth2Bad, "L2_up_tooth02bad.png", {429, 638}, 11, false},
    {&L2::upTooth3, "L2_up_tooth03.png", {456, 647}, 10, false},
    {&L2::upTooth4, "L2_up_tooth04.png", {483, 646}, 10, false},
    {&L2::upTooth4Tartar, "L2_up_tooth04tartar.png", {483, 646}, 11, false},
    {&L2::upTooth5, "L2_up_tooth05.png", {513, 640}, 10, false},
    {&L2::upTooth5Yellow, "L2_up_tooth05xanthodont.png", {513, 640}, 11, false},
    {&L2::upTooth5Tartar, "L2_up_tooth05tartar.png", {513, 640}, 12, false},
    {&L2::upTooth6, "L2_up_tooth06.png", {544, 631}, 10, false},
    {&L2::upTooth6Cavity, "L2_up_tooth06cavity.png", {544, 631}, 11, false},
    {&L2::downTooth1, "L2_down_tooth01.png", {386.0f, 500.0f}, 10, false},
    {&L2::downTooth1Yellow, "L2_down_tooth01xanthodont.png", {386.0f, 500.0f}, 11, false},
    {&L2::downTooth2, "L2_down_tooth02.png", {388.0f, 472.1f}, 13, false},
    {&L2::downTooth2Yellow, "L2_down_tooth02xanthodont.png", {388.0f, 472.1f}, 14, false},
    {&L2::downTooth2Tartar, "L2_down_tooth02tartar.png", {388.0f, 472.1f}, 15, false},
    {&L2::downTooth3, "L2_down_tooth03.png", {400.0f, 455.1f}, 17, false},
    {&L2::downTooth3Yellow, "L2_down_tooth03xanthodont.png", {400.0f, 455.1f}, 18, false},
    {&L2::downTooth3Tartar, "L2_down_tooth03tartar.png", {400.0f, 455.1f}, 19, false},
    {&L2::downTooth4, "L2_down_tooth04.png", {426.9f, 434.1f}, 20, false},
    {&L2::downTooth4Yellow, "L2_down_tooth04xanthodont.png", {426.9f, 434.1f}, 21, false},
    {&L2::downTooth5, "L2_down_tooth05.png", {455.9f, 427.1f}, 22, false},
    {&L2::downTooth6, "L2_down_tooth06.png", {482.8f, 426.1f}, 22, false},
    {&L2::spareDownTooth, "L2_down_tooth07.png", {715, 391}, 50, true},
    {&L2::downTooth7Bad, "L2_down_tooth07bad.png", {510.8f, 438.1f}, 24, false},
    {&L2::downTooth8, "L2_down_tooth08.png", {539.7f, 447.1f}, 23, false},
    {&L2::downTooth8Yellow, "L2_down_tooth08xanthodont.png", {539.7f, 447.1f}, 24, false},
    {&L2::downTooth9, "L2_down_tooth09.png", {548.7f, 467.1f}, 20, false},
    {&L2::downTooth9Yellow, "L2_down_tooth09xanthodont.png", {548.7f, 467.1f}, 21, false},
    {&L2::downTooth10, "L2_down_tooth10.png", {553.7f, 494.0f}, 17, false},
    {&L2::downTooth10Yellow, "L2_down_tooth10xanthodont.png", {553.7f, 494.0f}, 18, false},
};

// The four tartar spots, in the order every handler treats them: the spot, its arrow (two pairs
// standing at one place each) and the burst that marks it almost gone.
struct Spot {
    Sprite* L2::*sprite;
    Sprite* L2::*arrow;
    void (L2::*burst)(float);
};
const Spot kTartar[4] = {
    {&L2::downTooth2Tartar, &L2::tartarArrow1, &L2::DownParticle},
    {&L2::downTooth3Tartar, &L2::tartarArrow2, &L2::DownParticle},
    {&L2::upTooth4Tartar, &L2::tartarArrow3, &L2::UpParticle},
    {&L2::upTooth5Tartar, &L2::tartarArrow4, &L2::UpParticle},
};
const Arrow kTartarArrows[4] = {
    {&L2::tartarArrow1, "arrow_down.png", {399, 514}, {399, 504}, kArrowZ},
    {&L2::tartarArrow2, "arrow_down.png", {399, 514}, {399, 504}, kArrowZ},
    {&L2::tartarArrow3, "arrow_up.png", {499, 598}, {499, 608}, kArrowZ},
    {&L2::tartarArrow4, "arrow_up.png", {499, 598}, {499, 608}, kArrowZ},
};

// The eight yellow stains: one arrow stands for a group (the upper stain, the four lower left,
// the three lower right), and each group has its own burst.
const Spot kStains[8] = {
    {&L2::upTooth5Yellow, &L2::tartarArrow4, &L2::UpParticle},
    {&L2::downTooth1Yellow, &L2::tartarArrow1, &L2::DownParticle},
    {&L2::downTooth2Yellow, &L2::tartarArrow1, &L2::DownParticle},
    {&L2::downTooth3Yellow, &L2::tartarArrow1, &L2::DownParticle},
    {&L2::downTooth4Yellow, &L2::tartarArrow1, &L2::DownParticle},
    {&L2::downTooth8Yellow, &L2::stainArrow, &L2::Down10Particle},
    {&L2::downTooth9Yellow, &L2::stainArrow, &L2::Down10Particle},
    {&L2::downTooth10Yellow, &L2::stainArrow, &L2::Down10Particle},
};

// One rub of a brush over a tartar spot or a stain: its arrow hides, it fades a step (its burst
// asked for when it is almost gone, marked done once gone) and the scrub sound starts.
void scrub(L2& level, const Spot& row, int& done) {
    (level.*row.arrow)->setVisible(false);
    const Step step = kit::fadeStep(level.*row.sprite, kDirtFade);
    if (step == Step::Reward) level.scheduleOnce(row.burst, kBurstDelay);
    if (step == Step::Done) done = 1;
    kit::startLoopOnce(level, "Mask.mp3", level.scrubSoundOn, level.scrubSoundId);
}

// Where the sparkle bursts appear: over the lower left, the lower right and the upper teeth.
const Vec2 kDownBurst{396, 470};
const Vec2 kDown10Burst{548, 470};
const Vec2 kUpBurst{497, 643};

// The three food bits: picture, place and z (bits 1 and 3 lie under the teeth), and their arrows.
struct FoodRow {
    Sprite* L2::*sprite;
    const char* picture;
    Vec2 at;
    int z;
};
const FoodRow kFood[3] = {
    {&L2::food1, "L2_food01.png", {429, 614}, 9},
    {&L2::food2, "L2_food02.png", {527, 501}, 19},
    {&L2::food3, "L2_food03.png", {430, 467}, 9},
};
const Arrow kFoodArrows[3] = {
    {&L2::foodArrow1, "arrow_right.png", {380, 597}, {390, 597}, kArrowZ},
    {&L2::foodArrow2, "arrow_left.png", {580, 510}, {570, 510}, 30},
    {&L2::foodArrow3, "arrow_down.png", {434, 522}, {434, 512}, kArrowZ},
};
// Every food bit falls to the same point below the screen.
const Vec2 kFoodFallTo{430, -500};

// The two bad teeth, where each falls when pulled, and the new tooth that flies into its gap.
struct BadTooth {
    Sprite* L2::*tooth;
    Sprite* L2::*arrow;
    Vec2 fallTo;
    Sprite* L2::*spare;
    Vec2 gap;
};
const BadTooth kBadTeeth[2] = {
    {&L2::upTooth2Bad, &L2::badToothArrow1, {430, -500}, &L2::spareUpTooth, {429, 638}},
    {&L2::downTooth7Bad, &L2::badToothArrow2, {500, -500}, &L2::spareDownTooth, {510.8f, 438.1f}},
};
const Arrow kBadToothArrows[2] = {
    {&L2::badToothArrow1, "arrow_down.png", {424, 696}, {424, 686}, kArrowZ},
    {&L2::badToothArrow2, "arrow_down.png", {509, 501}, {509, 491}, kArrowZ},
};
constexpr int kPulledToothZ = 70;
constexpr int kPullingForcepsZ = 71;
const Vec2 kPlateGone{1500, 430};

const Arrow kCavityArrows[2] = {
    {&L2::cavityArrow1, "arrow_right.png", {334, 631}, {344, 631}, 30},
    {&L2::cavityArrow2, "arrow_left.png", {593, 637}, {603, 637}, 30},
};
const Vec2 kFillingCloseUp{467.9f, 561.9f};
const Vec2 kFillingDropTo{467, -500};
const Vec2 kBubblesAt{550, 495};
constexpr float kFillingSeconds = 2.0f;

const Arrow kStainArrow{&L2::stainArrow, "arrow_down.png", {552, 549}, {552, 559}, kArrowZ};

template <class Row, std::size_t N>
Sprite* spriteOf(const L2& level, const Row (&rows)[N], Sprite* L2::*Row::*field, int entry) {
    return entry >= 0 && entry < int(N) ? level.*(rows[entry].*field) : nullptr;
}

}  // namespace

// One filling: the stage flag that opens it, the tool code while it is held, the cavity and its
// arrow, the close-up's two pictures, the timer that drops the close-up, the repaired tooth.
struct LevelScreen2::Filling {
    bool L2::*stage;
    int code;
    Sprite* L2::*cavity;
    Sprite* L2::*arrow;
    Sprite* L2::*back;
    Sprite* L2::*front;
    void (L2::*hide)(float);
    Sprite* L2::*repaired;
};

const LevelScreen2::Filling LevelScreen2::kFillings[2] = {
    {&L2::fillingStage1, kFillingCode1, &L2::upTooth1Cavity, &L2::cavityArrow1,
     &L2::fillingPopup1Back, &L2::fillingPopup1Front, &L2::FillingPopupHide, &L2::upTooth1},
    {&L2::fillingStage2, kFillingCode2, &L2::upTooth6Cavity, &L2::cavityArrow2,
     &L2::fillingPopup2Back, &L2::fillingPopup2Front, &L2::FillingPopupHide22, &L2::upTooth6},
};

LevelScreen2::LevelScreen2() : LevelFrame(LevelTraits::forLevel(2)) {}

std::unique_ptr<engine::Scene> LevelScreen2::makeSameLevel() const {
    return makeScreenScene<LevelScreen2>();
}

// ---- lookups ----------------------------------------------------------------------------------

Sprite* LevelScreen2::tartarSpot(int entry) const {
    return spriteOf(*this, kTartar, &Spot::sprite, entry);
}
Sprite* LevelScreen2::foodBit(int entry) const {
    return spriteOf(*this, kFood, &FoodRow::sprite, entry);
}
Sprite* LevelScreen2::badTooth(int entry) const {
    return spriteOf(*this, kBadTeeth, &BadTooth::tooth, entry);
}
Sprite* LevelScreen2::spareTooth(int entry) const {
    return spriteOf(*this, kBadTeeth, &BadTooth::spare, entry);
}
Sprite* LevelScreen2::stain(int entry) const {
    return spriteOf(*this, kStains, &Spot::sprite, entry);
}
Sprite* LevelScreen2::cavity(int n) const {
    return spriteOf(*this, kFillings, &Filling::cavity, n - 1);
}
Sprite* LevelScreen2::fillingBack(int n) const {
    return spriteOf(*this, kFillings, &Filling::back, n - 1);
}
Sprite* LevelScreen2::fillingFront(int n) const {
    return spriteOf(*this, kFillings, &Filling::front, n - 1);
}

Vec2 LevelScreen2::fingerFor(int toolCode, const engine::Node* target) const {
    return fingerFor(toolCode, target->position());
}

Vec2 LevelScreen2::fingerFor(int toolCode, Vec2 tip) const {
    kit::Offset offset = kFillingTool.hand;
    if (toolCode == kTartarBrushCode) offset = kTartarBrush.probe;
    if (toolCode == kFoodRemoverCode) offset = kFoodRemover.probe;
    if (toolCode == kForcepsCode) offset = kForceps.probe;
    if (toolCode == kWhiteningBrushCode) offset = kWhiteningBrush.hand;
    return tip - kit::offsetOf(scaling(), offset);
}

kit::Tool LevelScreen2::tartarBrush() const {
    return {&kTartarBrush, tartarBrushIcon, tartarBrushHand, brushProbe, brushFoam};
}
kit::Tool LevelScreen2::foodRemover() const {
    return {&kFoodRemover, foodRemoverIcon, foodRemoverHand, foodProbe, nullptr};
}
kit::Tool LevelScreen2::forceps() const {
    return {&kForceps, forcepsIcon, forcepsHand, forcepsProbe, nullptr};
}
kit::Tool LevelScreen2::fillingTool() const {
    return {&kFillingTool, fillingToolIcon, fillingToolHand, nullptr, nullptr};
}
kit::Tool LevelScreen2::whiteningBrush() const {
    return {&kWhiteningBrush, whiteningBrushIcon, whiteningBrushHand, nullptr, nullptr};
}

// ---- build ------------------------------------------------------------------------------------

void LevelScreen2::initLevelState() {
    for (int& c : tartarCleaned) c = 0;
    for (int& r : foodRemoved) r = 0;
    forcepsAnimation = nullptr;
    forcepsAnimate = nullptr;
    for (int& p : badToothPulled) p = 0;
    for (int& p : spareToothPlaced) p = 0;
    fillingBubbles = nullptr;
    for (int& c : stainCleaned) c = 0;
    activeTool = 0;
    scrubSoundId = 0;
    scrubSoundOn = 0;
    faceStage = true;
    tartarStage = false;
    foodStage = false;
    forcepsStage = false;
    plateStage = false;
    fillingStage1 = false;
    fillingStage2 = false;
    whiteningStage = false;
}

void LevelScreen2::buildContent() {
    buildLionAndTeeth();
    buildTartarAndFood();
    buildForcepsAndPlate();
    buildFillingsAndWhitening();
}

// Rows 1 to 38: the room, the lion, the panel and the teeth.
void LevelScreen2::buildLionAndTeeth() {
    const kit::Scaling s = scaling();
    background = kit::addScaled(this, s, "L2_bg.png", kCentre, 0);
    lionShadow = kit::addScaled(this, s, "L2_lion_shadow.png", {337, 128}, 2);
    lionOpenMouth = kit::addScaled(this, s, "L2_lion_open_mouth.png", {381, 463}, 3);
    lionClosedFace = kit::addScaled(this, s, "L2_lion_simple_face.png", {461, 541}, 50);
    faceArrow = kit::addScaled(this, s, "arrow_up.png", {476, 300}, 55);
    kit::bob(faceArrow, s, {476, 310}, {476, 300});
    toolPanel = kit::addScaled(this, s, "L1_panel.png", {104.5f, 462.1f}, 50);
    for (const ToothRow& row : kTeeth)
        this->*row.sprite = kit::addScaled(this, s, row.picture, row.at, row.z, row.hidden);
    kit::pulse(spareUpTooth, s, kit::kPulseLarge);
    kit::pulse(spareDownTooth, s, kit::kPulseLarge);
}

// Rows 39 to 55: the tartar brush with its foam and probe, the food remover and the food.
void LevelScreen2::buildTartarAndFood() {
    const kit::Scaling s = scaling();
    tartarBrushIcon =
        kit::addScaled(this, s, "L2_toothbrushb-copy.png", kTartarBrush.panel, kToolZ);
    brushFoam = kit::addParkedEmitter(this, "ToothBrushPaticle.plist", 51, s.sx);
    brushProbe = kit::addProbe(this, s, "dott_sprite.png");
    tartarBrushHand =
        kit::addScaled(this, s, "L2_toothbrushb_1.png", kTartarBrush.panel, kToolZ, true);
    for (const Arrow& row : kTartarArrows) addArrow(this, row);
    foodRemoverIcon = kit::addScaled(this, s, "L2_food_remover.png", kFoodRemover.panel, kToolZ);
    foodRemoverHand = kit::addScaled(this, s, "L2_food_remover_1.png", {115, 613}, kToolZ, true);
    foodProbe = kit::addProbe(this, s, "Dot.png");
    for (const FoodRow& row : kFood)
        this->*row.sprite = kit::addScaled(this, s, row.picture, row.at, row.z);
    for (const Arrow& row : kFoodArrows) addArrow(this, row);
}

// Rows 56 to 61: the forceps, their probe, the bad teeth's arrows and the plate.
void LevelScreen2::buildForcepsAndPlate() {
    const kit::Scaling s = scaling();
    forcepsIcon = kit::addScaled(this, s, "L2_forceps_1.png", kForceps.panel, kToolZ);
    forcepsHand = kit::addScaled(this, s, "L2_forcepsclose01.png", kForceps.panel, kToolZ, true);
    forcepsProbe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);
    for (const Arrow& row : kBadToothArrows) addArrow(this, row);
    toothPlate = kit::addScaled(this, s, "L2_forceps_plate.png", {721.4f, 430.1f}, 49, true);
}

// Rows 62 to 73: the filling tool with its two close-ups, the whitening brush and its foam.
void LevelScreen2::buildFillingsAndWhitening() {
    const kit::Scaling s = scaling();
    fillingToolIcon = kit::addScaled(this, s, "L2_fillingtool.png", kFillingTool.panel, kToolZ);
    fillingToolHand =
        kit::addScaled(this, s, "L2_fillingtool_1.png", kFillingTool.panel, kToolZ, true);
    for (const Arrow& row : kCavityArrows) addArrow(this, row);
    for (const Filling& row : kFillings) {
        this->*row.back =
            kit::addScaled(this, s, "L2_fillingtool01.png", kFillingCloseUp, 49, true);
        this->*row.front =
            kit::addScaled(this, s, "L2_fillingtool02.png", kFillingCloseUp, 50, true);
    }
    whiteningBrushIcon =
        kit::addScaled(this, s, "L2_toothbrush.png", kWhiteningBrush.panel, kToolZ);
    whiteningBrushHand =
        kit::addScaled(this, s, "L2_toothbrush_1.png", kWhiteningBrush.panel, kToolZ, true);
    whiteningFoam = kit::addParkedEmitter(this, "Tooth2.plist", 51, s.sx);
    addArrow(this, kStainArrow);
}

// ---- touch dispatch -------------------------------------------------------------------------

void LevelScreen2::levelTouchBegan() {
    if (faceStage) faceBegan();
    if (tartarStage) tartarBegan();
    if (foodStage) foodBegan();
    if (forcepsStage) forcepsBegan();
    if (plateStage) plateBegan();
    if (fillingStage1) fillingBegan(1);
    if (fillingStage2) fillingBegan(2);
    if (whiteningStage) whiteningBegan();
}

// Only one tool is held at a time; each block is the held tool's, tried in the order of the
// tool codes: tartar brush, food remover, forceps, the filling tool on cavity 1 and 2, the
// whitening brush.
void LevelScreen2::levelTouchMoved() {
    if (activeTool == kTartarBrushCode) tartarMoved();
    if (activeTool == kFoodRemoverCode) foodMoved();
    if (activeTool == kForcepsCode) forcepsMoved();
    if (activeTool == kFillingCode1) fillingMoved(1);
    if (activeTool == kFillingCode2) fillingMoved(2);
    if (activeTool == kWhiteningBrushCode) whiteningMoved();
}

void LevelScreen2::levelTouchEnded() {
    if (activeTool == kTartarBrushCode) tartarEnded();
    if (activeTool == kFoodRemoverCode) foodEnded();
    if (activeTool == kForcepsCode) forcepsEnded();
    if (activeTool == kFillingCode1) fillingEnded(1);
    if (activeTool == kFillingCode2) fillingEnded(2);
    if (activeTool == kWhiteningBrushCode) whiteningEnded();
}

// ---- the sparkle bursts -------------------------------------------------------------------------

void LevelScreen2::DownParticle(float) {
    kit::reward(this, scaling(), kSparkles, kDownBurst, kit::Bell::Ring);
}
void LevelScreen2::Down10Particle(float) {
    kit::reward(this, scaling(), kSparkles, kDown10Burst, kit::Bell::Ring);
}
void LevelScreen2::UpParticle(float) {
    kit::reward(this, scaling(), kSparkles, kUpBurst, kit::Bell::Ring);
}

// ---- stages 1 and 2: the face and the tartar brush ------------------------------------------

void LevelScreen2::faceBegan() {
    if (!kit::tapped(lionClosedFace, touchPoint)) return;
    clickedSound();
    lionClosedFace->setVisible(false);
    faceArrow->setVisible(false);
    faceStage = false;
    tartarStage = true;
    kit::pulse(tartarBrushIcon, scaling());
}

void LevelScreen2::tartarBegan() {
    if (!kit::pickUpAt(*this, tartarBrush(), nullptr, activeTool, kTartarBrushCode)) return;
    kit::showUndoneHints({tartarArrow1, tartarArrow2, tartarArrow3, tartarArrow4}, tartarCleaned);
}

// The foam rides at the brush's tip on every move, over the teeth or not.
void LevelScreen2::tartarMoved() {
    kit::followFinger(tartarBrush(), touchPoint, scaling());
    for (int k = 0; k < 4; ++k)
        if (kit::touches(brushProbe, this->*kTartar[k].sprite))
            scrub(*this, kTartar[k], tartarCleaned[k]);
}

void LevelScreen2::tartarEnded() {
    kit::setShown({tartarArrow1, tartarArrow2, tartarArrow3, tartarArrow4}, false);
    const bool allClean = kit::allDone(tartarCleaned);
    kit::letGo(tartarBrush(), nullptr, allClean, scaling(), activeTool);
    if (allClean) {
        tartarStage = false;
        foodStage = true;
        kit::pulse(foodRemoverIcon, scaling());
    }
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
}

// ---- stage 3: the food remover --------------------------------------------------------------

void LevelScreen2::foodBegan() {
    if (!kit::pickUpAt(*this, foodRemover(), nullptr, activeTool, kFoodRemoverCode)) return;
    kit::showUndoneHints({foodArrow1, foodArrow2, foodArrow3}, foodRemoved);
}

// One bit per move: the first the tip meets, in the order 1, 2, 3 (a bit still falling under the
// tip is met first again).
void LevelScreen2::foodMoved() {
    kit::followFinger(foodRemover(), touchPoint, scaling());
    for (int k = 0; k < 3; ++k) {
        Sprite* bit = this->*kFood[k].sprite;
        if (!kit::touches(foodProbe, bit)) continue;
        (this->*kFoodArrows[k].sprite)->setVisible(false);
        kit::fallTo(bit, scaling(), kFoodFallTo, 1.0f);
        foodRemoved[k] = 1;
        break;
    }
}

void LevelScreen2::foodEnded() {
    kit::setShown({foodArrow1, foodArrow2, foodArrow3}, false);
    const bool allGone = kit::allDone(foodRemoved);
    kit::letGo(foodRemover(), nullptr, allGone, scaling(), activeTool);
    if (allGone) {
        foodStage = false;
        forcepsStage = true;
        kit::pulse(forcepsIcon, scaling());
    }
}

// ---- stages 4 and 5: the forceps and the new teeth ------------------------------------------

void LevelScreen2::forcepsBegan() {
    if (!kit::pickUpAt(*this, forceps(), nullptr, activeTool, kForcepsCode)) return;
    kit::showUndoneHints({badToothArrow1, badToothArrow2}, badToothPulled);
}

// The upper tooth is tried first; the lower one only when the upper one is not under the tip.
void LevelScreen2::forcepsMoved() {
    kit::followFinger(forceps(), touchPoint, scaling());
    for (int k = 0; k < 2; ++k) {
        if (!kit::touches(forcepsProbe, this->*kBadTeeth[k].tooth)) continue;
        pullTooth(k);
        break;
    }
}

// The forceps snap shut and the tooth drops off the screen under them.
void LevelScreen2::pullTooth(int k) {
    const BadTooth& row = kBadTeeth[k];
    Sprite* tooth = this->*row.tooth;
    loadForceps();
    (this->*row.arrow)->setVisible(false);
    tooth->setLocalZOrder(kPulledToothZ);
    forcepsHand->setLocalZOrder(kPullingForcepsZ);
    kit::fallTo(tooth, scaling(), row.fallTo, 1.0f);
    badToothPulled[k] = 1;
}

void LevelScreen2::loadForceps() {
    kit::flipOnce(forcepsHand, "L2_forcepsclose01-copy.png", "L2_forcepsclose01.png",
                  forcepsAnimation, forcepsAnimate);
    playEffect("Twizzer.mp3");
}

void LevelScreen2::forcepsEnded() {
    kit::setShown({badToothArrow1, badToothArrow2}, false);
    const bool bothOut = kit::allDone(badToothPulled);
    kit::letGo(forceps(), nullptr, bothOut, scaling(), activeTool);
    if (bothOut) {
        forcepsStage = false;
        plateStage = true;
        showPlate();
    }
}

// The plate stands where the column's restart and next buttons unfold, and the menu sees touches
// first: while the plate is shown the column is folded and locked, so a tap on a new tooth always
// reaches the tooth.
void LevelScreen2::showPlate() {
    foldSettingsColumn();
    lockSettingsMenu();
    kit::setShown({toothPlate, spareUpTooth, spareDownTooth}, true);
}

// Each new tooth stops pulsing where it is (keeping the size it had reached) and flies into its
// gap; the plate leaves once both are in.
void LevelScreen2::plateBegan() {
    for (int k = 0; k < 2; ++k) {
        const BadTooth& row = kBadTeeth[k];
        Sprite* tooth = this->*row.spare;
        if (!kit::tapped(tooth, touchPoint)) continue;
        clickedSound();
        tooth->stopAllActions();
        kit::fallTo(tooth, scaling(), row.gap, 1.0f);
        spareToothPlaced[k] = 1;
        scheduleOnce(&LevelScreen2::HidePlate, 1.0f);
    }
}

void LevelScreen2::HidePlate(float) {
    if (!kit::allDone(spareToothPlaced)) return;
    faceStage = tartarStage = foodStage = forcepsStage = plateStage = false;
    kit::fallTo(toothPlate, scaling(), kPlateGone, 1.0f);
    unlockSettingsMenu();
    fillingStage1 = true;
    kit::pulse(fillingToolIcon, scaling());
}

// ---- stage 6: the fillings --------------------------------------------------------------------

void LevelScreen2::fillingBegan(int n) {
    const Filling& row = kFillings[n - 1];
    kit::pickUpAt(*this, fillingTool(), this->*row.arrow, activeTool, row.code);
}

// The filling happens on the first move that brings the tool over the cavity: the close-up shows
// with bubbles, its upper picture fades for 2 s, and the tool is back on the panel at once.
void LevelScreen2::fillingMoved(int n) {
    const Filling& row = kFillings[n - 1];
    const kit::Scaling s = scaling();
    kit::followFinger(fillingTool(), touchPoint, s);
    if (!kit::touches(fillingToolHand, this->*row.cavity)) return;
    (this->*row.arrow)->setVisible(false);
    Sprite* back = this->*row.back;
    Sprite* front = this->*row.front;
    back->setVisible(true);
    back->setLocalZOrder(100);
    front->setVisible(true);
    front->setLocalZOrder(101);
    fillingBubbles = kit::reward(this, s, kBubbles, kBubblesAt, kit::Bell::Silent);
    front->runAction(engine::fadeOut(kFillingSeconds));
    scheduleOnce(row.hide, kFillingSeconds);
    this->*row.stage = false;
    kit::putDown(fillingTool(), s);
    activeTool = 0;
}

// Ended away from the cavity: the tool goes back and stays still until the next filling opens.
void LevelScreen2::fillingEnded(int n) {
    kit::letGo(fillingTool(), this->*kFillings[n - 1].arrow, true, scaling(), activeTool);
}

void LevelScreen2::hideFilling(int n) {
    const Filling& row = kFillings[n - 1];
    const kit::Scaling s = scaling();
    kit::fallTo(this->*row.back, s, kFillingDropTo, 1.0f);
    kit::fallTo(this->*row.front, s, kFillingDropTo, 1.0f);
    if (fillingBubbles) kit::parkEmitter(fillingBubbles);
    (this->*row.cavity)->setVisible(false);
    (this->*row.repaired)->setVisible(true);
    faceStage = tartarStage = foodStage = forcepsStage = plateStage = fillingStage1 = false;
}

void LevelScreen2::FillingPopupHide(float) {
    hideFilling(1);
    fillingStage2 = true;
    kit::pulse(fillingToolIcon, scaling());
}

void LevelScreen2::FillingPopupHide22(float) {
    hideFilling(2);
    fillingStage2 = false;
    whiteningStage = true;
    kit::pulse(whiteningBrushIcon, scaling());
}

// ---- stage 7: the whitening brush -----------------------------------------------------------

void LevelScreen2::whiteningBegan() {
    if (!kit::pickUpAt(*this, whiteningBrush(), nullptr, activeTool, kWhiteningBrushCode)) return;
    kit::showGroupHint(tartarArrow4, stainCleaned, 0, 0);
    kit::showGroupHint(tartarArrow1, stainCleaned, 1, 4);
    kit::showGroupHint(stainArrow, stainCleaned, 5, 7);
}

// The brush itself is the tip; the foam jumps to where it scrubs, only on moves over a stain.
void LevelScreen2::whiteningMoved() {
    const kit::Scaling s = scaling();
    kit::followFinger(whiteningBrush(), touchPoint, s);
    for (int k = 0; k < 8; ++k) {
        if (!kit::touches(whiteningBrushHand, this->*kStains[k].sprite)) continue;
        whiteningFoam->setPosition(touchPoint + kit::offsetOf(s, kWhiteningFoamAt));
        scrub(*this, kStains[k], stainCleaned[k]);
    }
}

// The arrows stay as they are; the level ends a second after the brush is put down clean.
void LevelScreen2::whiteningEnded() {
    const bool allWhite = kit::allDone(stainCleaned);
    kit::letGo(whiteningBrush(), nullptr, allWhite, scaling(), activeTool);
    kit::parkEmitter(whiteningFoam);
    if (allWhite) {
        whiteningStage = false;
        scheduleOnce(&LevelFrame::LevelCompleted, 1.0f);
    }
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
}

}  // namespace game
