#include "game/levels/level4.hpp"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/action.hpp"
#include "engine/audio.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

namespace {

using engine::Sprite;
using engine::Vec2;
using kit::Step;
using L4 = LevelScreen4;

// The tools on the panel. The gel and the magnet are carried right under the finger; the dirt
// remover's hand hangs below and right of it with its tip (the probe) to the left, at crossed
// offsets; the tweezers and the drier are the kit's rows (the drier's air rides at its nozzle and
// is parked when it is put down).
const kit::ToolSpec kGel{.name = "gel", .panel = {104, 757}, .carriedZ = 100};
const kit::ToolSpec kMagnet{.name = "magnet", .panel = {106, 615}, .carriedZ = 100};
const kit::ToolSpec kRemover{.name = "dirt remover",
                             .panel = {104, 469},
                             .hand = kit::crossedUnits(240, -340),
                             .probe = kit::crossedUnits(-150, 10),
                             .carriedZ = 120};
const kit::ToolSpec kTweezers = kit::tweezersRow({107, 318}, 120);
const kit::ToolSpec kDrier = kit::drierRow({111, 167});

// Tool codes held in activeTool.
constexpr int kGelCode = 1;
constexpr int kMagnetCode = 2;
constexpr int kRemoverCode = 9;
constexpr int kTweezersCode = 11;
constexpr int kDrierCode = 13;

// The gel layer fills one step per rubbing move; the reward is asked for at 244 and above that
// the layer is full.
const kit::FillSpec kGelFill{1, 244, 244};
const kit::StarsSpec kGelStars{"Clean Stars.plist", 250, false};
const Vec2 kGelStarsAt{466, 359};
// Every close-up's completion burst.
const kit::StarsSpec kCloseUpStars{"White Stars.plist", 250, false};
const Vec2 kCloseUpStarsAt{407, 366};

const Vec2 kCentre{384, 512};
const Vec2 kGelPatchAt{461, 352};
// The gel patch waits here (a design point) while a close-up that must not see the pig is open.
const Vec2 kGelPatchParked{2000, 2000};
const Vec2 kPopupBackAt{384, 400};
const Vec2 kCloseSpot{611, 672};
constexpr int kCloseZ = 102;
constexpr int kPieceZ = 102;
constexpr int kArrowZ = 103;

// A hint arrow: picture, place and the far point of its bob.
struct Arrow {
    const char* picture;
    Vec2 at;
    Vec2 bobTo;
};

// The magnet close-up's pieces, tapped in this order; each has its arrow and its ready flag.
struct MagnetPiece {
    Sprite* L4::*sprite;
    Vec2 at;
    Sprite* L4::*arrowSprite;
    Arrow arrow;
    bool L4::*ready;
};
const MagnetPiece kMagnetPieces[5] = {
    {&L4::magnetDirt1,
     {370, 538},
     &L4::magnetArrow1,
     {"arrow_right.png", {302, 534}, {312, 534}},
     &L4::magnetDirt1Ready},
    {&L4::magnetDirt2,
     {360, 443},
     &L4::magnetArrow2,
     {"arrow_left.png", {427, 449}, {437, 449}},
     &L4::magnetDirt2Ready},
    {&L4::magnetDirt3,
     {356, 366},
     &L4::magnetArrow3,
     {"arrow_right.png", {284, 372}, {294, 372}},
     &L4::magnetDirt3Ready},
    {&L4::magnetDirt4,
     {358, 270},
     &L4::magnetArrow4,
     {"arrow_left.png", {427, 265}, {417, 265}},
     &L4::magnetDirt4Ready},
    {&L4::magnetDirt5,
     {394, 172},
     &L4::magnetArrow5,
     {"arrow_right.png", {312, 164}, {322, 164}},
     &L4::magnetDirt5Ready},
};

// The dirt remover close-up's pieces, in the order a move tests them.
struct RemoverPiece {
    Sprite* L4::*sprite;
    Vec2 at;
};
const RemoverPiece kRemoverPieces[9] = {
    {&L4::removerDirt1, {339, 492}}, {&L4::removerDirt2, {502, 521}},
    {&L4::removerDirt3, {334, 422}}, {&L4::removerDirt4, {349, 330}},
    {&L4::removerDirt5, {423, 271}}, {&L4::removerDirt6, {339, 218}},
    {&L4::removerDirt7, {196, 369}}, {&L4::removerDirt8, {571, 259}},
    {&L4::removerDirt9, {544, 357}},
};

// The tweezers close-up's pieces, picked in this order, each laid at its place in the row at
// the bottom of the close-up.
struct TweezersPiece {
    Sprite* L4::*sprite;
    Vec2 at;
    Sprite* L4::*arrowSprite;
    Arrow arrow;
    Vec2 rowAt;
};
const TweezersPiece kTweezersPieces[6] = {
    {&L4::tweezersDirt1,
     {348, 548},
     &L4::tweezersArrow1,
     {"arrow_right.png", {284, 550}, {294, 550}},
     {376, 166}},
    {&L4::tweezersDirt2,
     {468, 515},
     &L4::tweezersArrow2,
     {"arrow_right.png", {383, 512}, {393, 512}},
     {396, 166}},
    {&L4::tweezersDirt3,
     {383, 425},
     &L4::tweezersArrow3,
     {"arrow_right.png", {287, 420}, {297, 420}},
     {370, 166}},
    {&L4::tweezersDirt4,
     {569, 498},
     &L4::tweezersArrow4,
     {"arrow_right.png", {490, 499}, {500, 499}},
     {360, 166}},
    {&L4::tweezersDirt5,
     {466, 291},
     &L4::tweezersArrow5,
     {"arrow_right.png", {374, 274}, {384, 274}},
     {400, 166}},
    {&L4::tweezersDirt6,
     {339, 298},
     &L4::tweezersArrow6,
     {"arrow_right.png", {249, 284}, {259, 284}},
     {410, 166}},
};
// A picked piece lies in the row at half its picture's size, whatever the screen's scale.
constexpr float kRowScale = 0.5f;

// The throat germs: each germ and its splash start at one point and walk the same loop of four
// moves (seconds, design point) for as long as the scene lives.
struct Germ {
    Sprite* L4::*germ;
    Sprite* L4::*splash;
    Vec2 start;
    struct {
        float seconds;
        Vec2 to;
    } moves[4];
};
const Germ kGerms[5] = {
    {&L4::germ1,
     &L4::germSplash1,
     {402, 493},
     {{2.0f, {200, 210}}, {1.2f, {560, 210}}, {2.0f, {560, 645}}, {1.0f, {200, 645}}}},
    {&L4::germ2,
     &L4::germSplash2,
     {259, 371},
     {{1.5f, {390, 208}}, {2.0f, {200, 420}}, {1.0f, {570, 427}}, {2.0f, {378, 645}}}},
    {&L4::germ3,
     &L4::germSplash3,
     {496, 363},
     {{2.0f, {560, 210}}, {1.0f, {560, 645}}, {2.0f, {200, 210}}, {1.5f, {200, 645}}}},
    {&L4::germ4,
     &L4::germSplash4,
     {259, 178},
     {{1.0f, {564, 413}}, {2.0f, {385, 630}}, {1.5f, {200, 447}}, {2.0f, {388, 210}}}},
    {&L4::germ5,
     &L4::germSplash5,
     {454, 200},
     {{2.0f, {500, 300}}, {1.0f, {254, 390}}, {2.0f, {380, 220}}, {1.5f, {385, 550}}}},
};
constexpr int kGermZ = 103;
constexpr int kSplashZ = 104;

// The stage flags in their order; closing a close-up clears every flag up to its own close flag.
bool L4::*const kStageFlags[] = {
    &L4::gelStage,         &L4::magnetStage,       &L4::magnetDirt1Ready, &L4::magnetDirt2Ready,
    &L4::magnetDirt3Ready, &L4::magnetDirt4Ready,  &L4::magnetDirt5Ready, &L4::magnetCloseArmed,
    &L4::removerStage,     &L4::removerCloseArmed, &L4::tweezersStage,    &L4::tweezersCloseArmed,
    &L4::drierStage,       &L4::drierCloseArmed,
};

// Row k (1-based) of a table, read through one of its sprite fields; null outside the table.
template <class Row, std::size_t N>
Sprite* spriteOf(const L4& level, const Row (&rows)[N], Sprite* L4::*Row::*field, int k) {
    return k >= 1 && k <= int(N) ? level.*(rows[k - 1].*field) : nullptr;
}

// Adds a close-up's pieces, hidden, from the pictures `prefix` 01, 02, ... in table order.
template <class Row, std::size_t N>
void addPieces(L4& level, const kit::Scaling& s, const Row (&rows)[N], const char* prefix) {
    for (std::size_t k = 1; k <= N; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "%s%02d.png", prefix, int(k));
        level.*rows[k - 1].sprite = kit::addScaled(&level, s, name, rows[k - 1].at, kPieceZ, true);
    }
}
// Adds one hint arrow per piece, hidden and bobbing from the start.
template <class Row, std::size_t N>
void addArrows(L4& level, const kit::Scaling& s, const Row (&rows)[N]) {
    for (const Row& row : rows) {
        Sprite* arrow = kit::addScaled(&level, s, row.arrow.picture, row.arrow.at, kArrowZ, true);
        kit::bob(arrow, s, row.arrow.bobTo, row.arrow.at);
        level.*row.arrowSprite = arrow;
    }
}

}  // namespace

