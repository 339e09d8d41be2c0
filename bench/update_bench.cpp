// Update cost of one frame of the headless core, and heap allocations per steady-state frame.
//
// The scene: 300 sprites each running a repeat-for-ever pulse, 20 pending one-shot timers (each
// re-asks for itself when it fires, so some fire and are asked for again every few frames) and 4
// live emitters. A replaced global operator new counts every allocation; the counter
// "allocs_per_frame" must stay 0 once the scene is warm. A second case adds one finger moving
// across the layer every frame, as a child dragging a tool does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/view.hpp"

namespace {

std::atomic<size_t> allocations{0};

}  // namespace

// The replacements below pair malloc with free on purpose; GCC cannot see that once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A node with one timer that asks for itself again each time it fires.
class TimerNode : public engine::Node {
  public:
    explicit TimerNode(float delay) : delay_(delay) { scheduleOnce(&TimerNode::Tick, delay_); }
    void Tick(float) { scheduleOnce(&TimerNode::Tick, delay_); }

  private:
    float delay_;
};

engine::ParticleConfig emitterConfig() {
    engine::ParticleConfig c;
    c.maxParticles = 120;
    c.duration = -1;
    c.particleLifespan = 1.0f;
    c.speed = 150;
    c.speedVariance = 40;
    c.angleVariance = 180;
    c.gravityY = -80;
    return c;
}

// Builds the scene and runs it as the first scene; returns its layer.
engine::Layer* buildScene() {
    engine::setLogEcho(false);
    engine::director().reset();
    auto view = engine::GLView::createWithFrameSize("bench", {768, 1024});
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
    engine::director().setView(std::move(view));
    engine::pictures().setSize("bench_sprite.png", {64, 64});

    auto scene = engine::Scene::create();
    auto* layer = scene->addChild(std::make_unique<engine::Layer>());
    for (int i = 0; i < 300; ++i) {
        auto* s = layer->addChild(engine::Sprite::create("bench_sprite.png"), i % 7);
        s->setPosition({float(20 + (i % 20) * 36), float(40 + (i / 20) * 60)});
        s->runAction(engine::repeatForever(engine::sequence(
            {engine::scaleTo(0.3f, 1.1f, 1.1f), engine::scaleTo(0.3f, 1.0f, 1.0f)})));
    }
    for (int i = 0; i < 20; ++i) layer->addChild(std::make_unique<TimerNode>(0.05f * float(i + 1)));
    engine::Emitter::setSeed(1);
    for (int i = 0; i < 4; ++i) {
        auto* e =
            layer->addChild(std::make_unique<engine::Emitter>(emitterConfig(), "bench.plist"), 10);
        e->setPosition({150.0f + 150.0f * float(i), 500});
    }
    auto listener = std::make_shared<engine::TouchListener>();
    listener->onBegan = [](const engine::Touch&) { return true; };
    listener->onMoved = [](const engine::Touch& t) { benchmark::DoNotOptimize(t.location); };
    engine::events().addTouchListener(listener, layer);
    engine::director().runWithScene(std::move(scene));
    for (int i = 0; i < 240; ++i) engine::director().step(kFrame);  // warm: pools and lists full
    return layer;
}

void reportAllocations(benchmark::State& state, size_t before) {
    const double perFrame = double(allocations.load() - before) / double(state.iterations());
    state.counters["allocs_per_frame"] = perFrame;
}

void BM_UpdateFrame(benchmark::State& state) {
    const size_t start = allocations.load();
    buildScene();
    // Shows the counter is live: building the scene allocates plenty.
    state.counters["allocs_to_build"] = double(allocations.load() - start);
    const size_t before = allocations.load();
    for (auto _ : state) engine::director().step(kFrame);
    reportAllocations(state, before);
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    engine::director().reset();
}
BENCHMARK(BM_UpdateFrame);

void BM_UpdateFrameWhileDragging(benchmark::State& state) {
    buildScene();
    auto& ev = engine::events();
    ev.touchBegan(0, {10, 10}, {10, 1014});
    for (int i = 0; i < 60; ++i) {  // warm the move path too
        ev.touchMoved(0, {float(10 + i), 10}, {});
        engine::director().step(kFrame);
    }
    float x = 0;
    const size_t before = allocations.load();
    for (auto _ : state) {
        x = x > 700 ? 0 : x + 1;
        ev.touchMoved(0, {x, 300}, {x, 724});
        engine::director().step(kFrame);
    }
    reportAllocations(state, before);
    ev.touchEnded(0, {x, 300}, {});
    engine::director().reset();
}
BENCHMARK(BM_UpdateFrameWhileDragging);

}  // namespace

BENCHMARK_MAIN();
