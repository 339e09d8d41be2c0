// LevelScreen2: the lion with bad teeth. Seven stages in a fixed order, each opened by the last
// step of the one before: the closed face tapped open, the tartar brush over four tartar spots,
// the food remover over three food bits, the forceps on two bad teeth, the two new teeth tapped
// from the plate into the gaps, the filling tool on two cavities (a close-up each), and the
// whitening brush over eight yellow stains; one second after the brush is put down with every
// stain gone the level-complete popup shows.
//
// The layer builds all its sprites once (the layout in buildContent, in creation order, which
// also decides the drawing order of equal z) and from then on reacts only to touches and to its
// own one-shot timers. Behaviour is plain member state (stage flags, done arrays, the tool in the
// hand); the members are public so tests and the autoplay script can read them. Sprites belong
// to the scene graph; the members are plain pointers into it.
//
// Some reactions look odd but are how the level plays: a tooth or a food bit still under the tool
// while it falls reacts again (its fall restarts from where it is, the forceps snap again); the
// forceps are drawn just over a tooth they pull (z 71) and back at 100 at the next move; food
// bits 1 and 3 lie under the teeth (z 9); a new tooth keeps the size its pulse had reached; the
// brushes still react over a spot that is already clean.
//
// While the plate of new teeth is shown the settings column is folded and locked, because its
// restart and next buttons would lie over the new teeth (the menu sees touches first).
#pragma once

#include <memory>

#include "engine/action.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/sprite.hpp"
#include "game/levels/level_frame.hpp"
#include "game/levels/tool_kit.hpp"

namespace game {

class Autoplay;

class LevelScreen2 : public LevelFrame {
  public:
    LevelScreen2();

    // Tool codes held in activeTool.
    static constexpr int kTartarBrushCode = 2;
    static constexpr int kFoodRemoverCode = 3;
    static constexpr int kForcepsCode = 4;
    static constexpr int kFillingCode1 = 6;
    static constexpr int kFillingCode2 = 7;
    static constexpr int kWhiteningBrushCode = 8;

    // ---- timer callbacks and stage methods --------------------------------------------------
    void DownParticle(float elapsed);
    void Down10Particle(float elapsed);
    void UpParticle(float elapsed);
    void loadForceps();
    void HidePlate(float elapsed);
    void FillingPopupHide(float elapsed);
    void FillingPopupHide22(float elapsed);

    // ---- sprites (rows of the layout, in creation order) ------------------------------------
    engine::Sprite* background = nullptr;
    engine::Sprite* lionShadow = nullptr;
    engine::Sprite* lionOpenMouth = nullptr;
    engine::Sprite* lionClosedFace = nullptr;
    engine::Sprite* faceArrow = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* upTooth1 = nullptr;
    engine::Sprite* upTooth1Cavity = nullptr;
    engine::Sprite* spareUpTooth = nullptr;
    engine::Sprite* upTooth2Bad = nullptr;
    engine::Sprite* upTooth3 = nullptr;
    engine::Sprite* upTooth4 = nullptr;
    engine::Sprite* upTooth4Tartar = nullptr;
    engine::Sprite* upTooth5 = nullptr;
    engine::Sprite* upTooth5Yellow = nullptr;
    engine::Sprite* upTooth5Tartar = nullptr;
    engine::Sprite* upTooth6 = nullptr;
    engine::Sprite* upTooth6Cavity = nullptr;
    engine::Sprite* downTooth1 = nullptr;
    engine::Sprite* downTooth1Yellow = nullptr;
    engine::Sprite* downTooth2 = nullptr;
    engine::Sprite* downTooth2Yellow = nullptr;
    engine::Sprite* downTooth2Tartar = nullptr;
    engine::Sprite* downTooth3 = nullptr;
    engine::Sprite* downTooth3Yellow = nullptr;
    engine::Sprite* downTooth3Tartar = nullptr;
    engine::Sprite* downTooth4 = nullptr;
    engine::Sprite* downTooth4Yellow = nullptr;
    engine::Sprite* downTooth5 = nullptr;
    engine::Sprite* downTooth6 = nullptr;
    engine::Sprite* spareDownTooth = nullptr;
    engine::Sprite* downTooth7Bad = nullptr;
    engine::Sprite* downTooth8 = nullptr;
    engine::Sprite* downTooth8Yellow = nullptr;
    engine::Sprite* downTooth9 = nullptr;
    engine::Sprite* downTooth9Yellow = nullptr;
    engine::Sprite* downTooth10 = nullptr;
    engine::Sprite* downTooth10Yellow = nullptr;
    engine::Sprite* tartarBrushIcon = nullptr;
    engine::Emitter* brushFoam = nullptr;
    engine::Sprite* brushProbe = nullptr;
    engine::Sprite* tartarBrushHand = nullptr;
    engine::Sprite* tartarArrow1 = nullptr;
    engine::Sprite* tartarArrow2 = nullptr;
    engine::Sprite* tartarArrow3 = nullptr;
    engine::Sprite* tartarArrow4 = nullptr;
    engine::Sprite* foodRemoverIcon = nullptr;
    engine::Sprite* foodRemoverHand = nullptr;
    engine::Sprite* foodProbe = nullptr;
    engine::Sprite* food1 = nullptr;
    engine::Sprite* food2 = nullptr;
    engine::Sprite* food3 = nullptr;
    engine::Sprite* foodArrow1 = nullptr;
    engine::Sprite* foodArrow2 = nullptr;
    engine::Sprite* foodArrow3 = nullptr;
    engine::Sprite* forcepsIcon = nullptr;
    engine::Sprite* forcepsHand = nullptr;
    engine::Sprite* forcepsProbe = nullptr;
    engine::Sprite* badToothArrow1 = nullptr;
    engine::Sprite* badToothArrow2 = nullptr;
    engine::Sprite* toothPlate = nullptr;
    engine::Sprite* fillingToolIcon = nullptr;
    engine::Sprite* fillingToolHand = nullptr;
    engine::Sprite* cavityArrow1 = nullptr;
    engine::Sprite* cavityArrow2 = nullptr;
    engine::Sprite* fillingPopup1Back = nullptr;
    engine::Sprite* fillingPopup1Front = nullptr;
    engine::Sprite* fillingPopup2Back = nullptr;
    engine::Sprite* fillingPopup2Front = nullptr;
    engine::Sprite* whiteningBrushIcon = nullptr;
    engine::Sprite* whiteningBrushHand = nullptr;
    engine::Emitter* whiteningFoam = nullptr;
    engine::Sprite* stainArrow = nullptr;

