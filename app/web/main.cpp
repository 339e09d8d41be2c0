// tinyvet in a web page: the browser's front end of the game.
//
// It starts the game the way the desktop program does (the library's entry with no Java VM, the
// surface attributes, the launch), opens the page's canvas as the game's window and hands each
// frame to the browser: nothing here blocks, the browser calls back before every repaint.
//
//   tinyvet.html                  the game, played by touch or with the mouse
//   tinyvet.html?autoplay=1       plays level 1 through by itself, printing "level 1 complete"
//   tinyvet.html?seed=7&size=1080x1920
//   tinyvet.html?autoplay=1&measure   frame times that include the drawing's finish (see below)
//   tinyvet.html?verbose=1        the engine's debug log on the console, as the desktop's --verbose
//
// The first frame needs only the first screen's files (tinyvet.data, preloaded). The page
// fetches the later screens' pictures and the sounds after it, and the 2x picture set where the
// screen shows the frame big enough for it. Until the later screens are in, touches are kept,
// not played, so no screen is built without its pictures; the page shows a ring where the finger
// came down meanwhile. Once the files are in, the kept touches are played one gesture a frame, in
// the order they came, until one of them starts a screen change (a tap on play); what is left
// then is dropped, as it was meant for the menu.
//
// The page (shell.html) turns its query into the arguments read here (page_options.hpp) and
// keeps what the game reports in window.tinyvet (page.js).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <emscripten.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/web/page_audio.hpp"
#include "app/web/page_options.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/launch.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/web_loop.hpp"
#include "game/autoplay.hpp"
#include "game/replay.hpp"
#include "game/screen_name.hpp"
#include "game/stage_cue.hpp"

// page.js
extern "C" {
void tinyvet_page_runtime();
void tinyvet_page_watch_audio();
void tinyvet_page_frame(double steps, double drawn, const char* screen, const char* view,
                        int settled, int music, double workMs, double cue, int atRest);
void tinyvet_page_autoplay(const char* status);
void tinyvet_page_failed(const char* what);
void tinyvet_page_fetch_rest(int pictureScale);
void tinyvet_page_touches_held(int touches);
void tinyvet_page_targets(int count, const float* targets);
}

namespace {

// Where the pictures, sounds and particle files are preloaded.
constexpr const char* kAssetRoot = "/assets";

struct Page {
    std::unique_ptr<engine::sdl::DesktopWindow> window;
    std::unique_ptr<engine::sdl::WebLoop> loop;
    game::Autoplay play;
    app::web::PageAudio* audio = nullptr;  // engine::audio(), when the page has sound
    bool reported = false;
    bool askedForRest = false;
    bool restArrived = false;    // the later screens' pictures and the sounds
    std::deque<SDL_Event> held;  // input kept until the later screens are in
    int heldTouches = 0;         // the touches (finger or button downs) among them
};

// Far more than a child taps in the seconds the files take; beyond it new input is dropped.
constexpr size_t kMostHeldEvents = 512;

Page* page = nullptr;

// Once the autoplay run is over: its last line on the console and in the page.
void reportAutoplay() {
    if (page->reported || !(page->play.finished() || page->play.stuck())) return;
    page->reported = true;
    if (page->play.stuck()) {
        std::printf("%s\n", page->play.waitingFor().c_str());
        tinyvet_page_autoplay(page->play.waitingFor().c_str());
    } else {
        std::printf("autoplay done\n");
        tinyvet_page_autoplay("done");
    }
    std::fflush(stdout);
}

// The screen in finer words, as a replay names it ("level select 2", "level 1 complete"); its
// words are fixed strings, so the pointer is a C string.
const char* viewName() {
    return game::replayScreenName().data();
}

// The background track as a listener would have it: 0 none, 1 paused, 2 playing (the browser
// may still hold the sound back; window.tinyvet.audio says so).
int musicState() {
    if (!Mix_PlayingMusic()) return 0;
    return Mix_PausedMusic() ? 1 : 2;
}

bool isTouchDown(const SDL_Event& e) {
    return e.type == SDL_FINGERDOWN ||
           (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID);
}

bool isTouchUp(const SDL_Event& e) {
    return e.type == SDL_FINGERUP ||
           (e.type == SDL_MOUSEBUTTONUP && e.button.which != SDL_TOUCH_MOUSEID);
}

bool isMotion(const SDL_Event& e) {
    return e.type == SDL_FINGERMOTION || e.type == SDL_MOUSEMOTION;
}

void tellHeld() {
    int touches = 0;
    for (const SDL_Event& e : page->held) touches += isTouchDown(e) ? 1 : 0;
    if (touches != page->heldTouches) tinyvet_page_touches_held(touches);
    page->heldTouches = touches;
}

// Takes the pointer and finger input out of SDL's queue into page->held, in its order. A move
// that follows a move of the same finger or mouse replaces it: only where it got to matters.
void holdInput() {
    SDL_Event e;
    bool dropped = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MULTIGESTURE) == 1) {
        if (!page->held.empty() && isMotion(e) && page->held.back().type == e.type &&
            (e.type == SDL_MOUSEMOTION
                 ? page->held.back().motion.which == e.motion.which
                 : page->held.back().tfinger.fingerId == e.tfinger.fingerId)) {
            page->held.back() = e;
        } else if (page->held.size() < kMostHeldEvents) {
            page->held.push_back(e);
        } else {
            dropped = true;
        }
    }
    if (dropped) engine::log("page: too many touches while the files arrive; the newest dropped");
    tellHeld();
}

