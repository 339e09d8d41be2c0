// PageOptions: what the page's address asks of the game.
//
// The page turns its query into arguments (tinyvet.html?autoplay=1&seed=7 gives --autoplay=1
// --seed=7); parsePageOptions reads them:
//   --autoplay          plays every level through by itself
//   --autoplay=LEVELS   only those levels (a comma list of 1 to 5)
//   --seed=N            the particle seed (default 1)
//   --size=WxH          the device frame in pixels (default 600x800), letterboxed in the page;
//                       the page passes its own viewport in device pixels unless asked for one
//   --measure           each frame's time includes waiting for its drawing to finish
//   --verbose           the engine's debug log on the console (touches, pages, the bridge)
// A page address is typed by hand, so nothing in it stops the game: an unknown argument or a bad
// value gets one log line and is left out (the default stays).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

namespace app::web {

struct PageOptions {
    engine::Size size{600, 800};
    bool autoplay = false;
    std::vector<int> levels{1, 2, 3, 4, 5};
    uint64_t seed = 1;
    bool measure = false;
    bool verbose = false;
};

PageOptions parsePageOptions(const std::vector<std::string>& args);

}  // namespace app::web