LevelScreen4::LevelScreen4() : LevelFrame(LevelTraits::forLevel(4)) {}

std::unique_ptr<engine::Scene> LevelScreen4::makeSameLevel() const {
    return makeScreenScene<LevelScreen4>();
}

// ---- lookups ----------------------------------------------------------------------------------

Sprite* LevelScreen4::magnetDirt(int k) const {
    return spriteOf(*this, kMagnetPieces, &MagnetPiece::sprite, k);
}
Sprite* LevelScreen4::magnetArrow(int k) const {
    return spriteOf(*this, kMagnetPieces, &MagnetPiece::arrowSprite, k);
}
bool LevelScreen4::magnetDirtReady(int k) const {
    return k >= 1 && k <= 5 && this->*kMagnetPieces[k - 1].ready;
}
Sprite* LevelScreen4::removerDirt(int k) const {
    return spriteOf(*this, kRemoverPieces, &RemoverPiece::sprite, k);
}
Sprite* LevelScreen4::tweezersDirt(int k) const {
    return spriteOf(*this, kTweezersPieces, &TweezersPiece::sprite, k);
}
Sprite* LevelScreen4::tweezersArrow(int k) const {
    return spriteOf(*this, kTweezersPieces, &TweezersPiece::arrowSprite, k);
}
Sprite* LevelScreen4::germ(int k) const {
    return spriteOf(*this, kGerms, &Germ::germ, k);
}
Sprite* LevelScreen4::germSplash(int k) const {
    return spriteOf(*this, kGerms, &Germ::splash, k);
}
Vec2 LevelScreen4::removerFingerFor(Vec2 target) const {
    return target - kit::offsetOf(scaling(), kRemover.probe);
}
Vec2 LevelScreen4::tweezersFingerFor(Vec2 target) const {
    return target - kit::offsetOf(scaling(), kTweezers.probe);
}
Vec2 LevelScreen4::drierFingerFor(Vec2 target) const {
    return target - kit::offsetOf(scaling(), kDrier.companion);
}

