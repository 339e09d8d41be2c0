// LevelScreen1: the dog. Five stages in a fixed order, each opened by the last step of the one
// before: the comb and the lice close-up, tool 2 and the keys under rocks and leaves, the
// collar, the nail tool on four legs (a close-up per leg), and the sponge on four dirty patches;
// one second after the sponge is put down with all four gone the level-complete popup shows.
//
// The layer builds all its sprites once (the layout in buildContent, in creation order, which
// also decides the drawing order of equal z) and from then on reacts only to touches and to its
// own one-shot timers. Behaviour is plain member state (stage flags, counters, done arrays, the
// tool in the hand); the members are public so tests and the autoplay script can read them.
// Sprites belong to the scene graph; the members are plain pointers into it.
//
// Some reactions look odd but are how the level plays: the lice stay tappable (hidden, where
// they died) until the collar stage ends, so a tap in the keys popup can ring a bell and re-arm
// the lice close button; the nail tool pulses again after every drag of legs 1-3; the sponge
// still reacts over a patch that is already clean.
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

class LevelScreen1 : public LevelFrame {
  public:
    LevelScreen1();

    // ---- timer callbacks and stage methods --------------------------------------------------
    void CombPopupOpen(float elapsed);
    void DeadLiceShowNHide(float elapsed);
    void CombPopupClose(float elapsed);
    void Tool2PopupOpen(float elapsed);
    void Leaf1Hide(float elapsed);
    void Leaf2Hide(float elapsed);
    void Leaf3Hide(float elapsed);
    void Leaf4Hide(float elapsed);
    void Leaf5Hide(float elapsed);
    void Leaf6Hide(float elapsed);
    void Leaf7Hide(float elapsed);
    void Tool2PopupClose(float elapsed);
    void NailTrue(float elapsed);
    void NailPopupOpen(float elapsed);
    void NailPopupOpen2(float elapsed);
    void NailPopupOpen3(float elapsed);
    void NailPopupOpen4(float elapsed);
    void NailPopupClose(float elapsed);
    void NailPopupClose2(float elapsed);
    void NailPopupClose3(float elapsed);
    void NailPopupClose4(float elapsed);
    void loadparticals();
    void loadSponge();
    void Dirty1Paticle();
    void Dirty2Paticle();
    void Dirty3Paticle();
    void Dirty4Paticle();

    // ---- sprites (rows of the layout, in creation order) ------------------------------------
    engine::Sprite* background = nullptr;
    engine::Sprite* holeCover = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* dog = nullptr;
    engine::Sprite* dogEyes = nullptr;
    engine::Sprite* liceOverlay = nullptr;
    engine::Sprite* tornCollar = nullptr;
    engine::Sprite* fittedCollar = nullptr;
    engine::Sprite* dogNail1 = nullptr;
    engine::Sprite* dogNail2 = nullptr;
    engine::Sprite* dogNail3 = nullptr;
    engine::Sprite* dirt1 = nullptr;
    engine::Sprite* dirt2 = nullptr;
    engine::Sprite* dirt3 = nullptr;
    engine::Sprite* dirt4 = nullptr;
    engine::Sprite* combIcon = nullptr;
    engine::Sprite* combHand = nullptr;
    engine::Sprite* liceHint = nullptr;
    engine::Sprite* licePopupBg = nullptr;
    engine::Sprite* licePopupBack = nullptr;
    engine::Sprite* licePopupClose = nullptr;
    engine::Sprite* hairFront = nullptr;
    engine::Sprite* hairFrontCat = nullptr;
    engine::Sprite* louse1 = nullptr;
    engine::Sprite* deadLouse1 = nullptr;
    engine::Sprite* louse2 = nullptr;
    engine::Sprite* deadLouse2 = nullptr;
    engine::Sprite* louse3 = nullptr;
    engine::Sprite* deadLouse3 = nullptr;
    engine::Sprite* louse4 = nullptr;
    engine::Sprite* deadLouse4 = nullptr;
    engine::Sprite* louse5 = nullptr;
    engine::Sprite* deadLouse5 = nullptr;
    engine::Sprite* tool2Icon = nullptr;
    engine::Sprite* tool2Hand = nullptr;
    engine::Sprite* keyPopupBg = nullptr;
    engine::Sprite* keyPopupBack = nullptr;
    engine::Sprite* keyPopupClose = nullptr;
    engine::Sprite* holeHint = nullptr;
    engine::Sprite* keys = nullptr;
    engine::Sprite* leaf1 = nullptr;
    engine::Sprite* leaf2 = nullptr;
    engine::Sprite* leaf3 = nullptr;
    engine::Sprite* leaf4 = nullptr;
    engine::Sprite* leaf5 = nullptr;
    engine::Sprite* leaf6 = nullptr;
    engine::Sprite* leaf7 = nullptr;
    engine::Sprite* rock1 = nullptr;
    engine::Sprite* rock2 = nullptr;
    engine::Sprite* rock3 = nullptr;
    engine::Sprite* rockHint = nullptr;
    engine::Sprite* collarIcon = nullptr;
    engine::Sprite* nailToolIcon = nullptr;
    engine::Sprite* nailToolHand = nullptr;
    engine::Sprite* nailProbe = nullptr;
    engine::Sprite* nailPopupBg = nullptr;
    engine::Sprite* nailPopupBack = nullptr;
    engine::Sprite* nailPopupClose = nullptr;
    engine::Sprite* magnifier = nullptr;
    engine::Sprite* nailHint = nullptr;
    engine::Sprite* leg1 = nullptr;
    engine::Sprite* leg1Nail1 = nullptr;
    engine::Sprite* leg1Nail2 = nullptr;
    engine::Sprite* leg1Nail3 = nullptr;
    engine::Sprite* leg2 = nullptr;
    engine::Sprite* leg2Nail1 = nullptr;
    engine::Sprite* leg2Nail2 = nullptr;
    engine::Sprite* leg2Nail3 = nullptr;
    engine::Sprite* leg3 = nullptr;
    engine::Sprite* leg3Nail1 = nullptr;
    engine::Sprite* leg3Nail2 = nullptr;
    engine::Sprite* leg3Nail3 = nullptr;
    engine::Sprite* leg4 = nullptr;
    engine::Sprite* leg4Nail1 = nullptr;
    engine::Sprite* leg4Nail2 = nullptr;
    engine::Sprite* leg4Nail3 = nullptr;
    engine::Sprite* spongeIcon = nullptr;
    engine::Sprite* spongeHand = nullptr;
    engine::Sprite* dirtHint = nullptr;

