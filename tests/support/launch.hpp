// Starts the whole game the way the desktop program does: the library's entry, the surface
// attributes, then the launch (which makes the view at the default frame size and shows the main
// menu). Use inside a Harness made without a view: test::Harness h(size, false).
#pragma once

namespace test {

// False (with a test failure) if the game made no application or did not launch.
bool launchGame();

}  // namespace test
