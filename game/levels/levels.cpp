// Level N's scene, for the level select and for anything else that leads into a level.
#include "engine/log.hpp"
#include "game/levels/level1.hpp"
#include "game/levels/level2.hpp"
#include "game/levels/level3.hpp"
#include "game/levels/level4.hpp"
#include "game/levels/level5.hpp"
#include "game/screens.hpp"

namespace game {

std::unique_ptr<engine::Scene> makeLevelScene(int number) {
    switch (number) {
        case 1:
            return makeScreenScene<LevelScreen1>();
        case 2:
            return makeScreenScene<LevelScreen2>();
        case 3:
            return makeScreenScene<LevelScreen3>();
        case 4:
            return makeScreenScene<LevelScreen4>();
        case 5:
            return makeScreenScene<LevelScreen5>();
        default:
            engine::log("no level %d", number);
            return nullptr;
    }
}

}  // namespace game