kit::Tool LevelScreen4::gelTool() const {
    return {&kGel, gelIcon, gelHand, nullptr, nullptr};
}
kit::Tool LevelScreen4::magnetTool() const {
    return {&kMagnet, magnetIcon, magnetHand, nullptr, nullptr};
}
kit::Tool LevelScreen4::removerTool() const {
    return {&kRemover, removerIcon, removerHand, removerProbe, nullptr};
}
kit::Tool LevelScreen4::tweezersTool() const {
    return {&kTweezers, tweezersIcon, tweezersHand, tweezersProbe, nullptr};
}
kit::Tool LevelScreen4::drierTool() const {
    return {&kDrier, drierIcon, drierHand, nullptr, airEmitter};
}

// ---- build ------------------------------------------------------------------------------------

void LevelScreen4::initLevelState() {
    gelDone = 0;
    magnetPopupShown = 0;
    for (int& g : removerDirtGone) g = 0;
    removerPopupShown = 0;
    tweezersAnimation = nullptr;
    tweezersAnimate = nullptr;
    for (int& p : tweezersDirtPicked) p = 0;
    tweezersPopupShown = 0;
    for (int& b : germBlown) b = 0;
    activeTool = 0;
    gelStage = true;
    magnetStage = false;
    magnetDirt1Ready = magnetDirt2Ready = magnetDirt3Ready = magnetDirt4Ready = false;
    magnetDirt5Ready = false;
    magnetCloseArmed = false;
    removerStage = false;
    removerCloseArmed = false;
    tweezersStage = false;
    tweezersCloseArmed = false;
    drierStage = false;
    drierCloseArmed = false;
    scrubSoundId = 0;
    scrubSoundOn = 0;
}

