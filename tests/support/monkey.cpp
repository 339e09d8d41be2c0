#include "support/monkey.hpp"

#include <cxxabi.h>
#include <jni.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/menu.hpp"
#include "engine/sprite.hpp"
#include "engine/view.hpp"
#include "game/app.hpp"
#include "game/autoplay.hpp"
#include "game/level_select.hpp"
#include "game/levels/level_frame.hpp"
#include "support/live_heap.hpp"

namespace test {
namespace {

constexpr double kLongestFade = 5.0;        // seconds of game time
constexpr size_t kBaselineScreens = 30;     // settled screens the heap baseline is taken over
constexpr size_t kHeapSlack = 1024 * 1024;  // on top of twice the baseline
constexpr size_t kRecentEvents = 24;        // kept for the failure message

// The frames the monkey plays on: the default, a tall phone, a tablet and a landscape window.
const engine::Size kFrames[] = {{600, 800}, {1080, 1920}, {1536, 2048}, {1600, 1200}};

std::string className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

engine::Node* runningLayer() {
    engine::Scene* scene = engine::director().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return scene->children().front().get();
}

game::LevelFrame* runningLevel() {
    return dynamic_cast<game::LevelFrame*>(runningLayer());
}

std::string describe(engine::Vec2 p) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)", double(p.x), double(p.y));
    return text;
}

}  // namespace

// The audio backend of a run: plays nothing, and knows which looping effects sound and since
// which screen; it holds only those, so a long run stays small.
class Monkey::LoopWatch : public engine::Audio {
  public:
    struct Loop {
        engine::EffectId id;
        std::string file;
        const void* scene;
    };
    void playBackgroundMusic(const std::string&, bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    engine::EffectId playEffect(const std::string& file, bool loop, float, float, float) override {
        const engine::EffectId id = ++lastId_;
        if (loop) loops_.push_back({id, file, engine::director().runningScene()});
        return id;
    }
    void stopEffect(engine::EffectId id) override {
        std::erase_if(loops_, [id](const Loop& l) { return l.id == id; });
    }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
    const std::vector<Loop>& sounding() const { return loops_; }

  private:
    engine::EffectId lastId_ = 0;
    std::vector<Loop> loops_;
};

Monkey::Monkey(uint64_t seed)
    : harness_(kFrames[seed % 4], /*makeView=*/false),
      rng_((seed + 1) * 0x9E3779B97F4A7C15ull | 1) {
    // The peak over the run is this seed's own, not the highest of every seed played before.
    resetPeakHeapBytes();
    // A long run keeps nothing it does not need: no recorded audio, no captured log.
    auto loops = std::make_unique<LoopWatch>();
    loops_ = loops.get();
    engine::setAudio(std::move(loops));
    engine::setLogCapture(false);
    engine::setLogEcho(false);
    JNI_OnLoad(nullptr, nullptr);
    engine::Application::instance()->onLaunchFinished();
    note("launched on " + describe({kFrames[seed % 4].width, kFrames[seed % 4].height}));
    harness_.step();
    afterStep();
}

Monkey::~Monkey() {
    game::Autoplay::setScreenshotHook(nullptr);
    engine::setAudio(nullptr);
}

void Monkey::run(uint64_t events) {
    for (uint64_t i = 0; i < events && failure_.empty(); ++i) event();
}

// ---- randomness ---------------------------------------------------------------------------------

double Monkey::uniform() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return double(rng_ >> 11) / double(1ull << 53);
}

int Monkey::below(int n) {
    return std::min(n - 1, int(uniform() * n));
}

// ---- one event ----------------------------------------------------------------------------------

void Monkey::event() {
    ++figures_.events;
    if (background_) {
        if (chance(0.3)) {
            toForeground();
        } else {
            steps(1);  // the loop is stopped: nothing moves
        }
        return;
    }
    // A scrub or a spray under way: now and then the level is left from under the finger.
    if (down_ && !loops_->sounding().empty() && runningLevel() && chance(0.02)) {
        leaveMidLoop();
        return;
    }
    if (guide_ && !chance(mischief_)) {
        guideStep();
        return;
    }
    const double r = uniform();
    if (r < 0.50) {
        touchEvent();
    } else if (r < 0.90) {
        steps(1);
    } else if (r < 0.96) {
        steps(2 + below(29));
    } else if (r < 0.975) {
        backKey();
    } else if (r < 0.98) {
        otherKey();
    } else if (r < 0.99) {
        secondFinger();
    } else {
        toBackground();
    }
}

