// Which levels have an autoplay script. Each level adds its case here:
//   case 1: appendLevel1Script(play); return true;
#include "game/autoplay.hpp"
#include "game/levels/level1.hpp"
#include "game/levels/level2.hpp"
#include "game/levels/level3.hpp"
#include "game/levels/level4.hpp"
#include "game/levels/level5.hpp"

namespace game {

bool appendLevelScript(Autoplay& play, int number) {
    switch (number) {
        case 1:
            appendLevel1Script(play);
            return true;
        case 2:
            appendLevel2Script(play);
            return true;
        case 3:
            appendLevel3Script(play);
            return true;
        case 4:
            appendLevel4Script(play);
            return true;
        case 5:
            appendLevel5Script(play);
            return true;
        default:
            return false;
    }
}

}  // namespace game
