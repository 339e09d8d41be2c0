/*
 * Plays the game through a scripted run, keeps a reduced picture of the screen under each
 * screenshot's name, and then judges those pictures pixel by pixel against PNG files. Both halves
 * work on 32-bit ARGB surfaces, which is what lets the small pixel helpers read a row as an array
 * of Uint32. Pictures reach the map through a hook that holds references to local variables, so it
 * is set and cleared within the canvas's lifetime. Comparison reports trouble as non-fatal test
 * failures and goes on to the next stage.
 */
#include "support/sdl/stage_shots.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/director.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "game/autoplay.hpp"
#include "support/harness.hpp"
#include "support/launch.hpp"

namespace test {

namespace fs = std::filesystem;

// The pitch is in bytes and may exceed four times the width, so the offset is taken on a byte
// pointer before the cast.
Uint32* row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

int channel(Uint32 argb, int shift) {
    return int((argb >> shift) & 0xff);
}

Shot filled(int w, int h, Uint32 argb) {
    Shot p(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(p.get(), nullptr, argb);
    return p;
}

// An odd last column or row is dropped: a width of 769 gives 384. The source must already have
// 32-bit ARGB pixels, as no conversion happens here.
Shot halfSize(SDL_Surface* full) {
    const int w = full->w / 2, h = full->h / 2;
    Shot half(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y) {
        const Uint32* a = row(full, 2 * y);
        const Uint32* b = row(full, 2 * y + 1);
        Uint32* out = row(half.get(), y);
        for (int x = 0; x < w; ++x) {
            Uint32 pixel = 0xff000000u;
            for (int shift : {16, 8, 0}) {
                const int sum = channel(a[2 * x], shift) + channel(a[2 * x + 1], shift) +
                                channel(b[2 * x], shift) + channel(b[2 * x + 1], shift);
                // Adding 2 rounds to nearest: a sum of 10 gives 3. The largest sum, 1020, gives
                // 255, so a channel never spills into its neighbour.
                pixel |= Uint32((sum + 2) / 4) << shift;
            }
            out[x] = pixel;
        }
    }
    return half;
}

Shot loadShot(const fs::path& path) {
    Shot raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    // PNGs load in various layouts; converting them makes the Uint32 reads valid.
    return Shot(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Both surfaces must have the same size, since the shot's width and height also bound the reads
// from the reference.
long differingPixels(SDL_Surface* shot, SDL_Surface* reference, int channelTolerance, Shot& diff,
                     int reach) {
    diff.reset(SDL_CreateRGBSurfaceWithFormat(0, shot->w, shot->h, 32, SDL_PIXELFORMAT_ARGB8888));
    long differing = 0;
    for (int y = 0; y < shot->h; ++y) {
        const Uint32* s = row(shot, y);
        Uint32* d = row(diff.get(), y);
        for (int x = 0; x < shot->w; ++x) {
            // How far the pixel lies outside the range of the reference's pixels within `reach`
            // of its place, in its worst channel: an edge drawn a little aside or softer stays
            // between the colours either side of it.
            int worst = 0;
            for (int shift : {16, 8, 0}) {
                int lo = 255, hi = 0;
                for (int ry = std::max(0, y - reach); ry <= std::min(shot->h - 1, y + reach);
                     ++ry) {
                    const Uint32* r = row(reference, ry);
                    for (int rx = std::max(0, x - reach); rx <= std::min(shot->w - 1, x + reach);
                         ++rx) {
                        lo = std::min(lo, channel(r[rx], shift));
                        hi = std::max(hi, channel(r[rx], shift));
                    }
                }
                const int v = channel(s[x], shift);
                // Inside the range both differences are zero or less, so worst stays put. With lo
                // 100, hi 120 and v 130 the distance is 10, which a tolerance of 16 accepts.
                worst = std::max({worst, lo - v, v - hi});
            }
            if (worst > channelTolerance) {
                ++differing;
                d[x] = 0xffff0000u;
            } else {
                // Dividing the three channels' sum by 9 gives a third of their mean, so white
                // becomes 85 and the red marks stand out.
                const Uint32 grey =
                    Uint32((channel(s[x], 16) + channel(s[x], 8) + channel(s[x], 0)) / 9);
                d[x] = 0xff000000u | grey << 16 | grey << 8 | grey;
            }
        }
    }
    return differing;
}

std::map<std::string, Shot> playStages(const std::function<DrawFrame()>& makeCanvas) {
    Harness h({768, 1024}, /*makeView=*/false);
    std::map<std::string, Shot> shots;
    if (!launchGame()) return shots;
    {
        const DrawFrame draw = makeCanvas();
        if (!draw) return shots;
        game::Autoplay::setScreenshotHook([&](const std::string& name) {
            // The canvas owns the frame, so a reduced copy is stored; a null frame adds no entry.
            if (SDL_Surface* frame = draw()) shots[name] = halfSize(frame);
        });
        game::Autoplay play;
        game::appendFullScript(play, {1, 2, 3, 4, 5});
        // The cap of 72000 frames ends a script that never finishes.
        for (int frame = 0; frame < 60 * 60 * 20 && !play.finished(); ++frame) {
            if (!play.update(kFrame)) break;
            engine::director().step(kFrame);
        }
        // The hook refers to draw and shots, so it must go before they do.
        game::Autoplay::setScreenshotHook(nullptr);
        // A stalled run fails the test here, yet the shots taken so far are still returned.
        EXPECT_TRUE(play.finished()) << play.waitingFor();
    }
    return shots;
}

std::set<std::string> compareWithReferences(const std::map<std::string, Shot>& shots,
                                            Tolerance tolerance, const fs::path& references,
                                            const fs::path& diffs, const std::string& hint) {
    std::set<std::string> matched;
    for (const auto& [name, shot] : shots) {
        const fs::path file = references / (name + ".png");
        Shot reference = loadShot(file);
        if (!reference) {
            ADD_FAILURE() << "stage " << name << " has no reference picture (" << file
                          << "); run tools/refresh-references.sh if it is new";
            continue;
        }
        // This check upholds the equal sizes that differingPixels() relies on.
        if (reference->w != shot->w || reference->h != shot->h) {
            ADD_FAILURE() << "stage " << name << ": the reference is " << reference->w << "x"
                          << reference->h << ", the shot " << shot->w << "x" << shot->h;
            continue;
        }
        Shot diff;
        const long differing =
            differingPixels(shot.get(), reference.get(), tolerance.channel, diff, tolerance.reach);
        const long total = long(shot->w) * shot->h;
        // The limit is inclusive: for 384 x 512 pixels and a share of 0.002 it is about 393.2, so
        // 393 differing pixels match and 394 do not.
        if (double(differing) <= tolerance.differingShare * double(total)) {
            matched.insert(name);
            continue;
        }
        fs::create_directories(diffs);
        const fs::path diffFile = diffs / (name + ".diff.png");
        engine::sdl::saveSurfacePng(diff.get(), diffFile);
        engine::sdl::saveSurfacePng(shot.get(), diffs / (name + ".new.png"));
        ADD_FAILURE() << "stage " << name << " differs from its reference in " << differing
                      << " of " << total << " pixels; the difference picture is " << diffFile
                      << " (" << hint << ")";
    }
    return matched;
}

}  // namespace test