// Once the later screens are in: the next kept gesture (down to its last finger up) goes back
// into SDL's queue for this frame. When a kept tap has started a screen change, the rest goes.
void playHeldInput() {
    if (page->held.empty()) return;
    if (engine::director().isFading()) {
        engine::log("page: %d kept touches dropped, a screen change began", page->heldTouches);
        page->held.clear();
    } else {
        int down = 0;
        while (!page->held.empty()) {
            SDL_Event e = page->held.front();
            page->held.pop_front();
            SDL_PushEvent(&e);
            down += isTouchDown(e) ? 1 : isTouchUp(e) ? -1 : 0;
            if (isTouchUp(e) && down <= 0) break;
        }
    }
    tellHeld();
}

// The moving things to tap, (number, x, y) each in view pixels of the frame, for the page's
// report; written into one buffer, so a frame allocates nothing.
void reportTargets(const game::StageCue& cue) {
    static float targets[3 * game::kMostTapTargets];
    static int reported = 0;
    if (cue.targetCount == 0 && reported == 0) return;
    for (int i = 0; i < cue.targetCount; ++i) {
        const game::TapTarget& t = cue.targets[size_t(i)];
        targets[3 * i] = float(t.id);
        targets[3 * i + 1] = t.view.x;
        targets[3 * i + 2] = t.view.y;
    }
    tinyvet_page_targets(cue.targetCount, targets);
    reported = cue.targetCount;
}

void frame() {
    // Nothing may lead to a screen whose pictures are still on their way; what comes meanwhile
    // is kept, and input that comes while the kept touches are played waits its turn after them.
    if (!page->restArrived || !page->held.empty()) holdInput();
    if (page->restArrived) playHeldInput();
    const double start = emscripten_get_now();
    const bool going = page->loop->frame(start / 1000.0);
    const double workMs = emscripten_get_now() - start;
    const game::StageCue cue = game::stageCue();
    reportTargets(cue);
    tinyvet_page_frame(double(page->loop->steps()), double(page->loop->framesDrawn()),
                       game::screenName(), viewName(), engine::director().isFading() ? 0 : 1,
                       musicState(), workMs, double(cue.pulsing), cue.atRest ? 1 : 0);
    if (!page->askedForRest && page->loop->framesDrawn() >= 1) {
        page->askedForRest = true;
        tinyvet_page_fetch_rest(page->window->shownPictureScale());
    }
    if (!going) {
        engine::log("page: the game loop has ended");
        emscripten_cancel_main_loop();
    }
}

int start(const app::web::PageOptions& o) {
    engine::setLogEcho(o.verbose);
    engine::setAssetRoot(kAssetRoot);
    engine::Emitter::setSeed(o.seed);
    tinyvet_page_runtime();

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tinyvet: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);

    page = new Page();  // lives as long as the page
    // The sounds come with the later files: the menu's music waits for them.
    if (auto mixer = engine::sdl::MixerAudio::open()) {
        auto audio = std::make_unique<app::web::PageAudio>(std::move(mixer));
        page->audio = audio.get();
        engine::setAudio(std::move(audio));
    }
    if (!engine::sdl::launchGame(o.size, false)) return 1;
    tinyvet_page_watch_audio();

    // The 2x set comes after the first frame, if at all.
    page->window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet", 1);
    if (!page->window) return 1;

    engine::sdl::LoopHooks hooks;
    if (o.autoplay) {
        game::appendFullScript(page->play, o.levels);
        tinyvet_page_autoplay("playing");
        hooks.beforeStep = [](double dt) {
            if (page->reported || !page->restArrived) return;
            page->play.update(dt);
            reportAutoplay();
        };
    }
    if (o.measure) {
        // WebGL draws in another process; reading a pixel back waits until the frame is drawn,
        // so the time of a frame covers its whole drawing (and the page runs a little slower).
        hooks.afterDraw = [] {
            Uint32 pixel = 0;
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(page->window->renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel,
                                 4);
        };
    }
    page->loop = std::make_unique<engine::sdl::WebLoop>(*page->window, std::move(hooks));
    // requestAnimationFrame pacing; main returns and the page keeps the game running.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}

}  // namespace

// page.js: a package the page fetched after the first frame is in the file system.
//   1  the later screens' pictures and the sounds: touches reach the game from now on
//   2  the 2x picture set: the window draws it from now on
extern "C" EMSCRIPTEN_KEEPALIVE void tinyvet_files_arrived(int set) {
    if (!page) return;
    if (set == 1) {
        page->restArrived = true;
        if (page->audio) page->audio->filesArrived();
    }
    if (set == 2 && page->window) page->window->setPictureScale(2);
}

int main(int argc, char** argv) {
    const int status =
        start(app::web::parsePageOptions(std::vector<std::string>(argv + 1, argv + argc)));
    if (status != 0) tinyvet_page_failed("The game could not start; the console says why.");
    return status;
}
