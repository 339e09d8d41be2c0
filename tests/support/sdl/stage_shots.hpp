// Stage shots: the autoplay's picture of every stage, drawn by an SDL renderer and held against
// the pictures kept in tests/references.
//
// A shot is kept at half size (each pixel the rounded mean of a 2 x 2 block), as the references
// are. playStages() plays the whole game by the autoplay on a 768 x 1024 frame and asks its
// canvas for the frame at every screenshot the autoplay takes; compareWithReferences() holds each
// stage against its reference and, for a stage that does not match, writes its difference
// picture (differing pixels red over a dimmed copy of the new shot) and the new shot into a
// folder of diffs.
//
//   const auto shots = test::playStages([] { return softwareCanvas(); });
//   test::compareWithReferences(shots, {16, 0.002}, TINYVET_REFERENCE_DIR, diffs, "why");
//
// Shots own their surfaces; a canvas is made after the game has launched (it needs the view) and
// destroyed before the game is torn down.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace test {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Shot = std::unique_ptr<SDL_Surface, SurfaceFree>;

Uint32* row(SDL_Surface* s, int y);
int channel(Uint32 argb, int shift);

// A surface of one colour (ARGB8888).
Shot filled(int w, int h, Uint32 argb);
// The picture at half size, each pixel the mean of its 2 x 2 block (ARGB8888, opaque).
Shot halfSize(SDL_Surface* full);
// A PNG as ARGB8888, or null.
Shot loadShot(const std::filesystem::path& path);

// How many pixels differ by more than `channelTolerance` in some channel from every pixel of the
// reference within `reach` pixels of their place; fills `diff` with the difference picture.
long differingPixels(SDL_Surface* shot, SDL_Surface* reference, int channelTolerance, Shot& diff,
                     int reach = 0);

// Draws the frame the director has on screen and gives it at full size (owned by the canvas), or
// null when it could not be read.
using DrawFrame = std::function<SDL_Surface*()>;

// Plays the whole game by the autoplay on a 768 x 1024 frame; each stage's picture at half size.
// `makeCanvas` is called once the game has launched. A name asked for twice keeps its last
// picture, as a screenshots folder does.
std::map<std::string, Shot> playStages(const std::function<DrawFrame()>& makeCanvas);

struct Tolerance {
    int channel = 16;           // a pixel differs when some channel moves by more than this
    double differingShare = 0;  // a stage matches while at most this share of its pixels differ
    int reach = 0;              // how far (pixels) the reference is searched for a pixel's like
};

// Holds every shot against "<references>/<stage>.png" (a test failure for each that does not
// match, or has no reference; `hint` ends the message of one that differs). Returns the names of
// the stages that matched.
std::set<std::string> compareWithReferences(const std::map<std::string, Shot>& shots,
                                            Tolerance tolerance,
                                            const std::filesystem::path& references,
                                            const std::filesystem::path& diffs,
                                            const std::string& hint);

}  // namespace test
