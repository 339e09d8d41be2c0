// launchGame: starts the game library the way a phone's platform does, for the programs that run
// it on SDL (the web page, the frame-time bench).
//
// In order: the library's JNI entry (with no Java VM, so the host bridge logs and does nothing),
// the GL surface attributes the game asks for, the device frame, the sound device when
// `withSound` (left silent, with the engine's one log line, when it will not open), and the
// launch, which runs the first scene. SDL (video, and SDL_image) must be started before.
//
//   if (!engine::sdl::launchGame({600, 800}, true)) return 1;
//   auto window = engine::sdl::DesktopWindow::open(*engine::director().view());
//
// Returns false, with one line on stderr, when the game made no application object or did not
// launch. The game's JNI entry must be linked into the program.
#pragma once

#include "engine/geometry.hpp"

namespace engine::sdl {

bool launchGame(Size frame, bool withSound);

}  // namespace engine::sdl