void LevelScreen4::buildContent() {
    buildPigAndGel();
    buildMagnetPopup();
    buildRemoverPopup();
    buildTweezersPopup();
    buildDrierPopup();
}

// Rows 1 to 8: the scene, the pig, the panel and the gel.
void LevelScreen4::buildPigAndGel() {
    const kit::Scaling s = scaling();
    background = kit::addScaled(this, s, "L4_bg.png", kCentre, 0);
    sadPig = kit::addScaled(this, s, "L4_sad_pig.png", {477, 478}, 2);
    happyPig = kit::addScaled(this, s, "L4_happy_pig.png", {477, 478}, 2, true);
    toolPanel = kit::addScaled(this, s, "L1_panel.png", {104.46f, 462.08f}, 50);
    gelIcon = kit::addScaled(this, s, "L4_gel_tool.png", kGel.panel, 52);
    kit::pulse(gelIcon, s);
    gelHand = kit::addScaled(this, s, "L4_gel.png", kGel.panel, 52, true);
    gelPatch = kit::addScaled(this, s, "L4_gel_part.png", kGelPatchAt, 5);
    gelPatch->setOpacity(0);
    pigArrow = kit::addScaled(this, s, "arrow_down.png", {455, 466}, 55, true);
    kit::bob(pigArrow, s, {455, 476}, {455, 466});
}

// Rows 9 to 23: the magnet and its close-up.
void LevelScreen4::buildMagnetPopup() {
    const kit::Scaling s = scaling();
    magnetIcon = kit::addScaled(this, s, "L4_magnet_tool.png", kMagnet.panel, 52);
    magnetHand = kit::addScaled(this, s, "L4_magnet.png", kMagnet.panel, 52, true);
    magnetPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    magnetPopupBack = kit::addScaled(this, s, "L4_01_popup.png", kPopupBackAt, 101, true);
    magnetPopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    addPieces(*this, s, kMagnetPieces, "L4_01_dirt_part_");
    addArrows(*this, s, kMagnetPieces);
}

// Rows 24 to 39: the dirt remover, its close-up and its tip.
void LevelScreen4::buildRemoverPopup() {
    const kit::Scaling s = scaling();
    removerIcon = kit::addScaled(this, s, "L4_dirt_remover_tool.png", kRemover.panel, 52);
    removerHand = kit::addScaled(this, s, "L4_dirt_remover.png", kRemover.panel, 52, true);
    removerPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    removerPopupBack = kit::addScaled(this, s, "L4_03_popup_bg.png", kPopupBackAt, 101, true);
    removerPopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    addPieces(*this, s, kRemoverPieces, "L4_03_dirt_part_");
    removerArrow = kit::addScaled(this, s, "arrow_down.png", {399, 550}, 105, true);
    kit::bob(removerArrow, s, {399, 540}, {399, 550});
    removerProbe = kit::addProbe(this, s, "dott_sprite.png", 0.7f);
}

// Rows 40 to 57: the tweezers, their tip and their close-up.
void LevelScreen4::buildTweezersPopup() {
    const kit::Scaling s = scaling();
    tweezersIcon = kit::addScaled(this, s, "L3_tweezers.png", kTweezers.panel, 52);
    tweezersHand = kit::addScaled(this, s, "L3_tweezers_3.png", kTweezers.panel, 52, true);
    tweezersProbe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);
    tweezersPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    tweezersPopupBack = kit::addScaled(this, s, "L4_02_popup_bg.png", kPopupBackAt, 101, true);
    tweezersPopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    addPieces(*this, s, kTweezersPieces, "L4_02_dirt_part_");
    addArrows(*this, s, kTweezersPieces);
}

