#include "game/levels/level5.hpp"

#include <cstddef>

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
using L5 = LevelScreen5;

// The tools on the panel. The dropper, the laser and the tweezers have a tip (a probe) away from
// the finger, in crossed units; the sponge is held at the finger and tests its own box; the
// drier carries its stream of air at the nozzle. The tweezers and the drier are the kit's rows.
const kit::ToolSpec kDropper{.name = "dropper",
                             .panel = {104, 757},
                             .hand = kit::crossedUnits(1, 1),
                             .probe = kit::crossedUnits(-110, -100),
                             .carriedZ = 100};
const kit::ToolSpec kSponge{.name = "sponge", .panel = {106, 615}};
const kit::ToolSpec kLaser{.name = "laser",
                           .panel = {104, 457},
                           .hand = kit::crossedUnits(-40, 1),
                           .probe = kit::crossedUnits(-130, 120),
                           .carriedZ = 120,
                           .companion = kit::crossedUnits(-145, 123.4f),
                           .companionZ = 121,
                           .companionParks = false};
const kit::ToolSpec kTweezers = kit::tweezersRow({107, 318}, 120);
const kit::ToolSpec kDrier = kit::drierRow({111, 167});

// Tool codes held in activeTool.
constexpr int kDropperCode = 1;
constexpr int kSpongeCode = 2;
constexpr int kLaserCode = 3;
constexpr int kTweezersCode = 5;
constexpr int kDrierCode = 6;

// A drop fills by 3 a move, bursts at 243 and is full above 244; dirt and spots fade by 3 a
// move, burst at 3 and are gone after.
const kit::FillSpec kDropFill{3, 244, 243};
const kit::FadeSpec kDirtFade{3, 3, 3};

const kit::StarsSpec kStars{"Clean Stars.plist", 250, false};
const kit::StarsSpec kBlownStars{"White Stars.plist", 250, false};

const Vec2 kCentre{384, 512};
const Vec2 kCloseUpStars{388, 387};

// The two eyes, left then right, as every handler treats them: the drop of stage 1 and the dirt
// beside the eye of stage 2 share the eye's burst and its sparkle point.
struct Eye {
    Sprite* L5::*drop;
    const char* dropPicture;
    Vec2 dropAt;
    Sprite* L5::*dropArrow;
    Vec2 dropArrowAt;
    int L5::*dropDone;
    Sprite* L5::*dirt;
    const char* dirtPicture;
    Vec2 dirtAt;
    Sprite* L5::*spongeArrow;
    Vec2 spongeArrowAt;
    int L5::*clean;
    void (L5::*burst)(float);
    Vec2 sparkleAt;
};
const Eye kEyes[2] = {
    {&L5::dropLeft,
     "L5_eye_drop_01.png",
     {391.99f, 650.77f},
     &L5::dropArrowLeft,
     {409, 579},
     &L5::leftDropDone,
     &L5::eyeDirtLeft,
     "dirty_part_01.png",
     {327, 680},
     &L5::spongeArrowLeft,
     {295, 821},
     &L5::leftEyeClean,
     &L5::LEyeParticle,
     {392, 689}},
    {&L5::dropRight,
     "L5_eye_drop_02.png",
     {552.72f, 692.70f},
     &L5::dropArrowRight,
     {566, 622},
     &L5::rightDropDone,
     &L5::eyeDirtRight,
     "dirty_part_02.png",
     {612, 728},
     &L5::spongeArrowRight,
     {595, 870},
     &L5::rightEyeClean,
     &L5::REyeParticle,
     {555, 714}},
};
// Up arrows bob 10 up, down arrows 10 down.
constexpr float kBob = 10;

// The six patches on the owl's body, blown away by the drier.
struct Patch {
    Sprite* L5::*sprite;
    const char* picture;
    Vec2 at;
};
const Patch kBodyDirt[6] = {
    {&L5::bodyDirt1, "L5_dirty_part_01.png", {364, 435}},
    {&L5::bodyDirt2, "L5_dirty_part_02.png", {600, 590}},
    {&L5::bodyDirt3, "L5_dirty_part_03.png", {232, 391}},
    {&L5::bodyDirt4, "L5_dirty_part_04.png", {441, 311}},
    {&L5::bodyDirt5, "L5_dirty_part_05.png", {362, 337}},
    {&L5::bodyDirt6, "L5_dirty_part_06.png", {549, 334}},
};
constexpr int kDirtZ = 5;

