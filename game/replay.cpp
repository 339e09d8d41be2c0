/*
 * Refines the name from screenName() by looking at the running scene's first child. A level select
 * gains its page and a completed level its number; whatever has no finer name keeps the plain one.
 */
#include "game/replay.hpp"

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "game/level_select.hpp"
#include "game/levels/level_frame.hpp"
#include "game/screen_name.hpp"

namespace game {
namespace {

constexpr std::string_view kSelectPages[] = {"level select 1", "level select 2", "level select 3",
                                             "level select 4", "level select 5"};
constexpr std::string_view kCompleted[] = {"level 1 complete", "level 2 complete",
                                           "level 3 complete", "level 4 complete",
                                           "level 5 complete"};

}  // namespace

std::string_view replayScreenName() {
    const std::string_view name = screenName();
    // screenName() is empty exactly when there is no running scene or it has no children, so past
    // this line the scene and its front child exist.
    if (name.empty()) return "none";
    const engine::Scene* scene = engine::director().runningScene();
    const engine::Node* layer = scene->children().front().get();
    if (auto* select = dynamic_cast<const LevelScreen*>(layer)) {
        // Page 2 reads index 1, "level select 2"; a page outside 1 to 5 falls through to plain
        // "level select".
        if (select->page >= 1 && select->page <= 5) return kSelectPages[select->page - 1];
    } else if (auto* level = dynamic_cast<const LevelFrame*>(layer)) {
        const int n = level->traits().number;
        if (level->isCompleted() && n >= 1 && n <= 5) return kCompleted[n - 1];
    }
    return name;
}

}  // namespace game
