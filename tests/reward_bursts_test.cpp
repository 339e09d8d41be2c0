// The star bursts that reward each finished stage, seen in the screenshots of a whole game played
// by the autoplay on a 768 x 1024 frame: every burst, a quarter of a second into its life, is drawn
// once with its stars and once without, and the stars must stand out from whatever lies under
// them (fur, floor, wall, a close-up card) in bright, saturated colours. And a burst is over
// before a brisk child can have the next close-up open under it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/director.hpp"
#include "engine/particles.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"

namespace {

constexpr int kAgeFrames = 15;  // a quarter of a second: the stars are spread, half-way through

bool isReward(const engine::Emitter& e) {
    return e.fileName() == "Clean Stars.plist" || e.fileName() == "White Stars.plist";
}

void collect(const engine::Node& node, std::vector<engine::Emitter*>& emitters) {
    for (const auto& child : node.children()) {
        if (auto* e = dynamic_cast<engine::Emitter*>(child.get()); e && isReward(*e))
            emitters.push_back(e);
        collect(*child, emitters);
    }
}

struct Copy {
    std::vector<uint32_t> pixels;  // ARGB
    int w = 0, h = 0;
};

Copy copyOf(SDL_Surface* s) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    Copy c{std::vector<uint32_t>(size_t(argb->w * argb->h)), argb->w, argb->h};
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        std::copy(row, row + argb->w, c.pixels.begin() + y * argb->w);
    }
    SDL_FreeSurface(argb);
    return c;
}

int ch(uint32_t argb, int shift) {
    return int(argb >> shift & 0xff);
}

// How the stars of one burst show against what is under them.
struct BurstLook {
    std::string where;
    long starPixels = 0;       // pixels the stars change
    double meanChange = 0;     // mean |R|+|G|+|B| change there (0..765)
    double vividShare = 0;     // share of them in a bright, saturated colour
    double standOutShare = 0;  // share that differ clearly from the ground under them
};

BurstLook look(const Copy& with, const Copy& without, std::string where) {
    BurstLook b{std::move(where)};
    long vivid = 0, standOut = 0;
    double change = 0;
    for (size_t i = 0; i < with.pixels.size(); ++i) {
        const uint32_t a = with.pixels[i], g = without.pixels[i];
        int d = 0, worst = 0;
        for (int shift : {16, 8, 0}) {
            const int c = std::abs(ch(a, shift) - ch(g, shift));
            d += c;
            worst = std::max(worst, c);
        }
        if (worst <= 24) continue;
        ++b.starPixels;
        change += d;
        if (d >= 150) ++standOut;
        const int hi = std::max({ch(a, 16), ch(a, 8), ch(a, 0)});
        const int lo = std::min({ch(a, 16), ch(a, 8), ch(a, 0)});
        if (hi >= 200 && hi - lo >= 130) ++vivid;
    }
    if (b.starPixels > 0) {
        b.meanChange = change / double(b.starPixels);
        b.vividShare = double(vivid) / double(b.starPixels);
        b.standOutShare = double(standOut) / double(b.starPixels);
    }
    return b;
}

std::vector<BurstLook> watchTheWholeGame() {
    test::Harness h({768, 1024}, /*makeView=*/false);
    std::vector<BurstLook> bursts;
    if (!test::launchGame()) return bursts;
    engine::sdl::OffscreenCanvas canvas({768, 1024});
    EXPECT_TRUE(canvas.ok());
    game::Autoplay play;
    game::appendFullScript(play, {1, 2, 3, 4, 5});
    const engine::Scene* scene = nullptr;
    std::map<const engine::Emitter*, int> age;
    for (int frame = 0; frame < 60 * 60 * 20 && !play.finished(); ++frame) {
        if (!play.update(test::kFrame)) break;
        engine::director().step(test::kFrame);
        const engine::Scene* running = engine::director().runningScene();
        if (!running) continue;
        if (running != scene) {
            scene = running;
            age.clear();
        }
        std::vector<engine::Emitter*> emitters;
        collect(*running, emitters);
        const engine::Node* top =
            running->children().empty() ? nullptr : running->children().front().get();
        const std::string screen = top ? typeid(*top).name() : "";
        for (engine::Emitter* e : emitters) {
            if (e->liveCount() == 0 && age[e] == 0) continue;
            if (++age[e] != kAgeFrames) continue;
            const auto p = e->position();
            std::ostringstream where;
            where << e->fileName() << " at (" << p.x << ", " << p.y << ") in " << screen;
            canvas.drawFrame();
            const Copy with = copyOf(canvas.surface());
            // The ground: every burst hidden (a stage may throw several at one spot).
            for (engine::Emitter* other : emitters) other->setVisible(false);
            canvas.drawFrame();
            const Copy without = copyOf(canvas.surface());
            for (engine::Emitter* other : emitters) other->setVisible(true);
            bursts.push_back(look(with, without, where.str()));
        }
    }
    EXPECT_TRUE(play.finished()) << play.waitingFor();
    return bursts;
}

TEST(RewardBursts, EveryBurstIsBrightSaturatedAndStandsOutFromWhatIsUnderIt) {
    const auto bursts = watchTheWholeGame();
    EXPECT_GE(bursts.size(), 20u) << "the autoplay shows every level's bursts";
    for (const BurstLook& b : bursts) {
        EXPECT_GT(b.starPixels, 400) << b.where << ": the stars are hardly seen";
        EXPECT_GE(b.vividShare, 0.3) << b.where << ": the stars are pale or grey";
        EXPECT_GE(b.standOutShare, 0.45) << b.where << ": the stars melt into the ground";
        EXPECT_GE(b.meanChange, 140) << b.where << ": the stars are see-through";
    }
}

TEST(RewardBursts, EachBurstIsOverBeforeABriskChildCanOpenTheNextCloseUp) {
    // The close-ups lie under the bursts (z 100-105 against 250). The quickest way from a stage's
    // stars to the next close-up (tap the lit close button, drag the next tool onto the pig) takes
    // a brisk child about 0.6 s; the stars must be gone by then, yet show for a good while.
    test::Harness h;
    for (const char* file : {"Clean Stars.plist", "White Stars.plist"}) {
        auto burst = engine::Emitter::create(file);
        int frames = 0;
        do {
            burst->update(test::kFrame);
            ++frames;
        } while ((burst->isEmitting() || burst->liveCount() > 0) && frames < 600);
        EXPECT_LE(frames, 36) << file << " is still in the air after 0.6 s";
        EXPECT_GE(frames, 18) << file << " is gone before the child sees it";
    }
}

}  // namespace