void Monkey::touchEvent() {
    if (!down_) {
        beginTouch();
        return;
    }
    const double r = uniform();
    if (r < 0.80) {
        moveTouch();
    } else if (r < 0.97) {
        endTouch(false);
    } else {
        endTouch(true);
    }
}

void Monkey::beginTouch() {
    collectTargets();
    const Target* start = pickTarget();
    finger_ = start ? aimAt(*start) : somewhere();
    // Half the touches stay where they began (taps, holds), half are drags onto something else.
    const Target* end = chance(0.5) ? pickTarget() : nullptr;
    goal_ = end ? aimAt(*end) : finger_;
    down_ = true;
    ++figures_.touches;
    note("touch began at " + describe(finger_));
    harness_.touchBegan(finger_);
    if (chance(0.5)) endTouch(false);  // a quick tap: no frame in between
}

void Monkey::moveTouch() {
    const float share = float(0.1 + 0.4 * uniform());
    const engine::Vec2 jitter{float(uniform() * 8 - 4), float(uniform() * 8 - 4)};
    finger_ = finger_ + (goal_ - finger_) * share + jitter;
    note("touch moved to " + describe(finger_));
    harness_.touchMoved(finger_);
}

void Monkey::endTouch(bool cancel) {
    note(std::string(cancel ? "touch cancelled at " : "touch ended at ") + describe(finger_));
    if (cancel) {
        harness_.touchCancelled(finger_);
    } else {
        harness_.touchEnded(finger_);
    }
    down_ = false;
    if (engine::events().hasActiveTouch()) fail("a touch is still active after its end");
}

// Touch 1 goes down and up while touch 0 is down: the game ignores it.
void Monkey::secondFinger() {
    if (!down_) {
        beginTouch();
        return;
    }
    const engine::Vec2 at = somewhere();
    note("a second finger at " + describe(at));
    engine::events().touchBegan(1, at, engine::director().convertToView(at));
    engine::events().touchMoved(1, at + engine::Vec2{5, 5}, engine::director().convertToView(at));
    engine::events().touchEnded(1, at, engine::director().convertToView(at));
}

void Monkey::backKey() {
    game::LevelFrame* level = runningLevel();
    const bool mustLeave = level && !level->isCompleted() && !engine::director().isFading();
    const int number = level ? level->traits().number : 0;
    ++figures_.backKeys;
    note("the back key");
    harness_.backKey();
    if (mustLeave && !engine::director().isFading())
        fail("the back key did not leave level " + std::to_string(number));
}

// The back key, restart or home while the finger still rubs; the finger stays down, as it would
// on the glass, and its end comes later to whatever screen is there.
void Monkey::leaveMidLoop() {
    game::LevelFrame* level = runningLevel();
    if (engine::director().isFading()) {
        steps(1);
        return;
    }
    const double r = uniform();
    ++figures_.leftMidLoop;
    if (r < 0.4) {
        backKey();
    } else if (r < 0.7) {
        note("restart with a finger down and \"" + loops_->sounding().front().file + "\" on");
        level->restartgame(level->restartItem);
    } else {
        note("home with a finger down and \"" + loops_->sounding().front().file + "\" on");
        level->HomeMethod(level->homeItem);
    }
}

void Monkey::otherKey() {
    const int code = 1000 + below(100);
    note("key " + std::to_string(code));
    harness_.keyReleased(code);
}

// As the desktop does it: a touch that is down is cancelled, then the game goes away.
void Monkey::toBackground() {
    if (down_) endTouch(true);
    if (!failure_.empty()) return;
    background_ = true;
    ++figures_.backgrounds;
    note("to the background");
    engine::Application::instance()->onEnteredBackground();
}

void Monkey::toForeground() {
    background_ = false;
    note("back to the foreground");
    engine::Application::instance()->onWillEnterForeground();
}

// ---- time ---------------------------------------------------------------------------------------

void Monkey::steps(int frames) {
    note(std::to_string(frames) + (frames == 1 ? " frame" : " frames"));
    for (int i = 0; i < frames && failure_.empty(); ++i) stepOnce();
}

void Monkey::stepOnce() {
    harness_.step();
    ++figures_.frames;
    afterStep();
}

// One frame with the script leading: its step first, as the desktop loop runs it.
void Monkey::guideStep() {
    if (engine::director().runningScene() != guidedScene_ || guide_->finished() ||
        guide_->stuck()) {
        guide_.reset();
        steps(1);
        return;
    }
    note("a guided frame");
    guide_->update(kFrame);
    if (guidedLevel_ > 0) {
        size_t& deepest = figures_.deepestGuide[guidedLevel_];
        deepest = std::max(deepest, guide_->stepsDone());
        if (guide_->finished()) figures_.guideLength[guidedLevel_] = guide_->stepsDone();
    }
    ++figures_.guidedFrames;
    stepOnce();
    // The script's own touches end where it says; it never leaves one down at the end of a step
    // it has finished, but the monkey's may have crossed it: nothing to check here.
}