// The five spots on the eye in the close-up.
struct Spot {
    Sprite* L5::*sprite;
    const char* picture;
    Vec2 at;
};
const Spot kSpots[5] = {
    {&L5::eyeSpot1, "L5_eyes_part_01.png", {474.85f, 427.14f}},
    {&L5::eyeSpot2, "L5_eyes_part_02.png", {450.89f, 316.32f}},
    {&L5::eyeSpot3, "L5_eyes_part_03.png", {339.07f, 311.33f}},
    {&L5::eyeSpot4, "L5_eyes_part_04.png", {299.14f, 406.17f}},
    {&L5::eyeSpot5, "L5_eyes_part_05.png", {371.02f, 482.05f}},
};
constexpr int kSpotZ = 105;

// The three pieces the tweezers take off, all of one picture: where each sits, its arrow (the
// third points right and bobs the other way round) and where it falls to.
struct Piece {
    Sprite* L5::*sprite;
    Vec2 at;
    Sprite* L5::*arrow;
    const char* arrowPicture;
    Vec2 arrowAt;
    Vec2 arrowFar;
    Vec2 arrowNear;
    Vec2 fallTo;
};
const Piece kPieces[3] = {
    {&L5::debris1,
     {684, 435},
     &L5::debrisArrow1,
     "arrow_down.png",
     {704, 535},
     {704, 525},
     {704, 535},
     {600, -500}},
    {&L5::debris2,
     {494, 374},
     &L5::debrisArrow2,
     "arrow_down.png",
     {509, 477},
     {509, 467},
     {509, 477},
     {500, -500}},
    {&L5::debris3,
     {450, 239},
     &L5::debrisArrow3,
     "arrow_right.png",
     {369, 225},
     {369, 225},
     {379, 225},
     {400, -500}},
};
constexpr float kPieceFallSeconds = 1.5f;

// Row n (1-based) of a table, read through one of its sprite fields; null outside the table.
template <class Row, std::size_t N>
Sprite* spriteOf(const L5& level, const Row (&rows)[N], Sprite* L5::*Row::*field, int n) {
    return n >= 1 && n <= int(N) ? level.*(rows[n - 1].*field) : nullptr;
}

}  // namespace

LevelScreen5::LevelScreen5() : LevelFrame(LevelTraits::forLevel(5)) {}

std::unique_ptr<engine::Scene> LevelScreen5::makeSameLevel() const {
    return makeScreenScene<LevelScreen5>();
}

// ---- lookups ----------------------------------------------------------------------------------

Sprite* LevelScreen5::eyeSpot(int k) const {
    return spriteOf(*this, kSpots, &Spot::sprite, k);
}
Sprite* LevelScreen5::debris(int k) const {
    return spriteOf(*this, kPieces, &Piece::sprite, k);
}
Sprite* LevelScreen5::debrisArrow(int k) const {
    return spriteOf(*this, kPieces, &Piece::arrow, k);
}
Sprite* LevelScreen5::bodyDirt(int k) const {
    return spriteOf(*this, kBodyDirt, &Patch::sprite, k);
}
Vec2 LevelScreen5::dropperFingerFor(const engine::Node* target) const {
    return target->position() - kit::offsetOf(scaling(), kDropper.probe);
}
Vec2 LevelScreen5::laserFingerFor(const engine::Node* target) const {
    return target->position() - kit::offsetOf(scaling(), kLaser.probe);
}
Vec2 LevelScreen5::tweezersFingerFor(const engine::Node* target) const {
    return target->position() - kit::offsetOf(scaling(), kTweezers.probe);
}
Vec2 LevelScreen5::drierFingerFor(const engine::Node* target) const {
    return target->position() - kit::offsetOf(scaling(), kDrier.companion);
}

kit::Tool LevelScreen5::dropperTool() const {
    return {&kDropper, dropperIcon, dropperHand, dropperProbe, nullptr};
}
kit::Tool LevelScreen5::spongeTool() const {
    return {&kSponge, spongeIcon, spongeHand, nullptr, nullptr};
}
kit::Tool LevelScreen5::laserTool() const {
    return {&kLaser, laserIcon, laserHand, laserProbe, laserBeam};
}
kit::Tool LevelScreen5::tweezersTool() const {
    return {&kTweezers, tweezersIcon, tweezersHand, tweezersProbe, nullptr};
}
kit::Tool LevelScreen5::drierTool() const {
    return {&kDrier, drierIcon, drierHand, nullptr, airEmitter};
}

