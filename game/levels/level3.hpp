// LevelScreen3: the snake that hatches from its egg. Five stages in a fixed order, each opened by
// the last step of the one before: the hammer (two taps, then a chain of timers breaks the egg
// into nine shell pieces and grows the snake), the tweezers carrying the nine pieces onto a
// plate in a fixed order, the shower over the snake (which ripples under a wave from then on),
// the drier, and the syringe placed on the snake and tapped; two seconds after that tap the
// level-complete popup shows.
//
// The layer builds all its sprites once (the layout in buildContent, in creation order, which
// also decides the drawing order of equal z) and from then on reacts only to touches and to its
// own one-shot timers. Behaviour is plain member state (stage flags, done arrays, the tool in
// the hand); the members are public so tests and the autoplay script can read them. Sprites
// belong to the scene graph; the members are plain pointers into it.
//
// Some reactions look odd but are how the level plays: the tweezers' icon pulses on, unseen,
// while they are held; after the last piece lands the same touch can lift the first piece off
// the plate and lay it back; the drops go on rising to full under the shower after the drier is
// offered; once the first drop is dry every drier move stops at it, leaving the others faint.
#pragma once

#include <memory>

#include "engine/action.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "engine/sprite.hpp"
#include "engine/wave_grid.hpp"
#include "game/levels/level_frame.hpp"
#include "game/levels/tool_kit.hpp"

namespace game {

class Autoplay;

class LevelScreen3 : public LevelFrame {
  public:
    LevelScreen3();

    // ---- timer callbacks and stage methods --------------------------------------------------
    void Step1_1True(float elapsed);
    void EggPart1Show(float elapsed);
    void EggPart2Show(float elapsed);
    void EggPart3Show(float elapsed);
    void EggPart4Show(float elapsed);
    void EggPart5Show(float elapsed);
    void EggPart6Show(float elapsed);
    void EggPart7Show(float elapsed);
    void EggPart8Show(float elapsed);
    void EggPart9Show(float elapsed);
    void EggPartsMove(float elapsed);
    void TwzrTrue(float elapsed);
    void loadTweezer();
    void ParticalCleanStars();
    void ParticalStars();
    void HideInjection(float elapsed);

    // ---- sprites (rows of the layout, in creation order) ------------------------------------
    engine::Sprite* background = nullptr;
    engine::Sprite* snake = nullptr;
    engine::Sprite* waterMark1 = nullptr;
    engine::Sprite* waterMark2 = nullptr;
    engine::Sprite* waterMark3 = nullptr;
    engine::Sprite* waterMark4 = nullptr;
    engine::Sprite* tweezersPlate = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* egg = nullptr;
    engine::Sprite* eggPart1 = nullptr;
    engine::Sprite* eggPart2 = nullptr;
    engine::Sprite* eggPart3 = nullptr;
    engine::Sprite* eggPart4 = nullptr;
    engine::Sprite* eggPart5 = nullptr;
    engine::Sprite* eggPart6 = nullptr;
    engine::Sprite* eggPart7 = nullptr;
    engine::Sprite* eggPart8 = nullptr;
    engine::Sprite* eggPart9 = nullptr;
    engine::Sprite* hammerArrow = nullptr;
    engine::Sprite* hammer = nullptr;
    engine::Sprite* tweezersIcon = nullptr;
    engine::Sprite* tweezersHand = nullptr;
    engine::Sprite* tweezersProbe = nullptr;
    engine::Sprite* tweezersArrow = nullptr;
    engine::Sprite* drops[11] = {};
    engine::Sprite* showerIcon = nullptr;
    engine::Sprite* showerHand = nullptr;
    engine::Emitter* showerSpray = nullptr;
    engine::Emitter* drierAir = nullptr;
    engine::Sprite* drierIcon = nullptr;
    engine::Sprite* drierHand = nullptr;
    engine::Sprite* injectionIcon = nullptr;
    engine::Sprite* injectionHand = nullptr;
    engine::Sprite* injectionEmpty = nullptr;
    engine::Sprite* injectionTarget = nullptr;
    engine::Sprite* injectionArrow = nullptr;
    engine::Sprite* injectionProbe = nullptr;
    engine::Sprite* syringeArrow = nullptr;
    // The one wave grid the snake ripples in, made at the first pick-up of the shower.
    engine::WaveGrid* waveGrid = nullptr;

    // ---- state --------------------------------------------------------------------------------
    int partOnPlate[9] = {};
    engine::AnimationPtr tweezersAnimation;
    engine::ActionPtr tweezersAnimate;
    engine::Emitter* starsEmitter = nullptr;
    int waterMarkGone[4] = {};
    int injectionPlaced = 0;
    int dropsDried = 0;
    int activeTool = 0;
    engine::EffectId showerSoundId = 0;
    int showerSoundOn = 0;
    bool hammerStage = true;
    bool swingStage = false;
    bool pickStage[9] = {};
    bool showerStage = false;
    bool drierStage = false;
    bool injectionStage = false;
    bool syringeTapStage = false;

    // Lookups by number for tests and the autoplay script, numbered from 1 as in the names.
    engine::Sprite* eggPart(int n) const;
    engine::Sprite* waterMark(int n) const;
    // The piece that pick r (1 to 9) carries, and where it lies on the plate (layer point).
    engine::Sprite* pickPiece(int r) const;
    engine::Vec2 plateSpot(int r) const;
    // The pick that is open now (1 to 9), or 0.
    int openPick() const;
    // Where the plate rests while the picks run (layer point).
    engine::Vec2 plateRest() const;
    // Where a finger must be for a tool's tip to sit on the layer point `tip`.
    engine::Vec2 tweezersFingerFor(engine::Vec2 tip) const;
    engine::Vec2 syringeFingerFor(engine::Vec2 tip) const;

    kit::Tool tweezersTool() const;
    kit::Tool showerTool() const;
    kit::Tool drierTool() const;
    kit::Tool syringeTool() const;

  protected:
    void initLevelState() override;
    void buildContent() override;
    void levelTouchBegan() override;
    void levelTouchMoved() override;
    void levelTouchEnded() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override;

  private:
    void buildEggAndHammer();
    void buildTools();

    void hammerBegan();
    void swingBegan();
    void pickBegan(int r);
    void showerBegan();
    void drierBegan();
    void injectionBegan();
    void syringeTapBegan();
    void pickMoved(int r);
    void showerMoved();
    void drierMoved();
    void injectionMoved();
    void pickEnded(int r);
    void showerEnded();
    void drierEnded();
    void injectionEnded();

    void showEggPart(int n);
    void starsAndNext(bool& ending, bool& next, engine::Sprite* nextIcon);
    // The snake goes into the wave grid, made once and reused by every later pick-up.
    void rippleSnake();
};

// The autoplay steps of this level (from its first frame on screen to its complete popup).
void appendLevel3Script(Autoplay& play);

}  // namespace game
