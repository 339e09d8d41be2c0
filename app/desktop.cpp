// The desktop module (app/desktop.hpp): SDL's video, the window, the sound device, the
// screenshots, the child lock and the window's loop, for the program to load when a run needs
// them. Everything of the engine it uses is the program's own copy.
#include "app/desktop.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/child_lock.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/hushed_stderr.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/view.hpp"

namespace app {
namespace {

// SDL falls back to a window nobody sees when there is no display; that is never what a person
// running the program wants, so only a driver asked for by name may be a headless one.
bool hasRealDisplay() {
    // The driver is null until SDL's video has started, which counts as no display. With
    // SDL_VIDEODRIVER unset, "x11" gives true and "dummy" gives false; with it set and not empty,
    // even "dummy" gives true.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

class PngScreenshots final : public Screenshots {
  public:
    PngScreenshots(std::string folder, engine::sdl::DesktopWindow* window)
        : folder_(std::move(folder)), window_(window) {
        if (!window_)
            canvas_ = std::make_unique<engine::sdl::OffscreenCanvas>(
                engine::director().view()->frameSize());
    }
    void request(const std::string& name) override {
        // After one picture could not be written (a full disk) no more are tried.
        if (failures_) return;
        if (window_) {
            pending_.push_back(name);
        } else {
            saved(canvas_->savePng(path(name)), name);
        }
    }
    void flush() override {
        for (const std::string& name : pending_)
            if (!failures_) saved(window_->saveFramePng(path(name)), name);
        pending_.clear();
    }
    int failures() const override { return failures_; }
    void onStep() override {
        const engine::Director& d = engine::director();
        if (d.isFading() || !d.runningScene() || d.runningScene() == lastScene_) return;
        lastScene_ = d.runningScene();
        char name[32];
        std::snprintf(name, sizeof name, "screen-%02d", ++screens_);
        request(name);
    }

  private:
    std::string path(const std::string& name) const { return folder_ + "/" + name + ".png"; }
    // The first picture that cannot be written is the run's one line about it.
    void saved(bool ok, const std::string& name) {
        if (ok) return;
        ++failures_;
        engine::notice("tinyvet: screenshot \"%s\" could not be written (%s); no more are taken",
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

class SdlDesktop final : public Desktop {
  public:
    ~SdlDesktop() override {
        // The lock was built on the window, so it goes first. Both are reset by hand because
        // members are destroyed only after this body, which would be after SDL_Quit().
        lock_.reset();
        window_.reset();
        if (sound_) engine::setAudio(nullptr);
        if (imagesStarted_) IMG_Quit();
        if (videoStarted_) SDL_Quit();
    }

    bool startVideo(bool headless, bool verbose) override {
        if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key reaches the game
        // The libraries' own lines on a broken picture or sound, unless verbose: the game says
        // each in one line of its own.
        engine::sdl::hushLibraryLines(!verbose);
        std::optional<engine::sdl::HushedStderr> hushed;
        if (!verbose) hushed.emplace();  // the display probes' own complaints
        const bool started = SDL_Init(headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS)) == 0;
        hushed.reset();
        if (started && (headless || hasRealDisplay())) {
            videoStarted_ = true;
            IMG_Init(IMG_INIT_PNG);
            imagesStarted_ = true;
            return true;
        }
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

    void startSound(bool verbose) override {
        engine::setAudio(engine::sdl::DeferredMixerAudio::start(verbose));
        sound_ = true;
    }

    bool openWindow(const std::string& title, const std::string& iconPath) override {
        // The view is dereferenced unchecked: the game must have launched and made it before the
        // window is opened.
        window_ = engine::sdl::DesktopWindow::open(*engine::director().view(), title);
        if (!window_) {
            engine::notice("tinyvet: the window could not be made (%s)", SDL_GetError());
            return false;
        }
        window_->setIcon(iconPath);
        return true;
    }

    std::unique_ptr<Screenshots> screenshots(const std::string& folder, bool offscreen) override {
        // The window is lent, not shared: the Screenshots object must not be used once this
        // desktop is gone.
        return std::make_unique<PngScreenshots>(folder, offscreen ? nullptr : window_.get());
    }

    void lockForChild(engine::sdl::LoopHooks& hooks) override {
        if (!window_) return;
        lock_ = std::make_unique<engine::sdl::ChildLock>(*window_);
        lock_->attach(hooks);
    }

    uint64_t runWindowed(const engine::sdl::LoopHooks& hooks, uint64_t maxFrames) override {
        return window_ ? engine::sdl::runWindowed(*window_, hooks, maxFrames) : 0;
    }

  private:
    bool videoStarted_ = false;
    bool imagesStarted_ = false;
    bool sound_ = false;
    std::unique_ptr<engine::sdl::DesktopWindow> window_;
    std::unique_ptr<engine::sdl::ChildLock> lock_;
};

}  // namespace
}  // namespace app

// Exported under its plain C name, since the loader finds it with dlsym() by that exact string.
// The raw pointer passes to the caller, who puts it in a unique_ptr.
extern "C" __attribute__((visibility("default"))) app::Desktop* tinyvet_make_desktop() {
    return new app::SdlDesktop();
}
