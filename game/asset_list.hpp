// Asset list: the name of every file the game loads, in one place.
//
// Screens load pictures, sounds and particle files by bare file name from the asset folder
// (the build writes them there from tools/art and tools/sound; see assets/README.md). These
// lists are the contract between the code and that folder: a screen that starts loading a new
// file adds its name here, and the asset checks then insist the build makes it, at the size
// its source declares. particlePicturesLoaded() names the small pictures the particle files
// refer to (the engine loads them while reading a particle file, not the game directly).
// The lists are static; callers may keep the spans and the strings for the whole process.
#pragma once

#include <span>
#include <string_view>

namespace game {

// Every picture a screen creates a sprite, frame or button from (254 names).
std::span<const char* const> picturesLoaded();

// Every sound the game plays: music and effects (8 names).
std::span<const char* const> soundsLoaded();

// Every particle description file an emitter is made from (7 names).
std::span<const char* const> particleFilesLoaded();

// The pictures named by the particle files' textureFileName.
std::span<const char* const> particlePicturesLoaded();

// True when `name` is on any of the lists above.
bool isLoadedAsset(std::string_view name);

}  // namespace game