// Rows 58 to 73: the drier, the throat close-up with its wandering germs, and the air.
void LevelScreen4::buildDrierPopup() {
    const kit::Scaling s = scaling();
    drierIcon = kit::addScaled(this, s, "L3_drier.png", kDrier.panel, 52);
    drierHand = kit::addScaled(this, s, "L3_drier_1.png", kDrier.panel, 52, true);
    drierPopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    drierPopupBack = kit::addScaled(this, s, "L4_03_popup_bg.png", kPopupBackAt, 101, true);
    drierPopupClose = kit::addCloseButton(this, s, kCloseSpot, kCloseZ);
    for (int k = 1; k <= 5; ++k) {
        const Germ& row = kGerms[k - 1];
        char name[40];
        std::snprintf(name, sizeof name, "L4_03_throat-germ%d-hd.png", k);
        this->*row.germ = kit::addScaled(this, s, name, row.start, kGermZ, true);
        std::snprintf(name, sizeof name, "L4_03_throat-germ%d-splash-hd.png", k);
        Sprite* splash = kit::addScaled(this, s, name, row.start, kSplashZ);
        splash->setOpacity(0);
        this->*row.splash = splash;
        wander(k);
    }
    airEmitter = kit::addParkedEmitter(this, "Air.plist", 10, s.sx);
}

// Germ k and its splash walk the same loop from the same point, each driven by its own action,
// so the splash always stands over its germ.
void LevelScreen4::wander(int k) {
    const kit::Scaling s = scaling();
    for (Sprite* walker : {germ(k), germSplash(k)}) {
        std::vector<engine::ActionPtr> legs;
        for (const auto& m : kGerms[k - 1].moves)
            legs.push_back(engine::moveTo(m.seconds, s.at(m.to)));
        walker->runAction(engine::repeatForever(engine::sequence(std::move(legs))));
    }
}

// ---- touch dispatch -------------------------------------------------------------------------

void LevelScreen4::levelTouchBegan() {
    if (gelStage) gelBegan();
    if (magnetStage) magnetBegan();
    for (int k = 1; k <= 5; ++k)
        if (this->*kMagnetPieces[k - 1].ready) magnetDirtBegan(k);
    if (magnetCloseArmed)
        kit::tapCloseNow(*this, magnetPopupClose, &L4::MagnetPopupClose, magnetCloseArmed);
    if (removerStage) removerBegan();
    if (removerCloseArmed)
        kit::tapCloseNow(*this, removerPopupClose, &L4::DirtPopupClose, removerCloseArmed);
    if (tweezersStage) tweezersBegan();
    if (tweezersCloseArmed)
        kit::tapCloseNow(*this, tweezersPopupClose, &L4::TwzrPopupClose, tweezersCloseArmed);
    if (drierStage) drierBegan();
    if (drierCloseArmed)
        kit::tapCloseNow(*this, drierPopupClose, &L4::DrayerPopupClose, drierCloseArmed);
}

void LevelScreen4::levelTouchMoved() {
    if (activeTool == kGelCode) gelMoved();
    if (activeTool == kMagnetCode) magnetMoved();
    if (activeTool == kRemoverCode) removerMoved();
    if (activeTool == kTweezersCode) tweezersMoved();
    if (activeTool == kDrierCode) drierMoved();
}

void LevelScreen4::levelTouchEnded() {
    if (activeTool == kGelCode) gelEnded();
    if (activeTool == kMagnetCode) magnetEnded();
    if (activeTool == kRemoverCode) removerEnded();
    if (activeTool == kTweezersCode) tweezersEnded();
    if (activeTool == kDrierCode) drierEnded();
}

// The tools of stages 1 to 4 show the pig's arrow at their pick-up until they have done their
// part there.
void LevelScreen4::gelBegan() {
    if (kit::pickUpAt(*this, gelTool(), nullptr, activeTool, kGelCode))
        pigArrow->setVisible(gelDone != 1);
}
void LevelScreen4::magnetBegan() {
    if (kit::pickUpAt(*this, magnetTool(), nullptr, activeTool, kMagnetCode))
        pigArrow->setVisible(magnetPopupShown != 1);
}
void LevelScreen4::removerBegan() {
    if (kit::pickUpAt(*this, removerTool(), nullptr, activeTool, kRemoverCode))
        pigArrow->setVisible(removerPopupShown != 1);
}
void LevelScreen4::tweezersBegan() {
    if (kit::pickUpAt(*this, tweezersTool(), nullptr, activeTool, kTweezersCode))
        pigArrow->setVisible(tweezersPopupShown != 1);
}

