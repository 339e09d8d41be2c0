#include "game/sound_flag.hpp"

namespace game {
int MUSIC = 1;
}