// ---- build ------------------------------------------------------------------------------------

void LevelScreen5::initLevelState() {
    leftDropDone = rightDropDone = 0;
    leftEyeClean = rightEyeClean = 0;
    for (int& g : eyeSpotGone) g = 0;
    for (int& p : debrisPicked) p = 0;
    tweezersAnimation = nullptr;
    tweezersAnimate = nullptr;
    for (int& b : bodyDirtBlown) b = 0;
    activeTool = 0;
    dropperStage = true;
    spongeStage = false;
    laserStage = false;
    eyeCloseArmed = false;
    tweezersStage = false;
    drierStage = false;
    scrubSoundId = 0;
    scrubSoundOn = 0;
}

void LevelScreen5::buildContent() {
    buildOwl();
    buildDropperAndSponge();
    buildLaser();
    buildTweezersAndDrier();
}

// Rows 1 to 15: the scene, the owl, its eyes, the drops and the dirt, and the panel.
void LevelScreen5::buildOwl() {
    const kit::Scaling s = scaling();
    background = kit::addScaled(this, s, "L5_bg.png", kCentre, 0);
    owl = kit::addScaled(this, s, "L5_owl.png", {492, 455}, 2);
    cleanEyes = kit::addScaled(this, s, "L5_clean_eyes_01.png", {467.86f, 698.69f}, 3);
    cleanEyes->setOpacity(0);
    newEyes = kit::addScaled(this, s, "L5_new-eyes.png", {467.86f, 698.69f}, 3, true);
    for (const Eye& eye : kEyes) {
        this->*eye.drop = kit::addScaled(this, s, eye.dropPicture, eye.dropAt, 4);
        (this->*eye.drop)->setOpacity(0);
    }
    for (const Patch& patch : kBodyDirt)
        this->*patch.sprite = kit::addScaled(this, s, patch.picture, patch.at, kDirtZ);
    for (const Eye& eye : kEyes)
        this->*eye.dirt = kit::addScaled(this, s, eye.dirtPicture, eye.dirtAt, kDirtZ);
    toolPanel = kit::addScaled(this, s, "L1_panel.png", {104.46f, 462.08f}, 50);
}

// Rows 16 to 24: the dropper with its probe and arrows, the sponge with its arrows.
void LevelScreen5::buildDropperAndSponge() {
    const kit::Scaling s = scaling();
    dropperIcon = kit::addScaled(this, s, "L5_eyedrop_tool-.png", kDropper.panel, 52);
    kit::pulse(dropperIcon, s);
    dropperHand = kit::addScaled(this, s, "L5_eyedrop.png", kDropper.panel, 52, true);
    dropperProbe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);
    for (const Eye& eye : kEyes) {
        Sprite* arrow = kit::addScaled(this, s, "arrow_up.png", eye.dropArrowAt, 55, true);
        kit::bob(arrow, s, eye.dropArrowAt + Vec2{0, kBob}, eye.dropArrowAt);
        this->*eye.dropArrow = arrow;
    }
    spongeIcon = kit::addScaled(this, s, "L5_sponge.png", kSponge.panel, 52);
    spongeHand = kit::addScaled(this, s, "L5_sponge1.png", kSponge.panel, 52, true);
    for (const Eye& eye : kEyes) {
        Sprite* arrow = kit::addScaled(this, s, "arrow_down.png", eye.spongeArrowAt, 55, true);
        kit::bob(arrow, s, eye.spongeArrowAt - Vec2{0, kBob}, eye.spongeArrowAt);
        this->*eye.spongeArrow = arrow;
    }
}

