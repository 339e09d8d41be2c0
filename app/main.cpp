// tinyvet: the desktop program. Starts the game the way a phone does and runs it in a window,
// or headless for scripted runs and screenshots. `tinyvet --help` lists the options
// (app/options.hpp reads them).
// The window, the sound and the screenshots need SDL; they come from the desktop module
// (app/desktop.hpp), loaded only by a run that needs them.
//
// stdout carries the program's own results only (the autoplay's "level N complete" and "level N
// stuck: ..." lines); errors and the few notices a person should see go to stderr; the engine's
// debug log goes to stderr only with --verbose (or TINYVET_VERBOSE=1).
#include <jni.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/desktop.hpp"
#include "app/input_session.hpp"
#include "app/options.hpp"
#include "app/program_folder.hpp"
#include "engine/application.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/desktop_host.hpp"
#include "engine/sdl/main_loop.hpp"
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
    const std::filesystem::path base = app::programFolder();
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

    // SDL comes in with the desktop module, only for a window or screenshots: a headless run
    // without them starts in a few milliseconds.
    std::unique_ptr<app::Desktop> desktop;
    if (!o.headless || !o.screenshots.empty()) {
        desktop = app::loadDesktop();
        if (!desktop || !desktop->startVideo(o.headless, verbose)) return 1;
    }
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
    if (!o.headless) desktop->startSound(verbose);
    if (!app->onLaunchFinished() || !engine::director().view()) {
        engine::notice("tinyvet: the game did not launch");
        return 1;
    }

    if (!o.headless && !desktop->openWindow(kWindowTitle, engine::assetPath(kIconFile))) return 1;

    std::unique_ptr<app::Screenshots> shots;
    if (!o.screenshots.empty()) {
        // A recording draws its pictures offscreen at the very frame, as its replay will.
        shots = desktop->screenshots(o.screenshots, o.headless || !o.record.empty());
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
    if (o.kiosk && !o.headless) desktop->lockForChild(hooks);

    uint64_t frames = o.frames;
    if (o.headless && !o.autoplay && !session && frames == 0) frames = kHeadlessDefaultFrames;
    if (!o.headless) {
        desktop->runWindowed(hooks, frames);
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
    if (shots && shots->failures()) status = 1;  // its line was printed when it happened
    game::Autoplay::setScreenshotHook(nullptr);
    engine::sdl::uninstallDesktopHost();
    // Scenes go before the window (their textures), the sound device and SDL.
    engine::director().reset();
    shots.reset();
    desktop.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes a write past it fail, as a full disk does, and that is
    // handled: one line, no half file, exit 1. Left to its default the signal kills the program
    // in the middle of the write instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const tinyvet::ParsedOptions parsed = tinyvet::parseOptions(argc, argv);
    std::fputs(parsed.output.c_str(), stdout);
    std::fputs(parsed.error.c_str(), stderr);
    if (parsed.exitCode) return *parsed.exitCode;
    return run(parsed.options);
}
