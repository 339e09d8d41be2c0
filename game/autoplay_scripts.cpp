// Which levels have an autoplay script. Each level adds its case here:
//   case 1: appendLevel1Script(play); return true;
#include "game/autoplay.hpp"

namespace game {

bool appendLevelScript(Autoplay& play, int number) {
    (void)play;
    switch (number) {
        default:
            return false;
    }
}

}  // namespace game
