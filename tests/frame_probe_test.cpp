// The frame probe the measuring tools preload (tools/measure/frame_probe.c) sees the game: the
// program's steps, its scene changes and the frames that drew a wave, which it reads from the
// counters the engine exports (engine/frame_counters.hpp).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/action.hpp"
#include "engine/frame_counters.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/sprite.hpp"
#include "engine/wave_grid.hpp"
#include "support/harness.hpp"
#include "support/program_run.hpp"

namespace {

long probeFigure(const std::string& err, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(err, m, std::regex(pattern))) return -1;
    return std::stol(m[1]);
}

// Five seconds of the window (SDL's dummy drivers) on the main menu.
TEST(FrameProbe, CountsTheStepsAndSceneChangesOfAWindowedRun) {
    const test::ProgramRun run =
        test::runProgram(TINYVET_PROGRAM, {"--frames", "300"},
                         {{"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"LD_PRELOAD", TINYVET_FRAME_PROBE},
                          // A sanitized program wants its runtime first; the probe is not checked.
                          {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    ASSERT_EQ(run.status, 0) << run.err;
    const long presents = probeFigure(run.err, "probe: presents ([0-9]+) over");
    const long steps = probeFigure(run.err, "probe: presents [0-9]+ over .*, ([0-9]+) steps");
    const long changes = probeFigure(run.err, "probe: ([0-9]+) scene changes");
    EXPECT_GT(presents, 0) << run.err;
    EXPECT_EQ(steps, 300) << run.err;  // every step the loop ran
    EXPECT_GE(changes, 1) << run.err;  // the main menu, at least
    EXPECT_NE(run.err.find("probe: scene change 1 at"), std::string::npos) << run.err;
}

// A frame that draws a wave grid counts as one; a frame without one does not.
TEST(FrameCounters, AFrameDrawingAWaveIsCounted) {
    test::Harness harness({384, 512});
    auto scene = engine::Scene::create();
    engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
    engine::WaveGrid* grid = layer->addChild(engine::WaveGrid::create(), 3);
    grid->addChild(engine::Sprite::create("Button_home.png"))->setPosition({400, 500});
    harness.run(std::move(scene));
    engine::sdl::OffscreenCanvas canvas({384, 512});
    const unsigned long long steps = tinyvet_frame_counters.steps;
    canvas.drawFrame();
    const unsigned long long before = tinyvet_frame_counters.waveFrames;
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    harness.frames(3);
    EXPECT_EQ(tinyvet_frame_counters.steps, steps + 3);
    canvas.drawFrame();
    EXPECT_EQ(tinyvet_frame_counters.waveFrames, before + 1);
}

}  // namespace
