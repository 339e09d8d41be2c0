// LevelScreen4: the pig. Five stages in a fixed order, each opened by the last step of the one
// before: the gel rubbed over the pig's face until its layer is full; the magnet close-up with
// five pieces tapped in order; the dirt remover's close-up scraped clean of nine pieces in any
// order; the tweezers' close-up with six pieces picked in order into a row at the bottom; the
// drier, which opens the throat close-up at its touch, where five wandering germs are blown
// away. Closing the throat close-up turns the sad pig happy, and one second later the
// level-complete popup shows.
//
// The layer builds all its sprites once (the layout in buildContent, in creation order, which
// also decides the drawing order of equal z) and from then on reacts only to touches and to its
// own one-shot timers. Behaviour is plain member state (stage flags, ready flags, done arrays,
// the tool in the hand); the members are public so tests and the autoplay script can read them.
// Sprites belong to the scene graph; the members are plain pointers into it.
//
// The gel layer is also the pig's target zone for the magnet, the dirt remover and the
// tweezers: the remover's, tweezers' and drier's close-ups park it off screen while they are
// open, and the first two bring it back when they close.
//
// Some reactions look odd but are how the level plays: a finger that stays down keeps rubbing
// gel after the magnet has begun to pulse; pieces are hit-tested while their close-up is still
// hidden, so a tool's tip crossing one on its way to the pig takes it early; a scraped piece
// keeps a zero-size box and clicks again under the tip; a picked piece lying in the row is
// picked again when the tip passes over it; a faded germ keeps wandering and flashes again when
// the air passes over it.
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

class LevelScreen4 : public LevelFrame {
  public:
    LevelScreen4();

    // ---- timer callbacks and stage methods --------------------------------------------------
    void DownParticle(float elapsed);
    void MagnetPopupOpen();
    void MagnetPopupClose();
    void DirtPopupOpen();
    void DirtPopupClose();
    void DirtCmpltParticle(float elapsed);
    void loadTweezer();
    void TwzrPopupOpen();
    void TwzrPopupClose();
    void TwzrCmpltParticle(float elapsed);
    void DrayerPopupOpen();
    void DrayerPopupClose();
    void DrayerCmpltParticle(float elapsed);

    // ---- sprites (rows of the layout, in creation order) ------------------------------------
    engine::Sprite* background = nullptr;
    engine::Sprite* sadPig = nullptr;
    engine::Sprite* happyPig = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* gelIcon = nullptr;
    engine::Sprite* gelHand = nullptr;
    engine::Sprite* gelPatch = nullptr;
    engine::Sprite* pigArrow = nullptr;
    engine::Sprite* magnetIcon = nullptr;
    engine::Sprite* magnetHand = nullptr;
    engine::Sprite* magnetPopupBg = nullptr;
    engine::Sprite* magnetPopupBack = nullptr;
    engine::Sprite* magnetPopupClose = nullptr;
    engine::Sprite* magnetDirt1 = nullptr;
    engine::Sprite* magnetDirt2 = nullptr;
    engine::Sprite* magnetDirt3 = nullptr;
    engine::Sprite* magnetDirt4 = nullptr;
    engine::Sprite* magnetDirt5 = nullptr;
    engine::Sprite* magnetArrow1 = nullptr;
    engine::Sprite* magnetArrow2 = nullptr;
    engine::Sprite* magnetArrow3 = nullptr;
    engine::Sprite* magnetArrow4 = nullptr;
    engine::Sprite* magnetArrow5 = nullptr;
    engine::Sprite* removerIcon = nullptr;
    engine::Sprite* removerHand = nullptr;
    engine::Sprite* removerPopupBg = nullptr;
    engine::Sprite* removerPopupBack = nullptr;
    engine::Sprite* removerPopupClose = nullptr;
    engine::Sprite* removerDirt1 = nullptr;
    engine::Sprite* removerDirt2 = nullptr;
    engine::Sprite* removerDirt3 = nullptr;
    engine::Sprite* removerDirt4 = nullptr;
    engine::Sprite* removerDirt5 = nullptr;
    engine::Sprite* removerDirt6 = nullptr;
    engine::Sprite* removerDirt7 = nullptr;
    engine::Sprite* removerDirt8 = nullptr;
    engine::Sprite* removerDirt9 = nullptr;
    engine::Sprite* removerArrow = nullptr;
    engine::Sprite* removerProbe = nullptr;
    engine::Sprite* tweezersIcon = nullptr;
    engine::Sprite* tweezersHand = nullptr;
    engine::Sprite* tweezersProbe = nullptr;
    engine::Sprite* tweezersPopupBg = nullptr;
    engine::Sprite* tweezersPopupBack = nullptr;
    engine::Sprite* tweezersPopupClose = nullptr;
    engine::Sprite* tweezersDirt1 = nullptr;
    engine::Sprite* tweezersDirt2 = nullptr;
    engine::Sprite* tweezersDirt3 = nullptr;
    engine::Sprite* tweezersDirt4 = nullptr;
    engine::Sprite* tweezersDirt5 = nullptr;
    engine::Sprite* tweezersDirt6 = nullptr;
    engine::Sprite* tweezersArrow1 = nullptr;
    engine::Sprite* tweezersArrow2 = nullptr;
    engine::Sprite* tweezersArrow3 = nullptr;
    engine::Sprite* tweezersArrow4 = nullptr;
    engine::Sprite* tweezersArrow5 = nullptr;
    engine::Sprite* tweezersArrow6 = nullptr;
    engine::Sprite* drierIcon = nullptr;
    engine::Sprite* drierHand = nullptr;
    engine::Sprite* drierPopupBg = nullptr;
    engine::Sprite* drierPopupBack = nullptr;
    engine::Sprite* drierPopupClose = nullptr;
    engine::Sprite* germ1 = nullptr;
    engine::Sprite* germSplash1 = nullptr;
    engine::Sprite* germ2 = nullptr;
    engine::Sprite* germSplash2 = nullptr;
    engine::Sprite* germ3 = nullptr;
    engine::Sprite* germSplash3 = nullptr;
    engine::Sprite* germ4 = nullptr;
    engine::Sprite* germSplash4 = nullptr;
    engine::Sprite* germ5 = nullptr;
    engine::Sprite* germSplash5 = nullptr;
    engine::Emitter* airEmitter = nullptr;

