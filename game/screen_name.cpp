/*
 * Names the running screen from the type of its scene's first child, trying the menu, the level
 * select and then the levels.
 */
#include "game/screen_name.hpp"

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "game/level_select.hpp"
#include "game/levels/level_frame.hpp"
#include "game/main_menu.hpp"

namespace game {

const char* screenName() {
    // Index 0 is the fallback, so a level's number doubles as its index.
    static const char* const kLevels[] = {"level ?", "level 1", "level 2",
                                          "level 3", "level 4", "level 5"};
    const engine::Scene* scene = engine::director().runningScene();
    if (!scene || scene->children().empty()) return "";
    const engine::Node* layer = scene->children().front().get();
    if (dynamic_cast<const HelloWorld*>(layer)) return "main menu";
    if (dynamic_cast<const LevelScreen*>(layer)) return "level select";
    if (auto* level = dynamic_cast<const LevelFrame*>(layer)) {
        const int n = level->traits().number;
        // Number 3 gives "level 3"; 0 or 6 gives "level ?" instead of reading outside the table.
        return kLevels[n >= 1 && n <= 5 ? n : 0];
    }
    return "other";
}

}  // namespace game
