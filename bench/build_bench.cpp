// Cost of building a scene: N sprites added to one layer, then the children read once in drawing
// order (as the first frame does). Making the sprites and destroying the tree are not timed.
//
// "zgroups:7" gives the sprites z 0..6 in turn, so most arrive below the last child; "zgroups:1"
// gives them all z 0, so each one arrives last. Ten times the children should cost well under a
// hundred times as much (what scanning the list per insert costs); the rest of the growth is the
// cache misses of a bigger tree. The program prints the totals at each size at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"

namespace {

void BM_BuildScene(benchmark::State& state) {
    engine::setLogEcho(false);
    engine::pictures().setSize("build_bench.png", {32, 32});
    const int count = int(state.range(0));
    const int zGroups = int(state.range(1));
    std::vector<std::unique_ptr<engine::Sprite>> made;
    for (auto _ : state) {
        // The sprites are made outside the clock, so what is timed is the inserting itself.
        state.PauseTiming();
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        for (int i = 0; i < count; ++i) made.push_back(engine::Sprite::create("build_bench.png"));
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) layer->addChild(std::move(made[size_t(i)]), i % zGroups);
        benchmark::DoNotOptimize(layer->children().front().get());
        state.PauseTiming();
        made.clear();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["us/child"] = benchmark::Counter(
        double(count) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_BuildScene)
    ->ArgNames({"children", "zgroups"})
    ->ArgsProduct({{1000, 3000, 10000}, {7, 1}})
    ->Unit(benchmark::kMillisecond);

class TotalsReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                totals[r.run_name.args] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> totals;  // ms per build, by "children:N/zgroups:G"
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TotalsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* groups : {"7", "1"}) {
        std::printf("scene building, %s:", groups[0] == '7' ? "z mixed" : "z all equal");
        for (const char* n : {"1000", "3000", "10000"}) {
            const auto it =
                reporter.totals.find(std::string("children:") + n + "/zgroups:" + groups);
            if (it != reporter.totals.end()) std::printf("  %s children %.2f ms", n, it->second);
        }
        const auto small = reporter.totals.find(std::string("children:1000/zgroups:") + groups);
        const auto big = reporter.totals.find(std::string("children:10000/zgroups:") + groups);
        if (small != reporter.totals.end() && big != reporter.totals.end() && small->second > 0)
            std::printf("; 10k / 1k %.0f (a list scanned per insert gives about 100)",
                        big->second / small->second);
        std::printf("\n");
    }
    benchmark::Shutdown();
    engine::director().reset();
    return 0;
}
