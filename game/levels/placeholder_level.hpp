// PlaceholderLevel: a level frame with no treatment of its own, standing in for a level whose
// scene is not written yet.
//
// It carries the whole frame of its level number (settings column, music button, home, restart,
// next, back key, level-complete popup, the row of its level's differences) over the level's
// background and its level-select picture, so every way in and out of a level can be played.
// makePlaceholderLevelScene(n) builds one in two phases like every screen; a failed build yields
// no scene. The scene graph owns everything it builds.
//
// Nothing a child can do finishes a placeholder: no touch, key or button leads to its
// level-complete popup. Tests and the autoplay show it by calling completeRunningPlaceholder()
// (or LevelCompleted on the layer) directly from code.
#pragma once

#include <memory>

#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "game/levels/level_frame.hpp"

namespace game {

class PlaceholderLevel : public LevelFrame {
  public:
    explicit PlaceholderLevel(int number);

    engine::Sprite* background = nullptr;
    engine::Sprite* label = nullptr;

  protected:
    void initLevelState() override {}
    void buildContent() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override;
};

// Level `number` (1 to 5) as a placeholder; null if its build failed.
std::unique_ptr<engine::Scene> makePlaceholderLevelScene(int number);

class Autoplay;

// Test-only path: shows the level-complete popup of the placeholder on screen at once. False
// (and one log line) when the running screen is not a placeholder level.
bool completeRunningPlaceholder();

// The autoplay's script for placeholder level `number`, from its first frame on screen: waits
// for the column to fold, unfolds it (screenshot "level<N>_column"), folds it again, then shows
// the level-complete popup through completeRunningPlaceholder() and waits until it is up.
void appendPlaceholderLevelScript(Autoplay& play, int number);

}  // namespace game
