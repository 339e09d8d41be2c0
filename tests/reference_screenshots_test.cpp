// The autoplay's screenshot of every stage, on a 768 x 1024 frame, held against the pictures kept
// in tests/references. The references are stored at half size (each pixel the mean of a 2 x 2
// block), and a stage matches while at most 0.2 % of its pixels differ by more than 16 in some
// channel (kTolerance). A stage that does not match writes its difference picture
// (differing pixels red over a dimmed copy of the new shot) and the new shot into
// <build>/tests/reference-diffs. When the art changes on purpose:
//
//   tools/refresh-references.sh
//
// which runs this test with TINYVET_REFRESH_REFERENCES=1: it writes every stage's picture anew
// and removes references no stage shows any more.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/sdl/offscreen_canvas.hpp"
#include "support/sdl/stage_shots.hpp"

namespace {

namespace fs = std::filesystem;
using test::row;
using test::Shot;

constexpr test::Tolerance kTolerance{16, 0.002};

bool refreshing() {
    const char* v = std::getenv("TINYVET_REFRESH_REFERENCES");
    return v && *v && std::string(v) != "0";
}

// Every stage drawn by the software renderer, as the screenshots folder has it.
std::map<std::string, Shot> softwareShots() {
    std::shared_ptr<engine::sdl::OffscreenCanvas> canvas;
    return test::playStages([&]() -> test::DrawFrame {
        canvas = std::make_shared<engine::sdl::OffscreenCanvas>(engine::Size{768, 1024});
        EXPECT_TRUE(canvas->ok());
        return [canvas]() -> SDL_Surface* {
            canvas->drawFrame();
            return canvas->surface();
        };
    });
}

TEST(ReferenceScreenshots, SmallShadeChangesPassAndRealChangesAreCountedAndMarked) {
    Shot reference = test::filled(100, 100, 0xff808080u);
    Shot shot = test::filled(100, 100, 0xff808080u + 0x00101010u);  // 16 lighter everywhere
    Shot diff;
    EXPECT_EQ(test::differingPixels(shot.get(), reference.get(), kTolerance.channel, diff), 0);
    SDL_Rect moved{10, 10, 20, 5};  // 100 pixels of a sprite somewhere else
    SDL_FillRect(shot.get(), &moved, 0xffff00ffu);
    EXPECT_EQ(test::differingPixels(shot.get(), reference.get(), kTolerance.channel, diff), 100);
    EXPECT_EQ(row(diff.get(), 12)[15], 0xffff0000u);
    EXPECT_NE(row(diff.get(), 50)[50], 0xffff0000u);
    // Half size: each pixel the rounded mean of its block.
    Shot full = test::filled(4, 2, 0xff000000u);
    row(full.get(), 0)[0] = 0xffffffffu;
    row(full.get(), 1)[1] = 0xff040404u;
    Shot half = test::halfSize(full.get());
    EXPECT_EQ(half->w, 2);
    EXPECT_EQ(row(half.get(), 0)[0], 0xff414141u);  // (255 + 4 + 2) / 4
    EXPECT_EQ(row(half.get(), 0)[1], 0xff000000u);
}

TEST(ReferenceScreenshots, EveryAutoplayStageOn768x1024MatchesItsReference) {
    const fs::path references = TINYVET_REFERENCE_DIR;
    const auto shots = softwareShots();
    ASSERT_FALSE(shots.empty());
    std::set<std::string> stages;
    for (const auto& [name, shot] : shots) stages.insert(name + ".png");

    if (refreshing()) {
        fs::create_directories(references);
        for (const auto& [name, shot] : shots)
            ASSERT_TRUE(engine::sdl::saveSurfacePng(shot.get(), references / (name + ".png")));
        for (const auto& entry : fs::directory_iterator(references))
            if (entry.path().extension() == ".png" && !stages.count(entry.path().filename()))
                fs::remove(entry.path());
        std::printf("wrote %zu references into %s\n", shots.size(), references.c_str());
        return;
    }

    test::compareWithReferences(shots, kTolerance, references, TINYVET_REFERENCE_DIFF_DIR,
                                "run tools/refresh-references.sh if the art changed on purpose");
    for (const auto& entry : fs::directory_iterator(references))
        if (entry.path().extension() == ".png" && !stages.count(entry.path().filename()))
            ADD_FAILURE() << "the reference " << entry.path().filename()
                          << " belongs to no stage the autoplay shows any more";
}

}  // namespace