void Monkey::afterStep() {
    engine::Director& d = engine::director();
    if (d.isFading()) {
        // Leaving a screen silences its loops before the fade, not when the fade is over.
        if (!loops_->sounding().empty()) {
            fail("the looping sound \"" + loops_->sounding().front().file +
                 "\" sounds on over the fade to the next screen");
            return;
        }
        if (d.isAnimating()) fadeSeconds_ += kFrame;
        if (fadeSeconds_ > kLongestFade) fail("a fade has run for more than five seconds");
        return;
    }
    fadeSeconds_ = 0;
    engine::Scene* scene = d.runningScene();
    if (!scene) {
        fail("no scene is running");
        return;
    }
    game::LevelFrame* level = runningLevel();
    if (level && level->isCompleted() && completedScene_ != scene) {
        completedScene_ = scene;
        ++figures_.levelsCompleted[level->traits().number];
    }
    if (scene == settledScene_) return;

    // A new screen has settled: the loops of the screens before it are over.
    for (const LoopWatch::Loop& loop : loops_->sounding())
        if (loop.scene != scene) {
            fail("the looping sound \"" + loop.file + "\" outlived the screen it began on");
            return;
        }
    settledScene_ = scene;
    ++figures_.screenChanges;
    if (engine::Node* layer = runningLayer()) ++figures_.screens[className(*layer)];
    const size_t live = liveHeapBytes();
    figures_.peakHeapBytes = std::max(figures_.peakHeapBytes, live);
    if (figures_.screenChanges <= kBaselineScreens) {
        baselineHeap_ = std::max(baselineHeap_, live);
    } else if (live > 2 * baselineHeap_ + kHeapSlack) {
        fail("the live heap grew to " + std::to_string(live) + " bytes (baseline " +
             std::to_string(baselineHeap_) + ")");
        return;
    }
    guide_.reset();
    if (auto* select = dynamic_cast<game::LevelScreen*>(runningLayer()); select && chance(0.5)) {
        leadToALevel(*select, scene);
    } else if (level && chance(0.6)) {
        auto guide = std::make_unique<game::Autoplay>();
        if (game::appendLevelScript(*guide, level->traits().number)) {
            guide_ = std::move(guide);
            guidedLevel_ = level->traits().number;
            guidedScene_ = scene;
            // Some guides play the level through undisturbed, the others with the monkey's own
            // events mixed in, more or less often.
            const double r = uniform();
            mischief_ = r < 0.4 ? 0.0 : (r < 0.7 ? 0.03 : 0.15);
            note("the level's script takes the lead");
        }
    }
}

// On the level select: page forward to a level picked at random and tap its picture, so every
// level gets its turn, not only the first pages.
void Monkey::leadToALevel(const game::LevelScreen& select, const void* scene) {
    const int level = 1 + below(5);
    auto guide = std::make_unique<game::Autoplay>();
    auto centre = [](const engine::Node* node) {
        if (!node) return engine::Vec2{-100, -100};
        const engine::Rect box = node->boundingBox();
        return node->parent()->convertToWorldSpace({box.midX(), box.midY()});
    };
    for (int page = select.page; page < level; ++page)
        guide->tapAt(
            [centre] {
                auto* s = dynamic_cast<game::LevelScreen*>(runningLayer());
                return centre(s ? s->nextButton : nullptr);
            },
            "the next arrow");
    guide->tapAt(
        [centre, level] {
            auto* s = dynamic_cast<game::LevelScreen*>(runningLayer());
            return centre(s ? s->levelPicture(level) : nullptr);
        },
        "the picture of level " + std::to_string(level));
    guide_ = std::move(guide);
    guidedLevel_ = 0;  // a way to a level, not a level's own script
    guidedScene_ = scene;
    mischief_ = 0.03;
    note("on the way to level " + std::to_string(level));
}

// ---- where to touch -----------------------------------------------------------------------------

void Monkey::collectTargets() {
    targets_.clear();
    if (engine::Scene* scene = engine::director().runningScene()) collect(*scene, 1.0f);
}

