// LevelDriver: one level of class L on the headless harness, with the finger moves every level's
// tests make.
//
// The level is built with the real pictures' sizes (the built asset folder) on the frame size
// given. Every helper goes through the real touch path (the harness's dispatcher); drags step one
// frame per move, as a finger's moves arrive. A level's own fixture derives from this and adds the
// moves of its stages.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/menu.hpp"
#include "engine/particles.hpp"
#include "game/levels/level_frame.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace test {

// Where `child` stands among `parent`'s children in drawing order, or -1 if it is not one of them.
inline int childIndex(const engine::Node& parent, const engine::Node* child) {
    const auto& children = parent.children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child) return int(i);
    return -1;
}

template <class L>
class LevelDriver {
  public:
    explicit LevelDriver(engine::Size framePx = {768, 1024}) : h(framePx) {
        h.run(game::makeScreenScene<L>());
        level = h.template screen<L>();
    }

    Harness h;
    L* level = nullptr;

    engine::Vec2 at(engine::Vec2 design) const { return level->scaling().at(design); }

    // Touch down at the first point (a frame), `movesPerLeg` moves along each leg (a frame after
    // each), up at the last point unless the finger is to stay down.
    void dragPath(std::initializer_list<engine::Vec2> points, int movesPerLeg = 12,
                  bool lift = true) {
        dragAlong(std::vector<engine::Vec2>(points), movesPerLeg, lift);
    }
    void dragAlong(const std::vector<engine::Vec2>& p, int movesPerLeg, bool lift) {
        h.touchBegan(p.front());
        h.step();
        movesAlong(p, movesPerLeg);
        if (lift) h.touchEnded(p.back());
    }
    // Only the moves (the finger is already down).
    void movesAlong(const std::vector<engine::Vec2>& p, int movesPerLeg) {
        for (size_t leg = 1; leg < p.size(); ++leg) {
            for (int i = 1; i <= movesPerLeg; ++i) {
                const float t = float(i) / float(movesPerLeg);
                h.touchMoved(p[leg - 1] + (p[leg] - p[leg - 1]) * t);
                h.step();
            }
        }
    }

    // How often `file` was played as an effect (since call index `from`).
    size_t played(const std::string& file, size_t from = 0) const {
        size_t n = 0;
        for (const auto& f : const_cast<Harness&>(h).audio().effectsPlayed(from))
            if (f == file) ++n;
        return n;
    }
    size_t callCount() const { return const_cast<Harness&>(h).audio().calls().size(); }
    std::vector<std::string> loopsSounding() const {
        return const_cast<Harness&>(h).audio().loopsSounding();
    }
    // How many emitters of `file` stand on the layer, and the one made last (creation order
    // holds among equal z).
    int emitters(const char* file) const {
        int n = 0;
        for (const auto& c : level->children()) {
            auto* e = dynamic_cast<engine::Emitter*>(c.get());
            if (e && e->fileName() == file) ++n;
        }
        return n;
    }
    const engine::Emitter* newestEmitter(const char* file = "Clean Stars.plist") const {
        const engine::Emitter* newest = nullptr;
        for (const auto& c : level->children()) {
            auto* e = dynamic_cast<const engine::Emitter*>(c.get());
            if (e && e->fileName() == file) newest = e;
        }
        return newest;
    }

    // Whether every button of the settings column answers (or none does).
    bool settingsEnabled() const { return settingsAll(true); }
    bool settingsDisabled() const { return settingsAll(false); }

  private:
    bool settingsAll(bool enabled) const {
        for (auto* item : {level->settingsItem, level->homeItem, level->musicItem,
                           level->restartItem, level->nextItem})
            if (item && item->isEnabled() != enabled) return false;
        return true;
    }
};

}  // namespace test
