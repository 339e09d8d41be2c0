// LevelFrame: what every level screen shares.
//
// A level class derives from LevelFrame and supplies only what differs: its own state
// (initLevelState), its content (buildContent), its touch blocks (levelTouchBegan/Moved/Ended,
// called with touchPoint already set), and its row of the differences table (LevelTraits).
// The frame does the rest (Screen lends it the scaling, the listeners, touchPoint and the click):
// the build order, the back key, the settings column (fold, unfold, music, home, restart, next),
// the bell helper, the menu lock of close-up popups, the level-complete popup (LevelCompleted)
// and stopping the level's looping effects when the level is left.
//
// Build order: base init, key listener, level state, scale, touch listener, level content,
// settings menu folded, sound state. Everything built belongs to the scene graph; the members
// are plain non-owning pointers.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/menu.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "game/screen.hpp"

namespace game {

struct LevelTraits {
    int number;    // 1 to 5
    bool hasNext;  // a next button in the column and in the level-complete popup
    bool hasBell;  // BellSound plays (Levels 1, 4 and 5)

    // The row of level `number` (1 to 5): every level but the last has a next button; the bell
    // rings in Levels 1, 4 and 5.
    static LevelTraits forLevel(int number) {
        return {number, number != 5, number == 1 || number == 4 || number == 5};
    }
};

class LevelFrame : public Screen {
  public:
    explicit LevelFrame(const LevelTraits& traits);
    ~LevelFrame() override;

    // The scene build (all steps above); false if the base init failed.
    bool build();

    // The back key leads to the level select; any other key is logged and ignored.
    void onKeyReleased(int keyCode) override;

    // ---- settings column and sounds ----------------------------------------------------------
    void settings_Action(engine::ImageButton* sender);
    void HomeMethod(engine::ImageButton* sender);
    void IsSound(engine::ImageButton* sender);
    void restartgame(engine::ImageButton* sender);
    void Next_MakeUp(engine::ImageButton* sender);
    void BellSound();
    // Folds an open column as the settings button would, without its click; a folded column is
    // left as it is.
    void foldSettingsColumn();

    // ---- level completion --------------------------------------------------------------------
    // Shows the level-complete popup and switches the level's own listeners off. A level asks
    // for it once, as a one-shot timer; a second call changes nothing.
    void LevelCompleted(float elapsed);
    bool isCompleted() const { return completionMenu != nullptr; }

    // ---- menu lock of close-up popups ---------------------------------------------------------
    // A close-up's opening code locks every settings button; its closing code unlocks them again
    // (where they stand is unchanged). Once the level is complete the buttons stay disabled.
    void lockSettingsMenu();
    void unlockSettingsMenu();

    // ---- a tool left in the hand -------------------------------------------------------------
    // Puts the held tool down as its own touch end would (its loop stops, its hand hides): for a
    // tool still held when another is picked up, after a touch that was cancelled.
    void putDownHeldTool();

    // ---- looping effects that must not outlive the level --------------------------------------
    // Plays a looped effect (if MUSIC is 1) and remembers it; returns its id (0 if silent).
    engine::EffectId playLoop(const char* file);
    // Stops one looped effect started with playLoop.
    void stopLoop(engine::EffectId id);
    // Stops every loop still sounding (called whenever the level is left).
    void stopAllLoops();

    const LevelTraits& traits() const { return traits_; }

    // ---- frame members (plain state, as the game reads it) -----------------------------------
    engine::ImageButton* settingsItem = nullptr;
    engine::ImageButton* homeItem = nullptr;
    engine::ImageButton* musicItem = nullptr;
    engine::ImageButton* restartItem = nullptr;
    engine::ImageButton* nextItem = nullptr;
    engine::Menu* settingsMenu = nullptr;
    bool menuClosed = false;

    engine::Sprite* completionBackdrop = nullptr;
    engine::Sprite* completionPanel = nullptr;
    engine::Sprite* completionTitle = nullptr;
    engine::ImageButton* completionNextItem = nullptr;
    engine::ImageButton* completionHomeItem = nullptr;
    engine::ImageButton* completionRestartItem = nullptr;
    engine::Menu* completionMenu = nullptr;

  protected:
    // The level's own parts.
    virtual void initLevelState() = 0;
    virtual void buildContent() = 0;
    virtual void levelTouchBegan() {}
    virtual void levelTouchMoved() {}
    virtual void levelTouchEnded() {}
    // A fresh scene of this same level (for restart).
    virtual std::unique_ptr<engine::Scene> makeSameLevel() const = 0;

    // The touch callbacks hand on to the level's blocks.
    void touchBegan() final { levelTouchBegan(); }
    void touchMoved() final { levelTouchMoved(); }
    void touchEnded() final { levelTouchEnded(); }

  private:
    void buildSettingsMenu();
    void foldColumn();
    void unfoldColumn();
    engine::Vec2 columnPlace(const engine::ImageButton* item) const;
    void setSettingsEnabled(bool enabled);
    void applySoundState();
    void leaveTo(std::unique_ptr<engine::Scene> next);

    LevelTraits traits_;
    std::vector<engine::EffectId> loops_;
};

}  // namespace game
