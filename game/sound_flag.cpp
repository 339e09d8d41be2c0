/*
 * Holds the sound flag and plays effects while it is 1.
 */
#include "game/sound_flag.hpp"

#include "engine/audio.hpp"

namespace game {
int MUSIC = 1;

void playEffect(const char* file) {
    if (MUSIC == 1) engine::audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
}  // namespace game