// Rows 25 to 37: the laser, its beam and probe, and the eye close-up with its five spots.
void LevelScreen5::buildLaser() {
    const kit::Scaling s = scaling();
    laserIcon = kit::addScaled(this, s, "L5_lazer_tool.png", kLaser.panel, 52);
    laserHand = kit::addScaled(this, s, "L5_lazer.png", {98, 457}, 52, true);
    laserBeam = kit::addScaled(this, s, "L5_lazer_particle.png", {98, 457}, 52, true);
    eyePopupBg = kit::addScaled(this, s, "popup_bg.png", kCentre, 100, true);
    eyePopupBack = kit::addScaled(this, s, "L5_01_eye_popup.png", {384, 400}, 101, true);
    eyePopupClose = kit::addCloseButton(this, s, {611, 672}, 102);
    for (const Spot& spot : kSpots)
        this->*spot.sprite = kit::addScaled(this, s, spot.picture, spot.at, kSpotZ, true);
    laserProbe = kit::addProbe(this, s, "dott_sprite.png");
    eyePopupArrow = kit::addScaled(this, s, "arrow_down.png", {385, 560}, 155, true);
    kit::bob(eyePopupArrow, s, {385, 570}, {385, 560});
}

// Rows 38 to 49: the tweezers with their probe, the three pieces and their arrows, the drier and
// its air.
void LevelScreen5::buildTweezersAndDrier() {
    const kit::Scaling s = scaling();
    tweezersIcon = kit::addScaled(this, s, "L3_tweezers.png", kTweezers.panel, 52);
    tweezersHand = kit::addScaled(this, s, "L3_tweezers_3.png", kTweezers.panel, 52, true);
    tweezersProbe = kit::addProbe(this, s, "dott_sprite.png", 0.4f);
    for (const Piece& piece : kPieces)
        this->*piece.sprite = kit::addScaled(this, s, "L5_dirty_part_07.png", piece.at, kDirtZ);
    for (const Piece& piece : kPieces) {
        Sprite* arrow = kit::addScaled(this, s, piece.arrowPicture, piece.arrowAt, 55, true);
        kit::bob(arrow, s, piece.arrowFar, piece.arrowNear);
        this->*piece.arrow = arrow;
    }
    drierIcon = kit::addScaled(this, s, "L3_drier.png", kDrier.panel, 52);
    drierHand = kit::addScaled(this, s, "L3_drier_1.png", kDrier.panel, 52, true);
    airEmitter = kit::addParkedEmitter(this, "Air.plist", 10, s.sx);
}

// ---- touch dispatch -------------------------------------------------------------------------

void LevelScreen5::levelTouchBegan() {
    if (dropperStage) dropperBegan();
    if (spongeStage) spongeBegan();
    if (laserStage) laserBegan();
    if (eyeCloseArmed)
        kit::tapCloseNow(*this, eyePopupClose, &LevelScreen5::LazerPopupClose, eyeCloseArmed);
    if (tweezersStage) tweezersBegan();
    if (drierStage) drierBegan();
}

// Only one tool is held at a time; each block is the held tool's, tried in the order of the
// tool codes: dropper, sponge, laser, tweezers, drier.
void LevelScreen5::levelTouchMoved() {
    if (activeTool == kDropperCode) dropperMoved();
    if (activeTool == kSpongeCode) spongeMoved();
    if (activeTool == kLaserCode) laserMoved();
    if (activeTool == kTweezersCode) tweezersMoved();
    if (activeTool == kDrierCode) drierMoved();
}

void LevelScreen5::levelTouchEnded() {
    if (activeTool == kDropperCode) dropperEnded();
    if (activeTool == kSpongeCode) spongeEnded();
    if (activeTool == kLaserCode) laserEnded();
    if (activeTool == kTweezersCode) tweezersEnded();
    if (activeTool == kDrierCode) drierEnded();
}

// ---- the sparkles over the eyes (stages 1 and 2) ----------------------------------------------

void LevelScreen5::eyeSparkle(int eye) {
    kit::reward(this, scaling(), kStars, kEyes[eye].sparkleAt, kit::Bell::Ring);
}
void LevelScreen5::LEyeParticle(float) {
    eyeSparkle(0);
}
void LevelScreen5::REyeParticle(float) {
    eyeSparkle(1);
}

// ---- stage 1: the eye drops -------------------------------------------------------------------

void LevelScreen5::dropperBegan() {
    if (!kit::pickUpAt(*this, dropperTool(), nullptr, activeTool, kDropperCode)) return;
    for (const Eye& eye : kEyes) (this->*eye.dropArrow)->setVisible(this->*eye.dropDone != 1);
}

