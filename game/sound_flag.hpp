// MUSIC: the game's one sound flag, 1 while sound is on (the start value), 0 while it is off.
//
// It lives in memory only, for the whole process. Only the levels' music button changes it;
// every play, pause or resume of sound in the game is guarded by it.
#pragma once

namespace game {
extern int MUSIC;

// Plays `file` once as an effect (pitch 1.0, pan 0.0, gain 1.0) when sound is on.
void playEffect(const char* file);
}  // namespace game