    // ---- state --------------------------------------------------------------------------------
    // Done arrays, 1 when the piece is gone: tartar [0] lower tooth 2, [1] lower tooth 3,
    // [2] upper tooth 4, [3] upper tooth 5; food 1 to 3; bad teeth [0] upper, [1] lower; new
    // teeth [0] upper, [1] lower; stains [0] upper tooth 5, [1..4] lower teeth 1 to 4,
    // [5..7] lower teeth 8 to 10.
    int tartarCleaned[4] = {};
    int foodRemoved[3] = {};
    engine::AnimationPtr forcepsAnimation;
    engine::ActionPtr forcepsAnimate;
    int badToothPulled[2] = {};
    int spareToothPlaced[2] = {};
    engine::Emitter* fillingBubbles = nullptr;
    int stainCleaned[8] = {};
    int activeTool = 0;
    engine::EffectId scrubSoundId = 0;
    int scrubSoundOn = 0;
    bool faceStage = true;
    bool tartarStage = false;
    bool foodStage = false;
    bool forcepsStage = false;
    bool plateStage = false;
    bool fillingStage1 = false;
    bool fillingStage2 = false;
    bool whiteningStage = false;

    // Lookups for tests and the autoplay script, by the entry of the piece in its done array
    // (from 0, as above); null out of range.
    engine::Sprite* tartarSpot(int entry) const;
    engine::Sprite* foodBit(int entry) const;
    engine::Sprite* badTooth(int entry) const;
    engine::Sprite* spareTooth(int entry) const;
    engine::Sprite* stain(int entry) const;
    // Filling n (1 or 2): its cavity, its close-up's lower and upper pictures.
    engine::Sprite* cavity(int n) const;
    engine::Sprite* fillingBack(int n) const;
    engine::Sprite* fillingFront(int n) const;
    // Where a finger must be for the tip of the tool with this code (its probe, or its hand where
    // it has no probe) to sit centred on `target`, or on the layer point `tip`.
    engine::Vec2 fingerFor(int toolCode, const engine::Node* target) const;
    engine::Vec2 fingerFor(int toolCode, engine::Vec2 tip) const;

    // Design points where a brush's tip covers a group of spots at once: both lower and both
    // upper tartar spots; the four lower left, the three lower right and the upper stain.
    static constexpr engine::Vec2 kLowerTartarAim{394, 463.6f};
    static constexpr engine::Vec2 kUpperTartarAim{498, 643};
    static constexpr engine::Vec2 kLowerLeftStainsAim{419, 521};
    static constexpr engine::Vec2 kLowerRightStainsAim{540, 520};
    static constexpr engine::Vec2 kUpperStainAim{512, 601};

  protected:
    void initLevelState() override;
    void buildContent() override;
    void levelTouchBegan() override;
    void levelTouchMoved() override;
    void levelTouchEnded() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override;

  private:
    struct Filling;
    static const Filling kFillings[2];

    kit::Tool tartarBrush() const;
    kit::Tool foodRemover() const;
    kit::Tool forceps() const;
    kit::Tool fillingTool() const;
    kit::Tool whiteningBrush() const;

    void buildLionAndTeeth();
    void buildTartarAndFood();
    void buildForcepsAndPlate();
    void buildFillingsAndWhitening();

    // Touch blocks, one per stage, named after it.
    void faceBegan();
    void tartarBegan();
    void foodBegan();
    void forcepsBegan();
    void plateBegan();
    void fillingBegan(int n);
    void whiteningBegan();
    void tartarMoved();
    void foodMoved();
    void forcepsMoved();
    void fillingMoved(int n);
    void whiteningMoved();
    void tartarEnded();
    void foodEnded();
    void forcepsEnded();
    void fillingEnded(int n);
    void whiteningEnded();

    void pullTooth(int entry);
    void showPlate();
    void hideFilling(int n);
};

// The autoplay steps of this level (from its first frame on screen to its complete popup).
void appendLevel2Script(Autoplay& play);

}  // namespace game