void LevelScreen4::letGoOfCloseUpTool(const kit::Tool& tool, engine::Sprite* hint, bool allGone,
                                      bool& stage, engine::Sprite* closeButton, bool& closeArmed) {
    kit::letGo(tool, hint, allGone, scaling(), activeTool);
    if (!allGone) return;
    stage = false;
    kit::armClose(closeButton, closeArmed, scaling());
}

void LevelScreen4::endCloseUpStages(Sprite* closeButton, bool LevelScreen4::*closeFlag) {
    closeButton->stopAllActions();
    for (bool L4::*flag : kStageFlags) {
        this->*flag = false;
        if (flag == closeFlag) return;
    }
}

void LevelScreen4::openStage(bool LevelScreen4::*stage, Sprite* icon) {
    this->*stage = true;
    kit::pulse(icon, scaling());
}

void LevelScreen4::completionBurst() {
    kit::reward(this, scaling(), kCloseUpStars, kCloseUpStarsAt, kit::Bell::Ring);
}

// ---- stage 1: the gel -------------------------------------------------------------------------

void LevelScreen4::gelMoved() {
    kit::followFinger(gelTool(), touchPoint, scaling());
    if (kit::touches(gelHand, gelPatch)) {
        pigArrow->setVisible(false);
        const Step step = kit::fillStep(gelPatch, kGelFill);
        if (step == Step::Reward) scheduleOnce(&L4::DownParticle, 1.0f);
        if (step == Step::Done) gelDone = 1;
    }
    kit::startLoopOnce(*this, "Mask.mp3", scrubSoundOn, scrubSoundId);
}

void LevelScreen4::gelEnded() {
    kit::letGo(gelTool(), pigArrow, gelDone == 1, scaling(), activeTool);
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
}

// The gel stage hands over here, one second after the reward was asked for, whether or not the
// finger is still rubbing.
void LevelScreen4::DownParticle(float) {
    kit::reward(this, scaling(), kGelStars, kGelStarsAt, kit::Bell::Ring);
    gelStage = false;
    openStage(&L4::magnetStage, magnetIcon);
}

// ---- stage 2: the magnet ----------------------------------------------------------------------

void LevelScreen4::magnetMoved() {
    kit::followFinger(magnetTool(), touchPoint, scaling());
    kit::reachToOpenNow(*this, magnetHand, gelPatch, pigArrow, &L4::MagnetPopupOpen,
                        magnetPopupShown);
}

// The magnet leaves the pig's arrow as it is.
void LevelScreen4::magnetEnded() {
    kit::letGo(magnetTool(), nullptr, magnetPopupShown == 1, scaling(), activeTool);
}

void LevelScreen4::MagnetPopupOpen() {
    kit::openCloseUp(*this, {magnetPopupBg, magnetPopupBack, magnetPopupClose, magnetDirt1,
                             magnetDirt2, magnetDirt3, magnetDirt4, magnetDirt5, magnetArrow1});
    magnetPopupClose->setOpacity(kit::kCloseDim);
    magnetStage = false;
    magnetDirt1Ready = true;
}

// The ready piece goes at its tap and hands the arrow and the turn on to the next; the last one
// arms the close button.
void LevelScreen4::magnetDirtBegan(int k) {
    const MagnetPiece& row = kMagnetPieces[k - 1];
    Sprite* piece = this->*row.sprite;
    if (!kit::tapped(piece, touchPoint)) return;
    BellSound();
    (this->*row.arrowSprite)->setVisible(false);
    piece->runAction(engine::scaleTo(0.5f, 0.0f));
    this->*row.ready = false;
    if (k < 5) {
        const MagnetPiece& next = kMagnetPieces[k];
        (this->*next.arrowSprite)->setVisible(true);
        this->*next.ready = true;
        return;
    }
    kit::armClose(magnetPopupClose, magnetCloseArmed, scaling());
}

