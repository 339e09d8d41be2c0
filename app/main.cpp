// tinyvet: the desktop program. Starts the game the way a phone does and runs it in a window,
// or headless for scripted runs and screenshots.
//
//   tinyvet [--size WxH] [--headless] [--autoplay[=LEVELS]] [--screenshots DIR] [--seed N]
//           [--frames N]
//
// --size      the device frame in pixels (default 600x800); the window shows it scaled to fit.
// --headless  no window and no sound, a simulated 60 Hz clock, as fast as the CPU goes.
// --autoplay  plays the game through its touch path (LEVELS: comma list, default 1,2,3,4,5);
//             exits 0 when done, 1 with "level N stuck: ..." when a level does not finish.
// --screenshots DIR  a PNG per autoplay milestone, or per screen shown without autoplay.
// --seed      the particle seed (default 1), so runs repeat exactly.
// --frames    stop after N frames (headless without autoplay stops after 600 by default).
#include <SDL.h>
#include <SDL_image.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/view.hpp"
#include "game/autoplay.hpp"

// The game library's native entry (game/app.cpp); the desktop calls it once with no Java VM.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

constexpr uint64_t kHeadlessDefaultFrames = 600;

struct Options {
    engine::Size size{600, 800};
    bool headless = false;
    bool autoplay = false;
    std::vector<int> levels{1, 2, 3, 4, 5};
    std::string screenshots;
    uint64_t seed = 1;
    uint64_t frames = 0;
};

void usage() {
    std::fprintf(
        stderr,
        "usage: tinyvet [--size WxH] [--headless] [--autoplay[=LEVELS]] [--screenshots DIR]"
        " [--seed N] [--frames N]\n");
}

bool parseSize(const char* text, engine::Size& out) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 ||
        h > 16384)
        return false;
    out = {float(w), float(h)};
    return true;
}

bool parseCount(const char* text, uint64_t& out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (!*text || *end || text[0] == '-') return false;
    out = v;
    return true;
}

bool parseLevels(const std::string& text, std::vector<int>& out) {
    out.clear();
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        const std::string item =
            text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        uint64_t n = 0;
        if (!parseCount(item.c_str(), n) || n < 1 || n > 5) return false;
        out.push_back(int(n));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out.empty();
}

// Reads the options; prints what is wrong and returns nothing on bad input.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::string prefix = std::string(name) + "=";
            if (arg.rfind(prefix, 0) == 0) return argv[i] + prefix.size();
            if (arg == name && i + 1 < argc) return argv[++i];
            return nullptr;
        };
        auto bad = [&](const char* what) {
            // The option as given, with its value when that came as the next argument.
            const std::string given = argv[i] == arg ? arg : arg + " " + argv[i];
            std::fprintf(stderr, "tinyvet: %s: \"%s\"\n", what, given.c_str());
            usage();
            return std::nullopt;
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg.rfind("--autoplay=", 0) == 0) {
            o.autoplay = true;
            if (!parseLevels(arg.substr(11), o.levels))
                return bad("levels are a comma list of 1 to 5");
        } else if (arg == "--size" || arg.rfind("--size=", 0) == 0) {
            const char* v = value("--size");
            if (!v || !parseSize(v, o.size)) return bad("the size is WxH in pixels");
        } else if (arg == "--screenshots" || arg.rfind("--screenshots=", 0) == 0) {
            const char* v = value("--screenshots");
            if (!v || !*v) return bad("screenshots need a folder");
            o.screenshots = v;
        } else if (arg == "--seed" || arg.rfind("--seed=", 0) == 0) {
            const char* v = value("--seed");
            if (!v || !parseCount(v, o.seed)) return bad("the seed is a whole number");
        } else if (arg == "--frames" || arg.rfind("--frames=", 0) == 0) {
            const char* v = value("--frames");
            if (!v || !parseCount(v, o.frames)) return bad("frames is a whole number");
        } else if (arg == "--help" || arg == "-h") {
            usage();
            std::exit(0);
        } else {
            return bad("unknown option");
        }
    }
    return o;
}

std::string assetFolder() {
    if (const char* env = std::getenv("TINYVET_ASSET_DIR"); env && *env) return env;
    return TINYVET_ASSET_DIR;
}