// The drip sound plays while the tip is over either drop and stops once it is over neither.
void LevelScreen5::dropperMoved() {
    kit::followFinger(dropperTool(), touchPoint, scaling());
    bool overADrop = false;
    for (const Eye& eye : kEyes) {
        Sprite* drop = this->*eye.drop;
        if (!kit::touches(dropperProbe, drop)) continue;
        overADrop = true;
        (this->*eye.dropArrow)->setVisible(false);
        const Step step = kit::fillStep(drop, kDropFill);
        if (step == Step::Done) {
            this->*eye.dropDone = 1;
            scheduleOnce(&LevelScreen5::ShowCleanEye, 2.0f);
        }
        if (step == Step::Reward) scheduleOnce(eye.burst, 1.0f);
    }
    if (overADrop) {
        kit::startLoopOnce(*this, "Button Tap.wav", scrubSoundOn, scrubSoundId);
    } else {
        kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
    }
}

void LevelScreen5::dropperEnded() {
    const bool bothFull = leftDropDone == 1 && rightDropDone == 1;
    kit::letGo(dropperTool(), nullptr, bothFull, scaling(), activeTool);
    kit::setShown({dropArrowLeft, dropArrowRight}, false);
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
}

void LevelScreen5::ShowCleanEye(float) {
    if (leftDropDone != 1 || rightDropDone != 1) return;
    for (Sprite* drop : {dropLeft, dropRight})
        drop->runAction(engine::sequence({engine::fadeOut(1.0f)}));
    cleanEyes->runAction(engine::sequence({engine::fadeIn(1.0f)}));
    dropperStage = false;
    scheduleOnce(&LevelScreen5::SpongeTrue, 1.5f);
}

void LevelScreen5::SpongeTrue(float) {
    spongeStage = true;
    kit::pulse(spongeIcon, scaling());
}

// ---- stage 2: the sponge ----------------------------------------------------------------------

void LevelScreen5::spongeBegan() {
    if (!kit::pickUpAt(*this, spongeTool(), nullptr, activeTool, kSpongeCode)) return;
    for (const Eye& eye : kEyes) (this->*eye.spongeArrow)->setVisible(this->*eye.clean != 1);
}

void LevelScreen5::spongeMoved() {
    kit::followFinger(spongeTool(), touchPoint, scaling());
    for (const Eye& eye : kEyes) {
        Sprite* dirt = this->*eye.dirt;
        if (!kit::touches(spongeHand, dirt)) continue;
        (this->*eye.spongeArrow)->setVisible(false);
        const Step step = kit::fadeStep(dirt, kDirtFade);
        if (step == Step::Reward) scheduleOnce(eye.burst, 1.0f);
        if (step == Step::Done) this->*eye.clean = 1;
    }
    kit::startLoopOnce(*this, "Mask.mp3", scrubSoundOn, scrubSoundId);
}

void LevelScreen5::spongeEnded() {
    const bool bothClean = leftEyeClean == 1 && rightEyeClean == 1;
    kit::letGo(spongeTool(), nullptr, bothClean, scaling(), activeTool);
    kit::setShown({spongeArrowLeft, spongeArrowRight}, false);
    if (bothClean) {
        spongeStage = false;
        laserStage = true;
        kit::pulse(laserIcon, scaling());
    }
    kit::stopLoopIfOn(*this, scrubSoundOn, scrubSoundId);
}

// ---- stage 3: the laser and the new eyes ------------------------------------------------------

// The close-up opens at the touch, before any move, and again at every pick-up of the laser.
void LevelScreen5::laserBegan() {
    if (kit::pickUpAt(*this, laserTool(), nullptr, activeTool, kLaserCode)) LazerPopupOpen();
}

void LevelScreen5::LazerPopupOpen() {
    kit::openCloseUp(*this, {eyePopupBg, eyePopupBack, eyePopupClose});
    eyePopupClose->setOpacity(kit::kCloseDim);
    kit::setShown({eyeSpot1, eyeSpot2, eyeSpot3, eyeSpot4, eyeSpot5, eyePopupArrow}, true);
}

void LevelScreen5::laserMoved() {
    kit::followFinger(laserTool(), touchPoint, scaling());
    for (int k = 1; k <= 5; ++k) {
        Sprite* spot = eyeSpot(k);
        if (!kit::touches(laserProbe, spot)) continue;
        eyePopupArrow->setVisible(false);
        const Step step = kit::fadeStep(spot, kDirtFade);
        if (step == Step::Reward) scheduleOnce(&LevelScreen5::LazerEyeParticle, 1.0f);
        if (step == Step::Done) eyeSpotGone[k - 1] = 1;
    }
}

