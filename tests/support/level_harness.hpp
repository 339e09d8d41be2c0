// LevelOnHarness<L>: one level on the headless harness, as the level fixtures share it.
//
// The level is built with the real pictures' sizes (the built asset folder) on the frame size
// given, through its own scene factory; `level` is the running layer. at() places a design point
// on this frame; played() and callCount() read what the audio fake heard; emitters() and
// newestEmitter() find the particle emitters the level has made. kShippedFrames lists
// the phone and tablet frames the game ships for, for tests that play a whole level on each.
#pragma once

#include <string>

#include "engine/audio.hpp"
#include "engine/geometry.hpp"
#include "engine/particles.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace test {

template <class L>
class LevelOnHarness {
  public:
    explicit LevelOnHarness(engine::Size framePx = {768, 1024}) : h(framePx) {
        h.run(game::makeScreenScene<L>());
        level = h.screen<L>();
    }

    Harness h;
    L* level = nullptr;

    engine::Vec2 at(engine::Vec2 design) const { return level->scaling().at(design); }

    // How many times `file` was played (optionally only since call index `from`).
    size_t played(const std::string& file, size_t from = 0) const {
        size_t n = 0;
        for (const auto& f : const_cast<Harness&>(h).audio().effectsPlayed(from))
            if (f == file) ++n;
        return n;
    }
    size_t callCount() const { return const_cast<Harness&>(h).audio().calls().size(); }
    // How many emitters of `file` stand on the layer.
    int emitters(const char* file) const {
        int n = 0;
        for (const auto& c : level->children()) {
            auto* e = dynamic_cast<engine::Emitter*>(c.get());
            if (e && e->fileName() == file) ++n;
        }
        return n;
    }
    // The emitter of `file` made last (creation order holds among equal z).
    const engine::Emitter* newestEmitter(const char* file = "Clean Stars.plist") const {
        const engine::Emitter* newest = nullptr;
        for (const auto& c : level->children()) {
            auto* e = dynamic_cast<const engine::Emitter*>(c.get());
            if (e && e->fileName() == file) newest = e;
        }
        return newest;
    }
};

struct Frame {
    const char* name;
    engine::Size px;
};
inline const Frame kShippedFrames[] = {{"tablet768x1024", {768, 1024}},
                                       {"phone1080x1920", {1080, 1920}},
                                       {"tablet1536x2048", {1536, 2048}},
                                       {"phone1080x2400", {1080, 2400}}};

}  // namespace test
