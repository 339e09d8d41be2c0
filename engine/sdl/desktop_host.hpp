// DesktopHost: what the desktop does where a phone's host activity would act.
//
// A phone hands the back key on the main menu to its activity, which leaves the game; on a
// desktop the same key asks the program to quit. More games and rate are the store's, so here
// each says in one notice line that it is not available. Ads and the rest do nothing. install()
// puts this in as the stand-in the host bridge calls when there is no Java VM; the frame loops
// end when quitRequested() is true.
//
//   engine::sdl::installDesktopHost();
//   engine::sdl::runWindowed(*window, hooks);  // returns once the back key left the main menu
//
// The quit request is process-wide; clearQuitRequest() drops it (tests). Under the child lock
// (engine/sdl/child_lock.hpp) the host is installed with DesktopHostBack::Stays: the back key on
// the main menu then leaves the game where it is, as a phone's host may.
#pragma once

namespace engine::sdl {

enum class DesktopHostBack { Quits, Stays };

void installDesktopHost(DesktopHostBack back = DesktopHostBack::Quits);
void uninstallDesktopHost();
bool quitRequested();
void clearQuitRequest();

}  // namespace engine::sdl
