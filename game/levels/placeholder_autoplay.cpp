// The autoplay's steps through a placeholder level: the settings column open and shut, then the
// level-complete popup shown through the test-only path (a placeholder has nothing to play).
#include <string>

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "game/autoplay.hpp"
#include "game/levels/placeholder_level.hpp"

namespace game {
namespace {

LevelFrame* runningLevel() {
    engine::Scene* scene = engine::director().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<LevelFrame*>(scene->children().front().get());
}

// Where the settings button is drawn at this moment, in design units.
engine::Vec2 settingsButtonSpot() {
    LevelFrame* level = runningLevel();
    if (!level || !level->settingsItem) return {694, 812};
    return level->settingsMenu->convertToWorldSpace(level->settingsItem->position());
}

// Time for the column's 0.5 s moves, with a frame to spare.
constexpr double kColumnMoveWait = 0.55;

}  // namespace

void appendPlaceholderLevelScript(Autoplay& play, int number) {
    const std::string name = "level" + std::to_string(number);
    play.wait(kColumnMoveWait, "the column folding as " + name + " opens");
    play.tapAt(settingsButtonSpot, "the settings button of " + name);
    play.waitUntil("the column of " + name + " to open", [] {
        LevelFrame* level = runningLevel();
        return level && !level->menuClosed;
    });
    play.wait(kColumnMoveWait, "the column of " + name + " to finish opening");
    play.screenshot(name + "_column");
    play.tapAt(settingsButtonSpot, "the settings button of " + name + " again");
    play.waitUntil("the column of " + name + " to close", [] {
        LevelFrame* level = runningLevel();
        return level && level->menuClosed;
    });
    play.wait(kColumnMoveWait, "the column of " + name + " to finish closing");
    play.then("the level-complete popup of " + name, [] {
        completeRunningPlaceholder();
        return true;
    });
    play.waitUntil("the popup of " + name + " to show", [] {
        LevelFrame* level = runningLevel();
        return level && level->isCompleted();
    });
}

}  // namespace game
