/*
 * Forwards its calls to the engine's global director, event dispatcher, audio and log, so the
 * harness itself holds no state. The constructor resets those globals before a test and the
 * destructor clears them after it. Because they are shared, two harnesses alive at once would
 * drive the same scene, and destroying one would reset the other's.
 */
#include "support/harness.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/view.hpp"
#include "game/sound_flag.hpp"

namespace test {
namespace {

// An empty environment variable counts as unset and falls back to the compiled-in folder.
const char* assetFolder() {
    const char* env = std::getenv("TINYVET_ASSET_DIR");
    return env && *env ? env : TINYVET_ASSET_DIR;
}

}  // namespace

Harness::Harness(engine::Size framePx, bool makeView) {
    engine::director().reset();
    engine::setAudio(std::make_unique<engine::RecordingAudio>());
    engine::setLogEcho(false);
    engine::setLogCapture(true);
    engine::clearCapturedLogs();
    engine::Emitter::setSeed(1);
    if (engine::assetRoot() != assetFolder()) engine::setAssetRoot(assetFolder());
    game::MUSIC = 1;
    // Without a view only the default frame size is set, for the view that the game's own launch
    // makes later.
    if (makeView) {
        auto view = engine::GLView::createWithFrameSize("test", framePx);
        view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
        engine::director().setView(std::move(view));
    } else {
        engine::GLView::setDefaultFrameSize(framePx);
    }
}

Harness::~Harness() {
    engine::director().reset();
    engine::setAudio(nullptr);
    engine::setLogCapture(false);
    engine::clearCapturedLogs();
}

void Harness::run(std::unique_ptr<engine::Scene> scene) {
    engine::director().runWithScene(std::move(scene));
}

void Harness::step(double dt) {
    engine::director().step(dt);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) step(kFrame);
}

void Harness::advance(double seconds) {
    // The small subtraction keeps rounding noise from adding a frame: 0.5 s gives exactly 30,
    // while 0.51 s is 30.6 and gives 31.
    frames(int(std::ceil(seconds * 60.0 - 1e-6)));
}

static engine::Vec2 viewOf(engine::Vec2 design) {
    return engine::director().convertToView(design);
}

void Harness::touchBegan(engine::Vec2 p) {
    engine::events().touchBegan(0, p, viewOf(p));
}
void Harness::touchMoved(engine::Vec2 p) {
    engine::events().touchMoved(0, p, viewOf(p));
}
void Harness::touchEnded(engine::Vec2 p) {
    engine::events().touchEnded(0, p, viewOf(p));
}
void Harness::touchCancelled(engine::Vec2 p) {
    engine::events().touchCancelled(0, p, viewOf(p));
}

void Harness::tap(engine::Vec2 p) {
    touchBegan(p);
    touchEnded(p);
}

void Harness::drag(engine::Vec2 from, engine::Vec2 to, int moves) {
    touchBegan(from);
    // With 4 moves t runs 0.25, 0.5, 0.75, 1; with 0 the loop is skipped and the touch ends at
    // `to` without a move. No frame is stepped in between.
    for (int i = 1; i <= moves; ++i) {
        const float t = float(i) / float(std::max(1, moves));
        touchMoved(from + (to - from) * t);
    }
    touchEnded(to);
}

void Harness::keyReleased(int code) {
    engine::events().keyReleased(code);
}

engine::RecordingAudio& Harness::audio() {
    return *engine::recordingAudio();
}
const std::vector<std::string>& Harness::log() const {
    return engine::capturedLog();
}

bool Harness::logged(const std::string& line) const {
    return countLogged(line) > 0;
}

size_t Harness::countLogged(const std::string& line) const {
    const auto& lines = log();
    return size_t(std::count(lines.begin(), lines.end(), line));
}

void Harness::clearLog() {
    engine::clearCapturedLogs();
}

void Harness::finishFade(double maxSeconds) {
    // Gives up silently at the limit, so a test that needs the fade over must check isFading
    // itself.
    for (double t = 0; t < maxSeconds && engine::director().isFading(); t += kFrame) step(kFrame);
}

}  // namespace test