void LevelScreen4::MagnetPopupClose() {
    kit::closeCloseUp(*this, {magnetPopupBg, magnetPopupBack, magnetPopupClose, magnetDirt1,
                              magnetDirt2, magnetDirt3, magnetDirt4, magnetDirt5, magnetArrow1,
                              magnetArrow2, magnetArrow3, magnetArrow4, magnetArrow5});
    endCloseUpStages(magnetPopupClose, &L4::magnetCloseArmed);
    openStage(&L4::removerStage, removerIcon);
}

// ---- stage 3: the dirt remover ----------------------------------------------------------------

// The tip scrapes the first piece it meets in table order, one per move, whether or not the
// close-up is open yet.
void LevelScreen4::removerMoved() {
    kit::followFinger(removerTool(), touchPoint, scaling());
    kit::reachToOpenNow(*this, removerProbe, gelPatch, pigArrow, &L4::DirtPopupOpen,
                        removerPopupShown);
    for (int k = 1; k <= 9; ++k) {
        Sprite* piece = removerDirt(k);
        if (!kit::touches(removerProbe, piece)) continue;
        clickedSound();
        removerArrow->setVisible(false);
        piece->runAction(engine::scaleTo(0.5f, 0.0f));
        removerDirtGone[k - 1] = 1;
        scheduleOnce(&L4::DirtCmpltParticle, 1.0f);
        break;
    }
}

void LevelScreen4::removerEnded() {
    letGoOfCloseUpTool(removerTool(), pigArrow, kit::allDone(removerDirtGone), removerStage,
                       removerPopupClose, removerCloseArmed);
}

void LevelScreen4::DirtPopupOpen() {
    kit::openCloseUp(*this, {removerPopupBg, removerPopupBack, removerPopupClose, removerDirt1,
                             removerDirt2, removerDirt3, removerDirt4, removerDirt5, removerDirt6,
                             removerDirt7, removerDirt8, removerDirt9});
    removerPopupClose->setOpacity(kit::kCloseDim);
    gelPatch->setPosition(scaling().at(kGelPatchParked));
    removerArrow->setVisible(true);
}

void LevelScreen4::DirtCmpltParticle(float) {
    if (kit::allDone(removerDirtGone)) completionBurst();
}

void LevelScreen4::DirtPopupClose() {
    kit::closeCloseUp(*this, {removerPopupBg, removerPopupBack, removerPopupClose, removerDirt1,
                              removerDirt2, removerDirt3, removerDirt4, removerDirt5, removerDirt6,
                              removerDirt7, removerDirt8, removerDirt9, removerArrow});
    endCloseUpStages(removerPopupClose, &L4::removerCloseArmed);
    gelPatch->setPosition(scaling().at(kGelPatchAt));
    openStage(&L4::tweezersStage, tweezersIcon);
}

// ---- stage 4: the tweezers --------------------------------------------------------------------

// Pieces are picked in order: piece k only once piece k - 1 is picked, and a tip over two
// consecutive pieces picks both in one move. A picked piece's arrow is parked for good.
void LevelScreen4::tweezersMoved() {
    const kit::Scaling s = scaling();
    kit::followFinger(tweezersTool(), touchPoint, s);
    kit::reachToOpenNow(*this, tweezersProbe, gelPatch, pigArrow, &L4::TwzrPopupOpen,
                        tweezersPopupShown);
    for (int k = 1; k <= 6; ++k) {
        if (k > 1 && tweezersDirtPicked[k - 2] != 1) continue;
        const TweezersPiece& row = kTweezersPieces[k - 1];
        Sprite* piece = this->*row.sprite;
        if (!kit::touches(tweezersProbe, piece)) continue;
        BellSound();
        loadTweezer();
        kit::parkHintForGood(this->*row.arrowSprite);
        piece->runAction(engine::scaleTo(0.5f, kRowScale));
        piece->setPosition(s.at(row.rowAt));
        tweezersDirtPicked[k - 1] = 1;
        if (k < 6) (this->*kTweezersPieces[k].arrowSprite)->setVisible(true);
        scheduleOnce(&L4::TwzrCmpltParticle, 1.0f);
    }
}

