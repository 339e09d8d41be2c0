// Level 1's frame time in the native program, measured the way the web page measures its own
// (tinyvet.html?autoplay=1&measure): the page's frame loop (WebLoop) in a window, the autoplay
// run of level 1, and for each frame the time from its events to its presented picture, the
// drawing finished (a one-pixel read-back waits for it), over the frames Level 1 is on screen.
// The clock is fed exactly 1/60 s per frame, so every frame runs one step and the run goes as
// fast as the machine draws.
//
//   level1_frames_bench                          # a window on the display, SDL's GL renderer
//   SDL_VIDEODRIVER=dummy level1_frames_bench    # no display: SDL's software renderer
//
// Prints "level 1: N frames, mean X ms, median Y ms, 95th percentile Z ms, longest W ms".
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/launch.hpp"
#include "engine/sdl/web_loop.hpp"
#include "game/autoplay.hpp"
#include "game/screen_name.hpp"

int main() {
    engine::setLogEcho(false);
    const char* assets = std::getenv("TINYVET_ASSET_DIR");
    engine::setAssetRoot(assets && *assets ? assets : TINYVET_ASSET_DIR);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "level1_frames_bench: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    if (!engine::sdl::launchGame({600, 800}, false)) return 1;
    auto window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
    if (!window) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->renderer(), &info);

    game::Autoplay play;
    game::appendFullScript(play, {1});
    engine::sdl::LoopHooks hooks;
    hooks.beforeStep = [&](double dt) { play.update(dt); };
    hooks.afterDraw = [&] {
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(window->renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    };
    hooks.done = [&] { return play.finished() || play.stuck(); };
    engine::sdl::WebLoop loop(*window, hooks);

    std::vector<double> level1;
    level1.reserve(4096);
    double now = 0;
    while (true) {
        const auto start = std::chrono::steady_clock::now();
        const bool going = loop.frame(now += 1.0 / 60.0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (std::strcmp(game::screenName(), "level 1") == 0) level1.push_back(ms);
        if (!going) break;
    }
    if (play.stuck()) {
        std::printf("%s\n", play.waitingFor().c_str());
        return 1;
    }
    std::sort(level1.begin(), level1.end());
    double total = 0;
    for (double ms : level1) total += ms;
    const size_t n = level1.size();
    if (n == 0) return 1;
    std::printf(
        "renderer %s, %dx%d window\n"
        "level 1: %zu frames, mean %.2f ms, median %.2f ms, 95th percentile %.2f ms, longest "
        "%.2f ms\n",
        info.name, int(window->windowSize().width), int(window->windowSize().height), n,
        total / double(n), level1[n / 2], level1[std::min(n - 1, n * 95 / 100)], level1[n - 1]);
    engine::director().reset();
    window.reset();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
