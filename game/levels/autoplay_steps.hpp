// Autoplay steps for a level's script, for any level class L: the running level, finger strokes
// planned when they start, taps at points read from the level, and waits for its state.
//
// Every aim is read from the level at the moment the step runs (the sprites' positions on this
// frame size), so one script plays on any device. Strokes are many small moves, one per frame;
// taps are a touch down and up at one point. Touches go in through the real dispatcher.
//
// A script names its level once, in a `Steps` for it, and takes every step from there:
//
//   constexpr autoplay::Steps<LevelScreen3> steps;
//   steps.waitForFirstFrame(play);
//   steps.stroke(play, "the tweezers onto the plate", [](LevelScreen3& l) {
//       return autoplay::through({l.tweezersIcon->position(), l.plateSpot(1)}, 24); });
//   steps.waitFor(play, "the shower to pulse", [](LevelScreen3& l) { return l.showerStage; });
//   steps.waitForComplete(play);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/geometry.hpp"
#include "engine/particles.hpp"
#include "engine/scene.hpp"
#include "game/autoplay.hpp"

namespace game::autoplay {

// The running scene's level as L, or null.
template <class L>
L* currentLevel() {
    engine::Scene* scene = engine::director().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<L*>(scene->children().front().get());
}

// Whether a reward burst of the level still has stars in the air.
inline bool starsInTheAir(const engine::Node& level) {
    for (const auto& child : level.children())
        if (const auto* e = dynamic_cast<const engine::Emitter*>(child.get()))
            if ((e->fileName() == "Clean Stars.plist" || e->fileName() == "White Stars.plist") &&
                e->liveCount() > 0)
                return true;
    return false;
}

inline void fingerDown(engine::Vec2 p) {
    engine::events().touchBegan(0, p, engine::director().convertToView(p));
}
inline void fingerMove(engine::Vec2 p) {
    engine::events().touchMoved(0, p, engine::director().convertToView(p));
}
inline void fingerUp(engine::Vec2 p) {
    engine::events().touchEnded(0, p, engine::director().convertToView(p));
}

// Waypoints joined by `movesPerLeg` evenly spaced points each (the first waypoint kept).
inline std::vector<engine::Vec2> through(const std::vector<engine::Vec2>& waypoints,
                                         int movesPerLeg) {
    std::vector<engine::Vec2> points{waypoints.front()};
    for (size_t leg = 1; leg < waypoints.size(); ++leg) {
        for (int i = 1; i <= movesPerLeg; ++i) {
            const float t = float(i) / float(movesPerLeg);
            points.push_back(waypoints[leg - 1] + (waypoints[leg] - waypoints[leg - 1]) * t);
        }
    }
    return points;
}

// `rubs` small moves either side of one spot, `reach` each way along a diagonal: a finger rubbing
// in place.
inline std::vector<engine::Vec2> rubAround(engine::Vec2 spot, int rubs, float reach = 4.0f) {
    std::vector<engine::Vec2> points;
    for (int i = 0; i < rubs; ++i) {
        const float d = (i % 2) ? reach : -reach;
        points.push_back(spot + engine::Vec2{d, -d});
    }
    return points;
}

// A stroke planned when it starts: down at the first point (unless the finger is already
// down), one move per frame through the rest, up at the last point (unless it is to stay down).
struct Stroke {
    bool down = true;
    bool up = true;
};
template <class L>
void stroke(Autoplay& play, std::string what, std::function<std::vector<engine::Vec2>(L&)> plan,
            Stroke how = {}) {
    auto points = std::make_shared<std::vector<engine::Vec2>>();
    auto next = std::make_shared<size_t>(0);
    play.then(std::move(what), [=]() {
        L* level = currentLevel<L>();
        if (!level) return false;
        if (points->empty()) {
            *points = plan(*level);
            if (points->empty()) return true;
            if (how.down) fingerDown(points->front());
            *next = how.down ? 1 : 0;
            return false;
        }
        if (*next < points->size()) {
            fingerMove((*points)[(*next)++]);
            return false;
        }
        if (how.up) fingerUp(points->back());
        return true;
    });
}

// A tap at a point read from the level when the step runs.
template <class L>
void tapOn(Autoplay& play, std::string what, std::function<engine::Vec2(L&)> where) {
    play.tapAt(
        [where] {
            L* level = currentLevel<L>();
            return level ? where(*level) : engine::Vec2{};
        },
        std::move(what));
}

// Waits for a state of the level.
template <class L>
void waitFor(Autoplay& play, std::string what, std::function<bool(L&)> condition,
             double timeout = 10.0) {
    play.waitUntil(
        std::move(what),
        [condition] {
            L* level = currentLevel<L>();
            return level && condition(*level);
        },
        timeout);
}

// The steps above for the level class L, and the wait that opens and the one that closes every
// level's script.
template <class L>
struct Steps {
    void stroke(Autoplay& play, std::string what, std::function<std::vector<engine::Vec2>(L&)> plan,
                Stroke how = {}) const {
        autoplay::stroke<L>(play, std::move(what), std::move(plan), how);
    }
    void tapOn(Autoplay& play, std::string what, std::function<engine::Vec2(L&)> where) const {
        autoplay::tapOn<L>(play, std::move(what), std::move(where));
    }
    void waitFor(Autoplay& play, std::string what, std::function<bool(L&)> condition,
                 double timeout = 10.0) const {
        autoplay::waitFor<L>(play, std::move(what), std::move(condition), timeout);
    }

    // The level's first frame on screen, the fade over, and the settings column folded.
    void waitForFirstFrame(Autoplay& play) const {
        play.waitUntil("its first frame on screen", [] {
            return currentLevel<L>() != nullptr && !engine::director().isFading();
        });
        play.wait(0.5, "the settings column to fold");
    }
    // The level's complete popup, shown soon after the last stage.
    void waitForComplete(Autoplay& play) const {
        waitFor(
            play, "its complete popup to show", [](L& l) { return l.isCompleted(); }, 5.0);
    }
};

}  // namespace game::autoplay