void LevelScreen5::LazerEyeParticle(float) {
    if (kit::allDone(eyeSpotGone))
        kit::reward(this, scaling(), kStars, kCloseUpStars, kit::Bell::Ring);
}

void LevelScreen5::laserEnded() {
    const bool allGone = kit::allDone(eyeSpotGone);
    kit::letGo(laserTool(), nullptr, allGone, scaling(), activeTool);
    if (allGone) {
        laserStage = false;
        kit::armClose(eyePopupClose, eyeCloseArmed, scaling());
    }
}

void LevelScreen5::LazerPopupClose() {
    kit::closeCloseUp(*this, {eyePopupBg, eyePopupBack, eyePopupClose});
    eyePopupClose->stopAllActions();
    kit::setShown({eyeSpot1, eyeSpot2, eyeSpot3, eyeSpot4, eyeSpot5, eyePopupArrow}, false);
    cleanEyes->setVisible(false);
    newEyes->setVisible(true);
    dropperStage = spongeStage = laserStage = eyeCloseArmed = false;
    tweezersStage = true;
    kit::pulse(tweezersIcon, scaling());
}

// ---- stage 4: the tweezers --------------------------------------------------------------------

void LevelScreen5::tweezersBegan() {
    if (!kit::pickUpAt(*this, tweezersTool(), nullptr, activeTool, kTweezersCode)) return;
    kit::showUndoneHints({debrisArrow1, debrisArrow2, debrisArrow3}, debrisPicked);
}

// A piece is picked whenever the tip touches it, also on its way down.
void LevelScreen5::tweezersMoved() {
    const kit::Scaling s = scaling();
    kit::followFinger(tweezersTool(), touchPoint, s);
    for (int k = 1; k <= 3; ++k) {
        Sprite* piece = debris(k);
        if (!kit::touches(tweezersProbe, piece)) continue;
        BellSound();
        loadTweezer();
        debrisArrow(k)->setVisible(false);
        debrisPicked[k - 1] = 1;
        kit::fallTo(piece, s, kPieces[k - 1].fallTo, kPieceFallSeconds);
    }
}

void LevelScreen5::loadTweezer() {
    kit::pinch(tweezersHand, tweezersAnimation, tweezersAnimate);
}

void LevelScreen5::tweezersEnded() {
    const bool allPicked = kit::allDone(debrisPicked);
    kit::letGo(tweezersTool(), nullptr, allPicked, scaling(), activeTool);
    kit::setShown({debrisArrow1, debrisArrow2, debrisArrow3}, false);
    if (allPicked) {
        tweezersStage = false;
        drierStage = true;
        kit::pulse(drierIcon, scaling());
    }
}

// ---- stage 5: the drier -----------------------------------------------------------------------

void LevelScreen5::drierBegan() {
    kit::pickUpAt(*this, drierTool(), nullptr, activeTool, kDrierCode);
}

// A blown patch keeps its box: air over it again clicks and asks for the burst again.
void LevelScreen5::drierMoved() {
    kit::followFinger(drierTool(), touchPoint, scaling());
    for (int k = 1; k <= 6; ++k) {
        Sprite* patch = bodyDirt(k);
        if (!kit::airMeets(drierTool(), patch)) continue;
        clickedSound();
        patch->runAction(engine::sequence({engine::fadeOut(1.0f)}));
        bodyDirtBlown[k - 1] = 1;
        scheduleOnce(&LevelScreen5::DrayerCmplt, 1.0f);
    }
}

void LevelScreen5::DrayerCmplt(float) {
    if (kit::allDone(bodyDirtBlown))
        kit::reward(this, scaling(), kBlownStars, kCloseUpStars, kit::Bell::Ring);
}

// The level ends one second after the drier is put down with every patch blown away.
void LevelScreen5::drierEnded() {
    const bool allBlown = kit::allDone(bodyDirtBlown);
    kit::letGo(drierTool(), nullptr, allBlown, scaling(), activeTool);
    if (allBlown) {
        drierStage = false;
        scheduleOnce(&LevelFrame::LevelCompleted, 1.0f);
    }
}

}  // namespace game
