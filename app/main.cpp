// tinyvet: the desktop program. Starts the game the way a phone does and runs it in a window,
// or headless for scripted runs and screenshots. `tinyvet --help` lists the options
// (app/options.hpp reads them).
//
// stdout carries the program's own results only (the autoplay's "level N complete" and "level N
// stuck: ..." lines); errors and the few notices a person should see go to stderr; the engine's
// debug log goes to stderr only with --verbose (or TINYVET_VERBOSE=1).
#include <SDL.h>
#include <SDL_image.h>
#include <jni.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/input_session.hpp"
#include "app/options.hpp"
#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/child_lock.hpp"
#include "engine/sdl/desktop_host.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/hushed_stderr.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/view.hpp"
#include "game/autoplay.hpp"

// The game library's native entry (game/app.cpp); the desktop calls it once with no Java VM.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

constexpr uint64_t kHeadlessDefaultFrames = 600;
constexpr const char* kWindowTitle = "Tiny Vet";
constexpr const char* kIconFile = "tinyvet_icon.png";

using tinyvet::Options;

bool isDir(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// TINYVET_ASSET_DIR if set; else "assets" beside the program (a build folder), else
// "../share/tinyvet/assets" from it (an install under a prefix), else
// "../share/games/tinyvet/assets" (a game installed by the system, in /usr/games).
std::string assetFolder() {
    if (const char* env = std::getenv("TINYVET_ASSET_DIR"); env && *env) return env;
    std::filesystem::path base;
    if (char* path = SDL_GetBasePath()) {
        base = path;
        SDL_free(path);
    }
    const std::filesystem::path beside = base / "assets";
    for (const std::filesystem::path& installed :
         {base / ".." / "share" / "tinyvet" / "assets",
          base / ".." / "share" / "games" / "tinyvet" / "assets"})
        if (!isDir(beside) && isDir(installed)) return installed.lexically_normal().string();
    return beside.string();
}

// One line naming the folder when it is missing or holds nothing; the game could show nothing.
bool checkAssetFolder(const std::string& folder) {
    std::error_code error;
    const char* fault = nullptr;
    if (!std::filesystem::is_directory(folder, error)) {
        fault = "missing";
    } else if (std::filesystem::is_empty(folder, error) || error) {
        fault = "empty";
    }
    if (fault)
        std::fprintf(stderr,
                     "tinyvet: the asset folder \"%s\" is %s (build the game first, or point "
                     "TINYVET_ASSET_DIR at its assets)\n",
                     folder.c_str(), fault);
    return !fault;
}

bool verboseFromEnvironment() {
    const char* env = std::getenv("TINYVET_VERBOSE");
    return env && *env && std::strcmp(env, "0") != 0;
}

// SDL falls back to a window nobody sees when there is no display; that is never what a person
// running the program wants, so only a driver asked for by name may be a headless one.
bool hasRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool startVideo(bool headless, bool verbose) {
    std::optional<engine::sdl::HushedStderr> hushed;
    if (!verbose) hushed.emplace();  // the display probes' own complaints
    const bool started = SDL_Init(headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS)) == 0;
    hushed.reset();
    if (started && (headless || hasRealDisplay())) return true;
    if (headless) {
        std::fprintf(stderr, "tinyvet: SDL could not start: %s\n", SDL_GetError());
    } else {
        std::fprintf(
            stderr,
            "tinyvet: no display to open a window on (%s); run with --headless to play "
            "without a window\n",
            SDL_GetCurrentVideoDriver() ? "only an invisible one was found" : SDL_GetError());
    }
    SDL_Quit();
    return false;
}

// The screenshot folder, made if it is not there, and shown to take a file: one line naming it
// and the reason when it cannot, before anything is played.
bool prepareScreenshotFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        std::fprintf(stderr, "tinyvet: the screenshots folder \"%s\" could not be made (%s)\n",
                     folder.c_str(), error.message().c_str());
        return false;
    }
    std::string probe = folder + "/.tinyvet-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        std::fprintf(stderr, "tinyvet: the screenshots folder \"%s\" cannot be written (%s)\n",
                     folder.c_str(), std::strerror(errno));
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