// Enabled buttons weigh most, then small pictures (tools, close buttons, things to treat);
// pictures the size of the screen are the backdrop and are left to touches anywhere.
void Monkey::collect(const engine::Node& node, float opacity) {
    if (!node.isVisible()) return;
    const float seen = opacity * float(node.opacity()) / 255.0f;
    const auto* button = dynamic_cast<const engine::ImageButton*>(&node);
    const bool picture = button || dynamic_cast<const engine::Sprite*>(&node);
    const engine::Size size = node.contentSize();
    if (picture && size.width > 0 && size.height > 0) {
        const engine::Rect box =
            node.nodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
        const engine::Size visible = engine::director().visibleSize();
        const float area = box.size.width * box.size.height;
        const float screen = visible.width * visible.height;
        const bool onScreen = box.maxX() >= 0 && box.minX() <= visible.width && box.maxY() >= 0 &&
                              box.minY() <= visible.height;
        double weight = 0;
        if (button) {
            weight = button->isEnabled() ? 6.0 : 0.5;
        } else if (area < 0.15f * screen) {
            weight = 2.0;
        } else if (area < 0.6f * screen) {
            weight = 0.5;
        }
        if (seen < 0.05f) weight *= 0.2;  // hidden, but perhaps still touchable
        if (onScreen && weight > 0)
            targets_.push_back(
                {{box.midX(), box.midY()}, box.size.width / 2, box.size.height / 2, weight});
    }
    for (const auto& child : node.children()) collect(*child, seen);
}

const Monkey::Target* Monkey::pickTarget() {
    if (targets_.empty() || chance(0.15)) return nullptr;  // now and then, anywhere at all
    double total = 0;
    for (const Target& t : targets_) total += t.weight;
    double at = uniform() * total;
    for (const Target& t : targets_) {
        if (at < t.weight) return &t;
        at -= t.weight;
    }
    return &targets_.back();
}

// Mostly near the middle of the target, sometimes near its edge.
engine::Vec2 Monkey::aimAt(const Target& t) {
    const float spread = chance(0.8) ? 0.4f : 1.1f;
    return {t.centre.x + float(uniform() * 2 - 1) * t.halfWidth * spread,
            t.centre.y + float(uniform() * 2 - 1) * t.halfHeight * spread};
}

// Anywhere on the visible screen, or a little off it.
engine::Vec2 Monkey::somewhere() {
    const engine::Size visible = engine::director().visibleSize();
    return {float(uniform() * (visible.width + 40) - 20),
            float(uniform() * (visible.height + 40) - 20)};
}

// ---- records ------------------------------------------------------------------------------------

void Monkey::note(const std::string& what) {
    recent_.push_back(std::to_string(figures_.events) + ": " + what);
    if (recent_.size() > kRecentEvents) recent_.pop_front();
}

void Monkey::fail(const std::string& why) {
    if (!failure_.empty()) return;
    failure_ = why + " (event " + std::to_string(figures_.events) + "); the last events:";
    for (const std::string& line : recent_) failure_ += "\n  " + line;
}

std::string Monkey::report() const {
    const MonkeyFigures& f = figures_;
    std::string text = "events " + std::to_string(f.events) + ", frames " +
                       std::to_string(f.frames) + " (" + std::to_string(f.guidedFrames) +
                       " guided), touches " + std::to_string(f.touches) + ", back keys " +
                       std::to_string(f.backKeys) + ", backgrounds " +
                       std::to_string(f.backgrounds) + ", screen changes " +
                       std::to_string(f.screenChanges) + "\nscreens:";
    for (const auto& [name, count] : f.screens) text += " " + name + " " + std::to_string(count);
    text += "\nlevels completed:";
    for (const auto& [level, count] : f.levelsCompleted)
        text += " " + std::to_string(level) + "x" + std::to_string(count);
    text += "\ndeepest script step:";
    for (const auto& [level, step] : f.deepestGuide) {
        text += " level " + std::to_string(level) + " step " + std::to_string(step);
        if (auto it = f.guideLength.find(level); it != f.guideLength.end())
            text += " of " + std::to_string(it->second);
    }
    text += "\npeak live heap at a settled screen " + std::to_string(f.peakHeapBytes) +
            " bytes, peak over the run " + std::to_string(peakHeapBytes()) + " bytes\n";
    return text;
}

std::vector<uint64_t> parseSeeds(const char* text, std::vector<uint64_t> fallback) {
    if (!text || !*text) return fallback;
    std::vector<uint64_t> seeds;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p, &end, 10);
        if (end == p) break;
        seeds.push_back(v);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') break;
    }
    return seeds.empty() ? fallback : seeds;
}

}  // namespace test
