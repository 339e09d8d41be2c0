// Autoplay steps for a level's script, for any level class L: the running level, finger strokes
// planned when they start, taps at points read from the level, and waits for its state.
//
// Every aim is read from the level at the moment the step runs (the sprites' positions on this
// frame size), so one script plays on any device. Strokes are many small moves, one per frame;
// taps are a touch down and up at one point. Touches go in through the real dispatcher.
//
//   autoplay::stroke<LevelScreen3>(play, "the tweezers onto the plate", [](LevelScreen3& l) {
//       return autoplay::through({l.tweezersIcon->position(), l.plateSpot(1)}, 24); });
//   autoplay::waitFor<LevelScreen3>(play, "the shower to pulse",
//                                   [](LevelScreen3& l) { return l.showerStage; });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/geometry.hpp"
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

}  // namespace game::autoplay