// Writes DIR/<name>.png: drawn offscreen when headless, read back from the window otherwise.
// A picture that cannot be written is one line on stderr, and the run's exit status says so.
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
            saved(canvas_->savePng(path(name)), name);
        }
    }
    // Windowed: called between draw and present.
    void flush() {
        for (const std::string& name : pending_) saved(window_->saveFramePng(path(name)), name);
        pending_.clear();
    }
    int failures() const { return failures_; }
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
    void saved(bool ok, const std::string& name) {
        if (ok) return;
        ++failures_;
        std::fprintf(stderr, "tinyvet: screenshot \"%s\" could not be written (%s)\n",
                     path(name).c_str(), SDL_GetError());
    }

    std::string folder_;
    engine::sdl::DesktopWindow* window_;
    std::unique_ptr<engine::sdl::OffscreenCanvas> canvas_;
    std::vector<std::string> pending_;
    const engine::Scene* lastScene_ = nullptr;
    int screens_ = 0;
    int failures_ = 0;
};

int run(Options o) {
    // Everything that can fail is tried before the game starts.
    if (!o.screenshots.empty() && !prepareScreenshotFolder(o.screenshots)) return 1;
    std::unique_ptr<app::InputSession> session;
    if (!o.replay.empty()) {
        session = app::InputSession::startReplay(o.replay);
        if (!session) return 1;
        o.size = session->header().size;
        o.seed = session->header().seed;
        if (session->header().programVersion != tinyvet::programVersion())
            std::fprintf(stderr, "tinyvet: %s was recorded by tinyvet %s; this is %s\n",
                         o.replay.c_str(), session->header().programVersion.c_str(),
                         tinyvet::programVersion());
    } else if (!o.record.empty()) {
        session = app::InputSession::startRecording(o.record,
                                                    {tinyvet::programVersion(), o.size, o.seed});
        if (!session) return 1;
    }
    const bool verbose = o.verbose || verboseFromEnvironment();
    engine::setLogEcho(verbose);
    const std::string assets = assetFolder();
    if (!checkAssetFolder(assets)) return 1;
    engine::setAssetRoot(assets);
    engine::Emitter::setSeed(o.seed);

    if (o.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key reaches the game
    if (!startVideo(o.headless, verbose)) return 1;
    IMG_Init(IMG_INIT_PNG);
    // No Java host here: the desktop answers the back key on the main menu and the store buttons.
    engine::sdl::installDesktopHost(o.kiosk ? engine::sdl::DesktopHostBack::Stays
                                            : engine::sdl::DesktopHostBack::Quits);

    // Like a phone: the library's entry first, then the surface attributes, then the launch.
    JNI_OnLoad(nullptr, nullptr);
    engine::Application* app = engine::Application::instance();
    if (!app) {
        std::fprintf(stderr, "tinyvet: the game made no application object\n");
        return 1;
    }
    app->initContextAttributes();
    engine::GLView::setDefaultFrameSize(o.size);
    // The sound device opens on its own thread, so the first frame never waits for it.
    if (!o.headless) engine::setAudio(engine::sdl::DeferredMixerAudio::start(verbose));
    if (!app->onLaunchFinished() || !engine::director().view()) {
        engine::notice("tinyvet: the game did not launch");
        return 1;
    }

    std::unique_ptr<engine::sdl::DesktopWindow> window;
    if (!o.headless) {
        window = engine::sdl::DesktopWindow::open(*engine::director().view(), kWindowTitle);
        if (!window) {
            engine::notice("tinyvet: the window could not be made (%s)", SDL_GetError());
            return 1;
        }
        window->setIcon(engine::assetPath(kIconFile));
    }

    std::unique_ptr<Screenshots> shots;
    if (!o.screenshots.empty()) {
        // A recording draws its pictures offscreen at the very frame, as its replay will.
        shots =
            std::make_unique<Screenshots>(o.screenshots, o.record.empty() ? window.get() : nullptr);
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
    if (session) session->attach(hooks);
    std::unique_ptr<engine::sdl::ChildLock> lock;
    if (o.kiosk && window) {
        lock = std::make_unique<engine::sdl::ChildLock>(*window);
        lock->attach(hooks);
    }

    uint64_t frames = o.frames;
    if (o.headless && !o.autoplay && !session && frames == 0) frames = kHeadlessDefaultFrames;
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
    if (session) status = session->finish();
    session.reset();
    if (shots && shots->failures()) {
        std::fprintf(stderr, "tinyvet: %d screenshot(s) could not be written\n", shots->failures());
        status = 1;
    }
    game::Autoplay::setScreenshotHook(nullptr);
    engine::sdl::uninstallDesktopHost();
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
    const tinyvet::ParsedOptions parsed = tinyvet::parseOptions(argc, argv);
    std::fputs(parsed.output.c_str(), stdout);
    std::fputs(parsed.error.c_str(), stderr);
    if (parsed.exitCode) return *parsed.exitCode;
    return run(parsed.options);
}
