// Cost of building a scene: N sprites added to one layer, then the children read once in drawing
// order (as the first frame does), and the tree destroyed.
//
// "mixed" gives the sprites z 0..6 in turn, so most arrive below the last child; "same" gives
// them all z 0, so each one arrives last. Both should grow in step with N: building ten times
// the children costs about ten times as much, never a hundred. The program prints the cost per
// child at each size at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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
    for (auto _ : state) {
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        for (int i = 0; i < count; ++i)
            layer->addChild(engine::Sprite::create("build_bench.png"), i % zGroups);
        benchmark::DoNotOptimize(layer->children().front().get());
        state.PauseTiming();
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
            std::printf("; 10k / 1k %.1f (linear is 10)", big->second / small->second);
        std::printf("\n");
    }
    benchmark::Shutdown();
    engine::director().reset();
    return 0;
}