// Writes DIR/<name>.png: drawn offscreen when headless, read back from the window otherwise.
class Screenshots {
  public:
    Screenshots(std::string folder, engine::sdl::DesktopWindow* window)
        : folder_(std::move(folder)), window_(window) {
        if (!window_)
            canvas_ = std::make_unique<engine::sdl::OffscreenCanvas>(
                engine::director().view()->frameSize());
    }
    void request(const std::string& name) {
        if (window_) {
            pending_.push_back(name);
        } else {
            canvas_->savePng(path(name));
        }
    }
    // Windowed: called between draw and present.
    void flush() {
        for (const std::string& name : pending_) window_->saveFramePng(path(name));
        pending_.clear();
    }
    // Without autoplay: one picture per screen, once its fade is over.
    void onStep() {
        const engine::Director& d = engine::director();
        if (d.isFading() || !d.runningScene() || d.runningScene() == lastScene_) return;
        lastScene_ = d.runningScene();
        char name[32];
        std::snprintf(name, sizeof name, "screen-%02d", ++screens_);
        request(name);
    }

  private:
    std::string path(const std::string& name) const { return folder_ + "/" + name + ".png"; }

    std::string folder_;
    engine::sdl::DesktopWindow* window_;
    std::unique_ptr<engine::sdl::OffscreenCanvas> canvas_;
    std::vector<std::string> pending_;
    const engine::Scene* lastScene_ = nullptr;
    int screens_ = 0;
};

int run(const Options& o) {
    engine::setLogEcho(true);
    engine::setAssetRoot(assetFolder());
    engine::Emitter::setSeed(o.seed);

    if (o.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key reaches the game
    if (SDL_Init(o.headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS)) != 0) {
        std::fprintf(stderr, "tinyvet: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);

    // Like a phone: the library's entry first, then the surface attributes, then the launch.
    JNI_OnLoad(nullptr, nullptr);
    engine::Application* app = engine::Application::instance();
    if (!app) {
        std::fprintf(stderr, "tinyvet: the game made no application object\n");
        return 1;
    }
    app->initContextAttributes();
    engine::GLView::setDefaultFrameSize(o.size);
    if (!o.headless) {
        if (auto mixer = engine::sdl::MixerAudio::open()) engine::setAudio(std::move(mixer));
    }
    if (!app->onLaunchFinished() || !engine::director().view()) {
        std::fprintf(stderr, "tinyvet: the game did not launch\n");
        return 1;
    }

    std::unique_ptr<engine::sdl::DesktopWindow> window;
    if (!o.headless) {
        window = engine::sdl::DesktopWindow::open(*engine::director().view());
        if (!window) return 1;
    }

    std::unique_ptr<Screenshots> shots;
    if (!o.screenshots.empty()) {
        std::error_code error;
        std::filesystem::create_directories(o.screenshots, error);
        if (error)
            engine::log("screenshots: folder \"%s\" could not be made (%s)", o.screenshots.c_str(),
                        error.message().c_str());
        shots = std::make_unique<Screenshots>(o.screenshots, window.get());
    }

    game::Autoplay play;
    engine::sdl::LoopHooks hooks;
    if (o.autoplay) {
        game::appendFullScript(play, o.levels);
        if (shots)
            game::Autoplay::setScreenshotHook(
                [&](const std::string& name) { shots->request(name); });
        hooks.beforeStep = [&](double dt) { play.update(dt); };
        hooks.done = [&] { return play.finished() || play.stuck(); };
    } else if (shots) {
        hooks.afterStep = [&] { shots->onStep(); };
    }
    if (shots) hooks.afterDraw = [&] { shots->flush(); };

    uint64_t frames = o.frames;
    if (o.headless && !o.autoplay && frames == 0) frames = kHeadlessDefaultFrames;
    if (window) {
        engine::sdl::runWindowed(*window, hooks, frames);
    } else {
        engine::sdl::runHeadless(hooks, frames);
    }

    int status = 0;
    if (o.autoplay) {
        if (play.stuck()) {
            std::printf("%s\n", play.waitingFor().c_str());
            status = 1;
        } else if (!play.finished()) {
            std::printf("autoplay stopped before the end\n");
            status = 1;
        }
        std::fflush(stdout);
    }
    game::Autoplay::setScreenshotHook(nullptr);
    // Scenes go before the window (their textures) and the sound device.
    engine::director().reset();
    shots.reset();
    window.reset();
    engine::setAudio(nullptr);
    IMG_Quit();
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) return 2;
    return run(*options);
}
