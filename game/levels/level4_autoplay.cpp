#include "game/autoplay.hpp"
#include "game/levels/level4.hpp"

namespace game {

void appendLevel4Script(Autoplay&) {}

}  // namespace game
