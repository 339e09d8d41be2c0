// The autoplay's screenshot of every stage, on a 768 x 1024 frame, held against the pictures kept
// in tests/references. The references are stored at half size (each pixel the mean of a 2 x 2
// block), and a stage matches while at most kMaxDifferingShare of its pixels differ by more than
// kChannelTolerance in some channel. A stage that does not match writes its difference picture
// (differing pixels red over a dimmed copy of the new shot) and the new shot into
// <build>/tests/reference-diffs. When the art changes on purpose:
//
//   tools/refresh-references.sh
//
// which runs this test with TINYVET_REFRESH_REFERENCES=1: it writes every stage's picture anew
// and removes references no stage shows any more.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kChannelTolerance = 16;
constexpr double kMaxDifferingShare = 0.002;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, SurfaceFree>;

Uint32* row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}
int channel(Uint32 argb, int shift) {
    return int((argb >> shift) & 0xff);
}

// The picture at half size, each pixel the mean of its 2 x 2 block (ARGB8888, opaque).
Picture halfSize(SDL_Surface* full) {
    const int w = full->w / 2, h = full->h / 2;
    Picture half(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        const Uint32* a = row(full, 2 * y);
        const Uint32* b = row(full, 2 * y + 1);
        Uint32* out = row(half.get(), y);
        for (int x = 0; x < w; ++x) {
            Uint32 pixel = 0xff000000u;
            for (int shift : {16, 8, 0}) {
                const int sum = channel(a[2 * x], shift) + channel(a[2 * x + 1], shift) +
                                channel(b[2 * x], shift) + channel(b[2 * x + 1], shift);
                pixel |= Uint32((sum + 2) / 4) << shift;
            }
            out[x] = pixel;
        }
    }
    return half;
}

Picture load(const fs::path& path) {
    Picture raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    return Picture(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// How many pixels differ beyond the tolerance; fills `diff` with the difference picture.
long differingPixels(SDL_Surface* shot, SDL_Surface* reference, Picture& diff) {
    diff.reset(SDL_CreateRGBSurfaceWithFormat(0, shot->w, shot->h, 32, SDL_PIXELFORMAT_ARGB8888));
    long differing = 0;
    for (int y = 0; y < shot->h; ++y) {
        const Uint32* s = row(shot, y);
        const Uint32* r = row(reference, y);
        Uint32* d = row(diff.get(), y);
        for (int x = 0; x < shot->w; ++x) {
            int worst = 0;
            for (int shift : {16, 8, 0})
                worst = std::max(worst, std::abs(channel(s[x], shift) - channel(r[x], shift)));
            if (worst > kChannelTolerance) {
                ++differing;
                d[x] = 0xffff0000u;
            } else {
                const Uint32 grey =
                    Uint32((channel(s[x], 16) + channel(s[x], 8) + channel(s[x], 0)) / 9);
                d[x] = 0xff000000u | grey << 16 | grey << 8 | grey;
            }
        }
    }
    return differing;
}

// Plays the whole game by the autoplay on a 768 x 1024 frame; each stage's picture at half size.
// A name asked for twice keeps its last picture, as a screenshots folder does.
std::map<std::string, Picture> autoplayShots() {
    test::Harness h({768, 1024}, /*makeView=*/false);
    std::map<std::string, Picture> shots;
    if (!test::launchGame()) return shots;
    engine::sdl::OffscreenCanvas canvas({768, 1024});
    EXPECT_TRUE(canvas.ok());
    game::Autoplay::setScreenshotHook([&](const std::string& name) {
        canvas.drawFrame();
        shots[name] = halfSize(canvas.surface());
    });
    game::Autoplay play;
    game::appendFullScript(play, {1, 2, 3, 4, 5});
    for (int frame = 0; frame < 60 * 60 * 20 && !play.finished(); ++frame) {
        if (!play.update(test::kFrame)) break;
        engine::director().step(test::kFrame);
    }
    game::Autoplay::setScreenshotHook(nullptr);
    EXPECT_TRUE(play.finished()) << play.waitingFor();
    return shots;
}

bool refreshing() {
    const char* v = std::getenv("TINYVET_REFRESH_REFERENCES");
    return v && *v && std::string(v) != "0";
}

Picture filled(int w, int h, Uint32 argb) {
    Picture p(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(p.get(), nullptr, argb);
    return p;
}

TEST(ReferenceScreenshots, SmallShadeChangesPassAndRealChangesAreCountedAndMarked) {
    Picture reference = filled(100, 100, 0xff808080u);
    Picture shot = filled(100, 100, 0xff808080u + 0x00101010u);  // 16 lighter everywhere
    Picture diff;
    EXPECT_EQ(differingPixels(shot.get(), reference.get(), diff), 0);
    SDL_Rect moved{10, 10, 20, 5};  // 100 pixels of a sprite somewhere else
    SDL_FillRect(shot.get(), &moved, 0xffff00ffu);
    EXPECT_EQ(differingPixels(shot.get(), reference.get(), diff), 100);
    EXPECT_EQ(row(diff.get(), 12)[15], 0xffff0000u);
    EXPECT_NE(row(diff.get(), 50)[50], 0xffff0000u);
    // Half size: each pixel the rounded mean of its block.
    Picture full = filled(4, 2, 0xff000000u);
    row(full.get(), 0)[0] = 0xffffffffu;
    row(full.get(), 1)[1] = 0xff040404u;
    Picture half = halfSize(full.get());
    EXPECT_EQ(half->w, 2);
    EXPECT_EQ(row(half.get(), 0)[0], 0xff414141u);  // (255 + 4 + 2) / 4
    EXPECT_EQ(row(half.get(), 0)[1], 0xff000000u);
}

TEST(ReferenceScreenshots, EveryAutoplayStageOn768x1024MatchesItsReference) {
    const fs::path references = TINYVET_REFERENCE_DIR;
    const fs::path diffs = TINYVET_REFERENCE_DIFF_DIR;
    const auto shots = autoplayShots();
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

    for (const auto& [name, shot] : shots) {
        const fs::path file = references / (name + ".png");
        Picture reference = load(file);
        if (!reference) {
            ADD_FAILURE() << "stage " << name << " has no reference picture (" << file
                          << "); run tools/refresh-references.sh if it is new";
            continue;
        }
        if (reference->w != shot->w || reference->h != shot->h) {
            ADD_FAILURE() << "stage " << name << ": the reference is " << reference->w << "x"
                          << reference->h << ", the shot " << shot->w << "x" << shot->h;
            continue;
        }
        Picture diff;
        const long differing = differingPixels(shot.get(), reference.get(), diff);
        const long total = long(shot->w) * shot->h;
        if (double(differing) <= kMaxDifferingShare * double(total)) continue;
        fs::create_directories(diffs);
        const fs::path diffFile = diffs / (name + ".diff.png");
        engine::sdl::saveSurfacePng(diff.get(), diffFile);
        engine::sdl::saveSurfacePng(shot.get(), diffs / (name + ".new.png"));
        ADD_FAILURE() << "stage " << name << " differs from its reference in " << differing
                      << " of " << total << " pixels; the difference picture is " << diffFile
                      << " (run tools/refresh-references.sh if the art changed on purpose)";
    }
    for (const auto& entry : fs::directory_iterator(references))
        if (entry.path().extension() == ".png" && !stages.count(entry.path().filename()))
            ADD_FAILURE() << "the reference " << entry.path().filename()
                          << " belongs to no stage the autoplay shows any more";
}

}  // namespace
