// The finger of a level's autoplay script: strokes, taps and waits aimed at the level that runs
// at the moment the step runs, so one script plays on any frame size.
//
// L is the level's class. Every aim is read from the level when its step starts (a sprite's
// position now, a tool's finger point for a target); drags are strokes of many small moves, one
// per frame; taps are a touch down and up at one point.
//
//   strokes::stroke<LevelScreen5>(play, "the dropper to the left eye", [](LevelScreen5& l) {
//       return strokes::through({l.dropperIcon->position(), l.dropperFingerFor(l.dropLeft)}, 20);
//   });
//   strokes::waitFor<LevelScreen5>(play, "the sponge", [](LevelScreen5& l) { return l.spongeStage;
//   });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/scene.hpp"
#include "game/autoplay.hpp"

namespace game::strokes {

using engine::Vec2;

// The running screen as L, or null.
template <class L>
L* current() {
    engine::Scene* scene = engine::director().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<L*>(scene->children().front().get());
}

inline void fingerDown(Vec2 p) {
    engine::events().touchBegan(0, p, engine::director().convertToView(p));
}
inline void fingerMove(Vec2 p) {
    engine::events().touchMoved(0, p, engine::director().convertToView(p));
}
inline void fingerUp(Vec2 p) {
    engine::events().touchEnded(0, p, engine::director().convertToView(p));
}

// Waypoints joined by `movesPerLeg` evenly spaced points each (the first waypoint kept).
inline std::vector<Vec2> through(const std::vector<Vec2>& waypoints, int movesPerLeg) {
    std::vector<Vec2> points{waypoints.front()};
    for (size_t leg = 1; leg < waypoints.size(); ++leg) {
        for (int i = 1; i <= movesPerLeg; ++i) {
            const float t = float(i) / float(movesPerLeg);
            points.push_back(waypoints[leg - 1] + (waypoints[leg] - waypoints[leg - 1]) * t);
        }
    }
    return points;
}

// `rubs` points jittering by `d` around one spot (a finger rubbing in place).
inline std::vector<Vec2> rubAround(Vec2 spot, int rubs, float d = 3.0f) {
    std::vector<Vec2> points;
    for (int i = 0; i < rubs; ++i) {
        const float e = (i % 2) ? d : -d;
        points.push_back(spot + Vec2{e, -e});
    }
    return points;
}

// Whether a stroke puts the finger down at its start and lifts it at its end.
struct Stroke {
    bool down = true;
    bool up = true;
};
// The steps of a script aimed at the running level of class L.
template <class L>
struct Script {
    // A finger stroke planned when it starts: down at the first point (unless the finger is
    // already down), one move per frame through the rest, up at the last point (unless it is to
    // stay down).
    static void stroke(Autoplay& play, std::string what, std::function<std::vector<Vec2>(L&)> plan,
                       Stroke how = {}) {
        auto points = std::make_shared<std::vector<Vec2>>();
        auto next = std::make_shared<size_t>(0);
        play.then(std::move(what), [=]() {
            L* level = current<L>();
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
    static void tapOn(Autoplay& play, std::string what, std::function<Vec2(L&)> where) {
        play.tapAt(
            [where] {
                L* level = current<L>();
                return level ? where(*level) : Vec2{};
            },
            std::move(what));
    }

    // Waits for a state of the level.
    static void waitFor(Autoplay& play, std::string what, std::function<bool(L&)> condition,
                        double timeout = 10.0) {
        play.waitUntil(
            std::move(what),
            [condition] {
                L* level = current<L>();
                return level && condition(*level);
            },
            timeout);
    }
};

}  // namespace game::strokes
