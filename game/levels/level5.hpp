// LevelScreen5: the owl with sore eyes, the last level. Five stages in a fixed order, each opened
// by the last step of the one before: the eye dropper filling a drop in each eye until the eyes
// turn clean, the sponge wiping the dirt beside both eyes, the laser burning five spots off the
// eye in a close-up (after which the owl gets new eyes), the tweezers taking three pieces off the
// owl, and the drier blowing six patches off its body; one second after the drier is put down
// with all six gone the level-complete popup shows, with home and restart only.
//
// The layer builds all its sprites once (the layout in buildContent, in creation order, which
// also decides the drawing order of equal z) and from then on reacts only to touches and to its
// own one-shot timers. Behaviour is plain member state (stage flags, done members and arrays,
// the tool in the hand); the members are public so tests and the autoplay script can read them.
// Sprites belong to the scene graph; the members are plain pointers into it.
//
// Some reactions look odd but are how the level plays: the dropper goes on filling the drops
// for as long as the finger that filled them keeps rubbing, so the drops can fade into the clean
// eyes a second time; a clean patch, a burnt spot and a blown patch keep their boxes and react
// again; a falling piece can be picked again on its way down.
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

class LevelScreen5 : public LevelFrame {
  public:
    LevelScreen5();

    // ---- timer callbacks and stage methods --------------------------------------------------
    void LEyeParticle(float elapsed);
    void REyeParticle(float elapsed);
    void ShowCleanEye(float elapsed);
    void SpongeTrue(float elapsed);
    void LazerPopupOpen();
    void LazerPopupClose();
    void LazerEyeParticle(float elapsed);
    void loadTweezer();
    void DrayerCmplt(float elapsed);

    // ---- sprites (rows of the layout, in creation order) ------------------------------------
    engine::Sprite* background = nullptr;
    engine::Sprite* owl = nullptr;
    engine::Sprite* cleanEyes = nullptr;
    engine::Sprite* newEyes = nullptr;
    engine::Sprite* dropLeft = nullptr;
    engine::Sprite* dropRight = nullptr;
    engine::Sprite* bodyDirt1 = nullptr;
    engine::Sprite* bodyDirt2 = nullptr;
    engine::Sprite* bodyDirt3 = nullptr;
    engine::Sprite* bodyDirt4 = nullptr;
    engine::Sprite* bodyDirt5 = nullptr;
    engine::Sprite* bodyDirt6 = nullptr;
    engine::Sprite* eyeDirtLeft = nullptr;
    engine::Sprite* eyeDirtRight = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* dropperIcon = nullptr;
    engine::Sprite* dropperHand = nullptr;
    engine::Sprite* dropperProbe = nullptr;
    engine::Sprite* dropArrowLeft = nullptr;
    engine::Sprite* dropArrowRight = nullptr;
    engine::Sprite* spongeIcon = nullptr;
    engine::Sprite* spongeHand = nullptr;
    engine::Sprite* spongeArrowLeft = nullptr;
    engine::Sprite* spongeArrowRight = nullptr;
    engine::Sprite* laserIcon = nullptr;
    engine::Sprite* laserHand = nullptr;
    engine::Sprite* laserBeam = nullptr;
    engine::Sprite* eyePopupBg = nullptr;
    engine::Sprite* eyePopupBack = nullptr;
    engine::Sprite* eyePopupClose = nullptr;
    engine::Sprite* eyeSpot1 = nullptr;
    engine::Sprite* eyeSpot2 = nullptr;
    engine::Sprite* eyeSpot3 = nullptr;
    engine::Sprite* eyeSpot4 = nullptr;
    engine::Sprite* eyeSpot5 = nullptr;
    engine::Sprite* laserProbe = nullptr;
    engine::Sprite* eyePopupArrow = nullptr;
    engine::Sprite* tweezersIcon = nullptr;
    engine::Sprite* tweezersHand = nullptr;
    engine::Sprite* tweezersProbe = nullptr;
    engine::Sprite* debris1 = nullptr;
    engine::Sprite* debris2 = nullptr;
    engine::Sprite* debris3 = nullptr;
    engine::Sprite* debrisArrow1 = nullptr;
    engine::Sprite* debrisArrow2 = nullptr;
    engine::Sprite* debrisArrow3 = nullptr;
    engine::Sprite* drierIcon = nullptr;
    engine::Sprite* drierHand = nullptr;
    engine::Emitter* airEmitter = nullptr;

    // ---- state --------------------------------------------------------------------------------
    int leftDropDone = 0;
    int rightDropDone = 0;
    int leftEyeClean = 0;
    int rightEyeClean = 0;
    int eyeSpotGone[5] = {};
    int debrisPicked[3] = {};
    engine::AnimationPtr tweezersAnimation;
    engine::ActionPtr tweezersAnimate;
    int bodyDirtBlown[6] = {};
    int activeTool = 0;
    bool dropperStage = true;
    bool spongeStage = false;
    bool laserStage = false;
    bool eyeCloseArmed = false;
    bool tweezersStage = false;
    bool drierStage = false;
    engine::EffectId scrubSoundId = 0;
    int scrubSoundOn = 0;

    // Lookups by number for tests and the autoplay script, numbered from 1 as in the names.
    engine::Sprite* eyeSpot(int k) const;
    engine::Sprite* debris(int k) const;
    engine::Sprite* debrisArrow(int k) const;
    engine::Sprite* bodyDirt(int k) const;
    // Where a finger must be for a tool's tip (its probe, the sponge itself, the drier's air) to
    // sit on `target` (layer points).
    engine::Vec2 dropperFingerFor(const engine::Node* target) const;
    engine::Vec2 laserFingerFor(const engine::Node* target) const;
    engine::Vec2 tweezersFingerFor(const engine::Node* target) const;
    engine::Vec2 drierFingerFor(const engine::Node* target) const;

  protected:
    void initLevelState() override;
    void buildContent() override;
    void levelTouchBegan() override;
    void levelTouchMoved() override;
    void levelTouchEnded() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override;

  private:
    kit::Tool dropperTool() const;
    kit::Tool spongeTool() const;
    kit::Tool laserTool() const;
    kit::Tool tweezersTool() const;
    kit::Tool drierTool() const;

    void buildOwl();
    void buildDropperAndSponge();
    void buildLaser();
    void buildTweezersAndDrier();

    void dropperBegan();
    void spongeBegan();
    void laserBegan();
    void tweezersBegan();
    void drierBegan();
    void dropperMoved();
    void spongeMoved();
    void laserMoved();
    void tweezersMoved();
    void drierMoved();
    void dropperEnded();
    void spongeEnded();
    void laserEnded();
    void tweezersEnded();
    void drierEnded();

    void eyeSparkle(int eye);
};

// The autoplay steps of this level (from its first frame on screen to its complete popup).
void appendLevel5Script(Autoplay& play);

}  // namespace game