    // ---- state --------------------------------------------------------------------------------
    int combReachedLice = 0;
    int louseKilled[5] = {};
    int tool2ReachedHole = 0;
    int keysFound = 0;
    int leafGone[7] = {};
    int rockGone[3] = {};
    engine::Emitter* starsEmitter = nullptr;
    int nailCut[4][3] = {};
    engine::AnimationPtr nailToolAnimation;
    engine::ActionPtr nailToolAnimate;
    int nailPopupShown[4] = {};
    engine::AnimationPtr spongeAnimation;
    engine::ActionPtr spongeAnimate;
    engine::EffectId scrubSoundId = 0;
    int scrubSoundOn = 0;
    int dirtDone[4] = {};
    int activeTool = 0;
    bool combStage = true;
    bool liceStage = false;
    bool liceCloseArmed = false;
    bool tool2Stage = false;
    bool keyPopupStage = false;
    bool keyCloseArmed = false;
    bool collarStage = false;
    bool nailStage1 = false;
    bool nailStage2 = false;
    bool nailStage3 = false;
    bool nailStage4 = false;
    bool nailCloseArmed1 = false;
    bool nailCloseArmed2 = false;
    bool nailCloseArmed3 = false;
    bool nailCloseArmed4 = false;
    bool spongeStage = false;

    // Lookups by number for tests and the autoplay script. Lice, leaves, rocks, patches, legs and
    // their nails are numbered from 1 everywhere in this level, as in the method names.
    engine::Sprite* louse(int n) const;
    engine::Sprite* deadLouse(int n) const;
    engine::Sprite* leaf(int n) const;
    engine::Sprite* rock(int n) const;
    engine::Sprite* dirt(int n) const;
    engine::Sprite* leg(int k) const;
    engine::Sprite* legNail(int k, int n) const;
    // The dog's nail whose reach opens leg k's close-up.
    engine::Sprite* legTrigger(int k) const;
    bool nailStage(int k) const;
    bool nailCloseArmed(int k) const;
    // Where a finger must be for the nail tool's tip to sit on `target` (layer points).
    engine::Vec2 nailFingerFor(const engine::Node* target) const;

  protected:
    void initLevelState() override;
    void buildContent() override;
    void levelTouchBegan() override;
    void levelTouchMoved() override;
    void levelTouchEnded() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override;

  private:
    struct Leg;
    static const Leg kLegs[4];

    kit::Tool nailTool() const;
    kit::Tool spongeTool() const;

    void buildDogAndPanel();
    void buildLicePopup();
    void buildKeysPopup();
    void buildNailPopup();
    void buildSponge();
    void crawl(int n);

    // Touch blocks of the stages that are not a tool dragged onto a close-up's target (those,
    // the comb and tool 2, and the close buttons are rows played by the tool kit).
    void liceBegan();
    void pileBegan();
    void collarBegan();
    void spongeBegan();
    void nailMoved(int leg);
    void spongeMoved();
    void nailEnded(int leg);
    void spongeEnded();

    // Every stage up to the collar is over (the nails and then the sponge are next).
    void endStagesToCollar();
    void leafHidden(int n);
    void openLegPopup(int leg);
    void closeLegPopup(int leg);
    void burstOfPatch(int patch);
    void dirtyParticle(int patch);
};

// The autoplay steps of this level (from its first frame on screen to its complete popup).
void appendLevel1Script(Autoplay& play);

}  // namespace game