    // ---- state, in declaration order ------------------------------------------------------------
    int gelDone = 0;
    int magnetPopupShown = 0;
    int removerDirtGone[9] = {};
    int removerPopupShown = 0;
    engine::AnimationPtr tweezersAnimation;
    engine::ActionPtr tweezersAnimate;
    int tweezersDirtPicked[6] = {};
    int tweezersPopupShown = 0;
    int germBlown[5] = {};
    int activeTool = 0;
    bool gelStage = true;
    bool magnetStage = false;
    bool magnetDirt1Ready = false;
    bool magnetDirt2Ready = false;
    bool magnetDirt3Ready = false;
    bool magnetDirt4Ready = false;
    bool magnetDirt5Ready = false;
    bool magnetCloseArmed = false;
    bool removerStage = false;
    bool removerCloseArmed = false;
    bool tweezersStage = false;
    bool tweezersCloseArmed = false;
    bool drierStage = false;
    bool drierCloseArmed = false;
    engine::EffectId scrubSoundId = 0;
    int scrubSoundOn = 0;

    // Lookups by number for tests and the autoplay script; pieces, arrows and germs are numbered
    // from 1, as in their names. Null outside the range.
    engine::Sprite* magnetDirt(int k) const;
    engine::Sprite* magnetArrow(int k) const;
    bool magnetDirtReady(int k) const;
    engine::Sprite* removerDirt(int k) const;
    engine::Sprite* tweezersDirt(int k) const;
    engine::Sprite* tweezersArrow(int k) const;
    engine::Sprite* germ(int k) const;
    engine::Sprite* germSplash(int k) const;
    // Where a finger must be for the remover's or the tweezers' tip, or the drier's air, to sit
    // on `target` (layer points).
    engine::Vec2 removerFingerFor(engine::Vec2 target) const;
    engine::Vec2 tweezersFingerFor(engine::Vec2 target) const;
    engine::Vec2 drierFingerFor(engine::Vec2 target) const;

  protected:
    void initLevelState() override;
    void buildContent() override;
    void levelTouchBegan() override;
    void levelTouchMoved() override;
    void levelTouchEnded() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override;

  private:
    kit::Tool gelTool() const;
    kit::Tool magnetTool() const;
    kit::Tool removerTool() const;
    kit::Tool tweezersTool() const;
    kit::Tool drierTool() const;

    void buildPigAndGel();
    void buildMagnetPopup();
    void buildRemoverPopup();
    void buildTweezersPopup();
    void buildDrierPopup();
    void wander(int germ);

    // Touch blocks, one per stage, in the order the handlers try them.
    void gelBegan();
    void magnetBegan();
    void magnetDirtBegan(int k);
    void removerBegan();
    void tweezersBegan();
    void drierBegan();
    void gelMoved();
    void magnetMoved();
    void removerMoved();
    void tweezersMoved();
    void drierMoved();
    void gelEnded();
    void magnetEnded();
    void removerEnded();
    void tweezersEnded();
    void drierEnded();

    // A tool whose close-up empties piece by piece: put down (its hint, if any, hides), it arms
    // the close button once every piece is gone and pulses again otherwise.
    void letGoOfCloseUpTool(const kit::Tool& tool, engine::Sprite* hint, bool allGone, bool& stage,
                            engine::Sprite* closeButton, bool& closeArmed);
    // A close-up closes: its button stops pulsing and every stage flag from gelStage up to and
    // including its own close flag is cleared.
    void endCloseUpStages(engine::Sprite* closeButton, bool LevelScreen4::*closeFlag);
    // The next stage opens: its flag, and the pulse on its tool.
    void openStage(bool LevelScreen4::*stage, engine::Sprite* icon);
    void completionBurst();
};

// The autoplay steps of this level (from its first frame on screen to its complete popup).
void appendLevel4Script(Autoplay& play);

}  // namespace game