void LevelScreen4::tweezersEnded() {
    letGoOfCloseUpTool(tweezersTool(), pigArrow, kit::allDone(tweezersDirtPicked), tweezersStage,
                       tweezersPopupClose, tweezersCloseArmed);
}

// The pinch: the tweezers close and open again on the hand picture.
void LevelScreen4::loadTweezer() {
    kit::pinch(tweezersHand, tweezersAnimation, tweezersAnimate);
}

void LevelScreen4::TwzrPopupOpen() {
    kit::openCloseUp(*this,
                     {tweezersPopupBg, tweezersPopupBack, tweezersPopupClose, tweezersDirt1,
                      tweezersDirt2, tweezersDirt3, tweezersDirt4, tweezersDirt5, tweezersDirt6});
    tweezersPopupClose->setOpacity(kit::kCloseDim);
    gelPatch->setPosition(scaling().at(kGelPatchParked));
    tweezersArrow1->setVisible(true);
}

void LevelScreen4::TwzrCmpltParticle(float) {
    if (kit::allDone(tweezersDirtPicked)) completionBurst();
}

void LevelScreen4::TwzrPopupClose() {
    kit::closeCloseUp(*this, {tweezersPopupBg, tweezersPopupBack, tweezersPopupClose, tweezersDirt1,
                              tweezersDirt2, tweezersDirt3, tweezersDirt4, tweezersDirt5,
                              tweezersDirt6, tweezersArrow1, tweezersArrow2, tweezersArrow3,
                              tweezersArrow4, tweezersArrow5, tweezersArrow6});
    endCloseUpStages(tweezersPopupClose, &L4::tweezersCloseArmed);
    gelPatch->setPosition(scaling().at(kGelPatchAt));
    openStage(&L4::drierStage, drierIcon);
}

// ---- stage 5: the drier and the throat germs --------------------------------------------------

// The throat close-up opens at the touch on the drier, before any move, and shows the same
// state again at every later pick-up while the stage is open.
void LevelScreen4::drierBegan() {
    if (!kit::tapped(drierIcon, touchPoint)) return;
    kit::pickUp(*this, drierTool(), activeTool, kDrierCode);
    DrayerPopupOpen();
}

// Wherever the drier goes the air goes, and every germ whose box holds the air's point is
// blown at: it fades, its splash flashes, and both keep wandering.
void LevelScreen4::drierMoved() {
    kit::followFinger(drierTool(), touchPoint, scaling());
    for (int k = 1; k <= 5; ++k) {
        if (!kit::airMeets(drierTool(), germ(k))) continue;
        clickedSound();
        germ(k)->runAction(engine::sequence({engine::fadeOut(1.0f)}));
        germSplash(k)->runAction(engine::sequence({engine::fadeIn(0.5f), engine::fadeOut(0.5f)}));
        germBlown[k - 1] = 1;
        scheduleOnce(&L4::DrayerCmpltParticle, 1.0f);
    }
}

// Put down, the drier's air is parked off screen with it.
void LevelScreen4::drierEnded() {
    letGoOfCloseUpTool(drierTool(), nullptr, kit::allDone(germBlown), drierStage, drierPopupClose,
                       drierCloseArmed);
}

void LevelScreen4::DrayerPopupOpen() {
    kit::openCloseUp(
        *this, {drierPopupBg, drierPopupBack, drierPopupClose, germ1, germ2, germ3, germ4, germ5});
    drierPopupClose->setOpacity(kit::kCloseDim);
    gelPatch->setPosition(scaling().at(kGelPatchParked));
}

void LevelScreen4::DrayerCmpltParticle(float) {
    if (kit::allDone(germBlown)) completionBurst();
}

// The germs and their splashes leave with the close-up (a splash still flashing must not show
// over the happy pig); the pig is well, and the level is complete a second later.
void LevelScreen4::DrayerPopupClose() {
    kit::closeCloseUp(
        *this, {drierPopupBg, drierPopupBack, drierPopupClose, germ1, germ2, germ3, germ4, germ5,
                germSplash1, germSplash2, germSplash3, germSplash4, germSplash5});
    endCloseUpStages(drierPopupClose, &L4::drierCloseArmed);
    sadPig->setVisible(false);
    happyPig->setVisible(true);
    scheduleOnce(&LevelFrame::LevelCompleted, 1.0f);
}

}  // namespace game
