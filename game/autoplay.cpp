/*
 * Turns a script into a queue of closures and plays it one closure call per update(), moving to
 * the next entry when a call returns true. Building and playing are separate: screens are looked
 * up inside the closures, since the screen a step aims at need not exist when the step is
 * appended. Closures that span several frames keep their progress in their own captured variables.
 * The second half strings these steps into a full run. playShell ends on page 1 of the level
 * select, and playLevel starts and finishes there, which is what lets levels be chained in any
 * order.
 */
#include "game/autoplay.hpp"

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "game/level_select.hpp"
#include "game/levels/level_frame.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"

namespace game {
namespace {

// The function-local static makes one hook shared by all Autoplay objects, empty until
// setScreenshotHook() fills it.
std::function<void(const std::string&)>& screenshotHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// One finger, id 0, at a design point (a GL point), as the platform would deliver it.
engine::Vec2 viewOf(engine::Vec2 p) {
    return engine::director().convertToView(p);
}
void fingerDown(engine::Vec2 p) {
    engine::events().touchBegan(0, p, viewOf(p));
}
void fingerMove(engine::Vec2 p) {
    engine::events().touchMoved(0, p, viewOf(p));
}
void fingerUp(engine::Vec2 p) {
    engine::events().touchEnded(0, p, viewOf(p));
}

// The running scene's screen layer as T, or null.
template <class T>
T* runningScreen() {
    // Relies on the screen being the scene's first child. A different screen gives null through
    // the cast, so conditions can poll this before the wanted screen is up.
    engine::Scene* scene = engine::director().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<T*>(scene->children().front().get());
}

// Waits combine this with a screen check, so that a screen still fading does not count as ready.
bool settled() {
    return !engine::director().isFading();
}

// The centre of a node's box in GL coordinates; a point that hits nothing when it is gone.
engine::Vec2 centreOf(const engine::Node* node) {
    // The far-off point lets a tap on a missing target still finish its down and up; the wait that
    // follows then times out and names what did not happen.
    if (!node) return {-10000, -10000};
    const engine::Rect box = node->boundingBox();
    const engine::Vec2 local{box.midX(), box.midY()};
    return node->parent() ? node->parent()->convertToWorldSpace(local) : local;
}

std::string levelName(int n) {
    return "level " + std::to_string(n);
}

}  // namespace

// ---- the step queue ---------------------------------------------------------------------------

void Autoplay::append(std::string what, TimedStep step, double timeout) {
    // The scope is joined in here, at append time, so a later setScope() leaves queued steps
    // unchanged.
    steps_.push_back({scope_ + " stuck: " + what, std::move(step), timeout});
}

// No timeout is passed, so a step that keeps returning false holds the queue without update()
// reporting it stuck.
void Autoplay::then(std::string what, Step step) {
    append(std::move(what), [step = std::move(step)](double) { return step(); });
}

void Autoplay::setScope(std::string scope) {
    scope_ = std::move(scope);
}

void Autoplay::tap(engine::Vec2 design, std::string what) {
    tapAt([design] { return design; }, std::move(what));
}

void Autoplay::tapAt(std::function<engine::Vec2()> where, std::string what) {
    // Down on one frame, up on the next, at the same point.
    append(std::move(what),
           [where = std::move(where), down = false, at = engine::Vec2{}](double) mutable {
               if (!down) {
                   // Asked once and remembered, because the touch may move or remove the target
                   // before the finger is lifted.
                   at = where();
                   fingerDown(at);
                   down = true;
                   return false;
               }
               fingerUp(at);
               return true;
           });
}

void Autoplay::drag(engine::Vec2 from, engine::Vec2 to, int moves, std::string what) {
    dragPath({from, to}, moves, std::move(what));
}

void Autoplay::dragPath(const std::vector<engine::Vec2>& points, int movesPerLeg,
                        std::string what) {
    // front() and back() below need at least one point.
    if (points.empty()) {
        engine::log("autoplay: a drag with no points (%s) is skipped", what.c_str());
        return;
    }
    // Down at the first point, then one move per frame along every leg, then up at the last.
    std::vector<engine::Vec2> path;
    // With zero moves the path stays empty, and the finger goes down at the first point and up at
    // the last with nothing between.
    const int perLeg = movesPerLeg < 0 ? 0 : movesPerLeg;
    for (size_t leg = 0; leg + 1 < points.size(); ++leg) {
        const engine::Vec2 a = points[leg], b = points[leg + 1];
        // Starts at 1 because the leg's first point has already been touched. From (0, 0) to (100,
        // 0) in 4 moves gives x = 25, 50, 75, 100.
        for (int i = 1; i <= perLeg; ++i) path.push_back(a + (b - a) * (float(i) / float(perLeg)));
    }
    // The points are copied into the closure, since the caller's vector may be gone when the step
    // runs. Two points with 30 moves take 32 updates: down, 30 moves, up.
    append(std::move(what), [first = points.front(), last = points.back(), path = std::move(path),
                             next = size_t(0), down = false](double) mutable {
        if (!down) {
            fingerDown(first);
            down = true;
            return false;
        }
        if (next < path.size()) {
            fingerMove(path[next++]);
            return false;
        }
        fingerUp(last);
        return true;
    });
}

void Autoplay::wait(double seconds, std::string what) {
    // The small slack absorbs rounding in the summed dt: thirty additions of 1/60 may land just
    // under 0.5.
    append(std::move(what), [seconds](double elapsed) { return elapsed + 1e-9 >= seconds; });
}

// The one helper that sets a timeout, and so the one whose steps can make the run stuck.
void Autoplay::waitUntil(std::string what, std::function<bool()> condition, double timeoutSeconds) {
    append(
        std::move(what), [condition = std::move(condition)](double) { return condition(); },
        timeoutSeconds);
}

void Autoplay::backKey(std::string what) {
    append(std::move(what), [](double) {
        engine::events().keyReleased(engine::kKeyBack);
        return true;
    });
}

void Autoplay::say(std::string line) {
    append("saying \"" + line + "\"", [line](double) {
        std::printf("%s\n", line.c_str());
        // Redirected output may be buffered; flushing makes the line appear when the step is
        // reached.
        std::fflush(stdout);
        return true;
    });
}

void Autoplay::screenshot(std::string name) {
    append("the screenshot " + name, [name](double) {
        if (screenshotHook()) screenshotHook()(name);
        return true;
    });
}

void Autoplay::setScreenshotHook(std::function<void(const std::string& name)> hook) {
    screenshotHook() = std::move(hook);
}

// A stuck run stays stuck until clear(), while a finished one keeps returning true, so callers
// need finished() to see the end.
bool Autoplay::update(double dt) {
    if (stuck_) return false;
    if (finished()) return true;
    // Steps must not append to the queue while they run.
    if (steps_[next_].step(elapsed_)) {
        ++next_;
        elapsed_ = 0;
        return true;
    }
    // Added after the step ran, so its first call sees 0.
    elapsed_ += dt;
    const double timeout = steps_[next_].timeout;
    // The step is tried before the time is judged. With dt 0.25 and timeout 1, the fifth update
    // tries it at 1.0, then reaches 1.25 and gives up. next_ stays put, so waitingFor() still
    // names the culprit.
    if (timeout > 0 && elapsed_ > timeout) {
        stuck_ = true;
        return false;
    }
    return true;
}

const std::string& Autoplay::waitingFor() const {
    // Static because a reference is returned.
    static const std::string none;
    return finished() ? none : steps_[next_].stuckLine;
}

// The scope is kept. Like appending, this must not be called from a running step.
void Autoplay::clear() {
    steps_.clear();
    next_ = 0;
    elapsed_ = 0;
    stuck_ = false;
}

// ---- the whole run ----------------------------------------------------------------------------

namespace {

void waitForMainMenu(Autoplay& play, const std::string& what) {
    play.waitUntil(what, [] { return runningScreen<HelloWorld>() && settled(); });
}

void waitForLevelSelect(Autoplay& play, const std::string& what, int page) {
    // Checking the page as well as the screen proves that an arrow tap took effect.
    play.waitUntil(what, [page] {
        auto* s = runningScreen<LevelScreen>();
        return s && s->page == page && settled();
    });
}

void tapPlay(Autoplay& play) {
    play.tapAt(
        [] {
            auto* menu = runningScreen<HelloWorld>();
            return centreOf(menu ? menu->playButton : nullptr);
        },
        "the play button");
    waitForLevelSelect(play, "the level select after play", 1);
}

// Taps an arrow of the level select and waits for the page it leads to.
void tapArrow(Autoplay& play, bool right, int toPage) {
    const std::string arrow = right ? "the right arrow" : "the left arrow";
    play.tapAt(
        [right] {
            auto* s = runningScreen<LevelScreen>();
            return centreOf(s ? (right ? s->nextButton : s->backButton) : nullptr);
        },
        arrow + " towards page " + std::to_string(toPage));
    waitForLevelSelect(play, "page " + std::to_string(toPage) + " after " + arrow, toPage);
}

void playShell(Autoplay& play) {
    play.setScope("shell");
    waitForMainMenu(play, "the main menu");
    play.screenshot("menu");
    tapPlay(play);
    play.wait(0.7, "the level select to settle");
    play.screenshot("select_page1");
    for (int page = 2; page <= kLevelCount; ++page) {
        tapArrow(play, true, page);
        play.wait(0.7, "the arrow's wobble");
        play.screenshot("select_page" + std::to_string(page));
    }
    // Goes back to page 1; with five levels the stops are 4, 3, 2, 1.
    for (int page = kLevelCount - 1; page >= 1; --page) tapArrow(play, false, page);
    play.tapAt(
        [] {
            auto* s = runningScreen<LevelScreen>();
            return centreOf(s ? s->homeButton : nullptr);
        },
        "the home button of the level select");
    waitForMainMenu(play, "the main menu after home");
    tapPlay(play);
}

void playLevel(Autoplay& play, int n) {
    const std::string name = levelName(n);
    play.setScope(name);
    // Counts from page 1: level 3 needs two arrow taps, level 1 none.
    for (int page = 2; page <= n; ++page) tapArrow(play, true, page);
    play.tapAt(
        [n] {
            auto* s = runningScreen<LevelScreen>();
            return centreOf(s ? s->levelPicture(n) : nullptr);
        },
        "the picture of " + name + " on the level select");
    play.waitUntil(name + " on screen with its fade over", [n] {
        auto* level = runningScreen<LevelFrame>();
        return level && level->traits().number == n && settled();
    });

    // A true result means the level's steps are now queued. The scope is set again afterwards in
    // case the script changed it.
    if (!appendLevelScript(play, n)) {
        // No script yet: show what is there and leave by the back key.
        play.setScope(name);
        play.wait(0.5, "the level to settle");
        play.screenshot("level" + std::to_string(n));
        play.backKey("the back key out of " + name);
        waitForLevelSelect(play, "the level select after the back key", 1);
        return;
    }
    play.setScope(name);
    play.waitUntil("the level-complete popup", [n] {
        auto* level = runningScreen<LevelFrame>();
        return level && level->traits().number == n && level->isCompleted();
    });
    play.say(name + " complete");
    play.screenshot("level" + std::to_string(n) + "_complete");
    play.tapAt(
        [] {
            auto* level = runningScreen<LevelFrame>();
            if (!level) return centreOf(nullptr);
            // A null next item selects the home item instead.
            return centreOf(level->completionNextItem ? level->completionNextItem
                                                      : level->completionHomeItem);
        },
        "the next (or, on the last level, home) button of the level-complete popup");
    play.waitUntil("the level select or the main menu after the popup", [] {
        return (runningScreen<LevelScreen>() || runningScreen<HelloWorld>()) && settled();
    });
    // Home leads to the main menu; play brings the level select back. The play button fires as
    // the finger goes down and the menu starts fading out at once, so the finger is lifted
    // whatever the screen is by then.
    play.then("the play button, if the popup led home",
              [tapped = false, at = engine::Vec2{}]() mutable {
                  // Tested before looking for the menu, which may be gone by now; the other order
                  // could end the step with the finger still down.
                  if (tapped) {
                      fingerUp(at);
                      return true;
                  }
                  auto* menu = runningScreen<HelloWorld>();
                  // No menu means the popup led straight to the level select.
                  if (!menu) return true;
                  at = centreOf(menu->playButton);
                  fingerDown(at);
                  tapped = true;
                  return false;
              });
    // Restores the starting point the next playLevel() counts from.
    waitForLevelSelect(play, "the level select, page 1", 1);
}

}  // namespace

void appendFullScript(Autoplay& play, const std::vector<int>& levels) {
    playShell(play);
    for (int n : levels) {
        if (n < 1 || n > kLevelCount) {
            engine::log("autoplay: there is no level %d; skipped", n);
            continue;
        }
        playLevel(play, n);
    }
    // Steps appended after the run are then not reported under the last level.
    play.setScope("shell");
}

}  // namespace game
