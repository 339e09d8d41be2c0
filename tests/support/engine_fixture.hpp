// EngineTest: the engine core on its own, for the engine's unit tests.
//
// Each test gets fresh engine state (through test::Harness), a running scene with one plain layer
// and helpers for sprites whose picture sizes are registered by hand (the names start with
// "engine_test_" so they never meet a real asset). Touches go in at GL points through the real
// dispatcher. The layer records its one-shot timer calls by name, in the order they ran.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "support/harness.hpp"

namespace test {

// A layer whose timer methods write their names into `calls`.
class TimerLayer : public engine::Layer {
  public:
    std::vector<std::string> calls;
    std::vector<float> elapsed;
    // What Chain asks for from inside its own callback.
    float chainDelay = 0.0f;
    engine::Node* doomed = nullptr;  // removed and destroyed by Destroy

    void First(float dt) { record("First", dt); }
    void Second(float dt) { record("Second", dt); }
    void Third(float dt) { record("Third", dt); }
    void Chain(float dt) {
        record("Chain", dt);
        scheduleOnce(&TimerLayer::Second, chainDelay);
    }
    void Rearm(float dt) {
        record("Rearm", dt);
        scheduleOnce(&TimerLayer::Rearm, 0.0f);
    }
    void Destroy(float dt) {
        record("Destroy", dt);
        if (doomed) doomed->removeFromParent();  // the returned owner drops it here
        doomed = nullptr;
    }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }

  private:
    void record(const char* name, float dt) {
        calls.emplace_back(name);
        elapsed.push_back(dt);
    }
};

class EngineTest : public ::testing::Test {
  protected:
    explicit EngineTest(engine::Size framePx = {768, 1024}) : h(framePx) {
        auto scene = engine::Scene::create();
        layer = scene->addChild(std::make_unique<TimerLayer>());
        scene_ = scene.get();
        h.run(std::move(scene));
    }

    // A picture of the given size, registered under a test-only name.
    static std::string picture(float width, float height) {
        const std::string name = "engine_test_" + std::to_string(int(width)) + "x" +
                                 std::to_string(int(height)) + ".png";
        engine::pictures().setSize(name, {width, height});
        return name;
    }

    // A sprite of size width x height at `pos`, added to the layer at z.
    engine::Sprite* sprite(float width, float height, engine::Vec2 pos = {}, int z = 0) {
        auto* s = layer->addChild(engine::Sprite::create(picture(width, height)), z);
        s->setPosition(pos);
        return s;
    }

    // Whole 1/60 s frames.
    void frames(int n) { h.frames(n); }

    Harness h;
    TimerLayer* layer = nullptr;
    engine::Scene* scene_ = nullptr;
};

}  // namespace test
