// Harness: runs the game on the headless core for tests.
//
// Each Harness starts from nothing: no scenes, no timers, no listeners, a fresh recording audio
// fake, captured logs, MUSIC back at 1 and a view of the chosen frame size (pixels) with the
// 768 x 1024 fixed-height design resolution. Time passes only through step/frames/advance, in
// exact 1/60 s frames unless a dt is given. Touches go in at design points (which are GL points
// and layer points for every screen) through the real dispatcher, one finger (id 0).
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/geometry.hpp"
#include "engine/scene.hpp"

namespace engine {
// Frame sizes print as "1080x1920" in test output.
inline void PrintTo(const Size& size, std::ostream* out) {
    *out << int(size.width) << "x" << int(size.height);
}
}  // namespace engine

namespace test {

constexpr double kFrame = 1.0 / 60.0;

// Names each case of a suite parameterised by frame size after its frame, "Frame1080x1920":
//   INSTANTIATE_TEST_SUITE_P(Frames, Suite, ::testing::Values(...), test::FrameName());
struct FrameName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return "Frame" + std::to_string(int(info.param.width)) + "x" +
               std::to_string(int(info.param.height));
    }
};

class Harness {
  public:
    explicit Harness(engine::Size framePx = {768, 1024}, bool makeView = true);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs a scene as the first scene (no fade).
    void run(std::unique_ptr<engine::Scene> scene);

    void step(double dt = kFrame);
    void frames(int n);
    // Steps whole 1/60 s frames until `seconds` have passed (rounded up to a frame).
    void advance(double seconds);

    void touchBegan(engine::Vec2 design);
    void touchMoved(engine::Vec2 design);
    void touchEnded(engine::Vec2 design);
    void touchCancelled(engine::Vec2 design);
    // Began and ended at one point, no move in between.
    void tap(engine::Vec2 design);
    // Began at `from`, `moves` evenly spaced moves ending at `to`, ended at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves);
    void keyReleased(int code);
    void backKey() { keyReleased(engine::kKeyBack); }

    engine::RecordingAudio& audio();
    const std::vector<std::string>& log() const;
    bool logged(const std::string& line) const;
    size_t countLogged(const std::string& line) const;
    void clearLog();

    engine::Scene* scene() const { return engine::director().runningScene(); }
    // The running scene's layer as T, or null.
    template <class T>
    T* screen() const {
        engine::Scene* s = scene();
        if (!s || s->children().empty()) return nullptr;
        return dynamic_cast<T*>(s->children().front().get());
    }
    // Steps until no fade runs (at most `maxSeconds`).
    void finishFade(double maxSeconds = 2.0);
};

}  // namespace test
