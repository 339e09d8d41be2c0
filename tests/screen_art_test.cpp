// What the backgrounds and buttons seen on every screen must look like, read from the built
// pictures: the first-aid sign's cross stays inside its tile, the window panes read as glass
// against the wall, nothing draws an outline down the screen's sides or bottom, titles stay
// inside their ribbons, and the play button stands out from the hill it sits on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/drawn_box.hpp"

namespace {

using test::AlphaMap;
using test::alphaMapOf;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgbAt(const AlphaMap& map, int x, int y) {
    const uint32_t c = map.colourAt(x, y);
    return {int(c >> 24 & 0xff), int(c >> 16 & 0xff), int(c >> 8 & 0xff)};
}

int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Relative luminance of an sRGB colour, as contrast ratios are reckoned.
double luminance(Rgb c) {
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const char* const kRooms[] = {"L1_bg.png", "L2_bg.png", "level_3_bg.png", "L4_bg.png", "L5_bg.png"};
const char* const kFullScreen[] = {"MainScreen_bg.png", "LevelScreen_bg.png", "L1_bg.png",
                                   "L2_bg.png",         "level_3_bg.png",     "L4_bg.png",
                                   "L5_bg.png"};

TEST(ScreenArt, TheFirstAidCrossStaysInsideItsTile) {
    // The sign's white tile spans x 250-370, y 60-180 of every room (y down), its frame 8 wide.
    for (const char* room : kRooms) {
        const AlphaMap& map = alphaMapOf(room);
        ASSERT_EQ(map.width, 768) << room;
        int redInside = 0, redOutside = 0;
        for (int y = 40; y < 220; ++y)
            for (int x = 230; x < 390; ++x) {
                const Rgb c = rgbAt(map, x, y);
                if (c.r < 200 || c.g > 140 || c.b > 140) continue;  // the cross's red
                const bool inTile = x >= 254 && x < 366 && y >= 64 && y < 176;
                ++(inTile ? redInside : redOutside);
            }
        EXPECT_GT(redInside, 2000) << room << ": the sign shows no red cross";
        EXPECT_EQ(redOutside, 0) << room << ": the cross runs over its tile's frame";
    }
}

TEST(ScreenArt, TheWindowPanesReadAsGlassAgainstTheWall) {
    // A clear spot of the top-left pane against a plain stretch of wall between two stripes.
    for (const char* room : kRooms) {
        const AlphaMap& map = alphaMapOf(room);
        const Rgb pane = rgbAt(map, 470, 120), wall = rgbAt(map, 90, 40);
        EXPECT_GT(distance(pane, wall), 120)
            << room << ": the panes are the wall's colour and read as an empty frame";
    }
}

// The longest run, along one side of a picture, of edge pixels that differ from each of the
// pixels one, two and three steps in: a line drawn down that side (a stripe that merely ends at
// the edge matches one of them).
int longestEdgeLine(const AlphaMap& map, bool vertical, bool farSide, int step) {
    const int length = vertical ? map.height : map.width;
    const int edge = farSide ? (vertical ? map.width : map.height) - 1 : 0;
    const auto at = [&](int along, int depth) {
        const int across = farSide ? edge - depth : edge + depth;
        return vertical ? rgbAt(map, across, along) : rgbAt(map, along, across);
    };
    int best = 0, run = 0;
    for (int i = 0; i < length; ++i) {
        bool line = true;
        for (int k = 1; k <= 3; ++k) line = line && distance(at(i, 0), at(i, k * step)) > 60;
        run = line ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

TEST(ScreenArt, NoBackgroundDrawsAnOutlineDownTheScreensEdges) {
    // Hills, floors and skirting boards run past the picture, so only their top edge shows.
    for (const char* picture : kFullScreen)
        for (const std::string prefix : {"", "2x/"}) {
            const AlphaMap& map = alphaMapOf(prefix + picture);
            const int zoom = map.width / 768, step = 6 * zoom;
            const struct {
                const char* side;
                bool vertical, farSide;
            } sides[] = {{"left", true, false},
                         {"right", true, true},
                         {"top", false, false},
                         {"bottom", false, true}};
            for (const auto& s : sides)
                EXPECT_LT(longestEdgeLine(map, s.vertical, s.farSide, step), 30 * zoom)
                    << prefix << picture << " draws a line down its " << s.side << " side";
        }
}

TEST(ScreenArt, RibbonTitlesStayInsideTheirRibbon) {
    // The white letters keep to the ribbon's middle band (x 9 % to 91 % of the canvas, less the
    // outline), clear of the folded ends.
    for (const char* banner : {"LevelScreen_title.png", "levelcomplete.png"})
        for (const std::string prefix : {"", "2x/"}) {
            const AlphaMap& map = alphaMapOf(prefix + banner);
            const int lo = int(map.width * 0.10), hi = int(map.width * 0.90);
            int letters = 0, outside = 0;
            for (int y = 0; y < map.height; ++y)
                for (int x = 0; x < map.width; ++x) {
                    const Rgb c = rgbAt(map, x, y);
                    if ((map.colourAt(x, y) & 0xff) < 200 || c.r < 240 || c.g < 240 || c.b < 240)
                        continue;
                    ++letters;
                    if (x < lo || x >= hi) ++outside;
                }
            EXPECT_GT(letters, 200) << prefix << banner << " shows no title";
            EXPECT_EQ(outside, 0) << prefix << banner << ": the title runs past its ribbon";
        }
}

TEST(ScreenArt, ThePlayButtonStandsOutFromTheHill) {
    // The button sits at (365, 100) scaled (1, 0.8): x 215-515, y 880-968 of the picture (y
    // down). Its face, beside the label, against the mean of the hill in a band round it.
    const AlphaMap& button = alphaMapOf("MainScreen_play.png");
    const AlphaMap& hill = alphaMapOf("MainScreen_bg.png");
    const double face = luminance(rgbAt(button, 270, 60));
    double sum = 0;
    int count = 0;
    for (int y = 862; y < 986; ++y)
        for (int x = 197; x < 533; ++x) {
            if (x >= 215 && x < 515 && y >= 880 && y < 968) continue;
            sum += luminance(rgbAt(hill, x, y));
            ++count;
        }
    const double ratio = contrast(face, sum / count);
    EXPECT_GE(ratio, 3.0) << "the play button's face is too close to the hill behind it";
}

TEST(ScreenArt, TheCloseUpCardsStayClearOfThePanelsEdge) {
    // Design x of what a picture draws, centred at x at scale 1.
    const auto left = [](const char* picture, float x) {
        const AlphaMap& map = alphaMapOf(picture);
        return x - float(map.width) / 2 + float(map.minX);
    };
    const auto right = [](const char* picture, float x) {
        const AlphaMap& map = alphaMapOf(picture);
        return x - float(map.width) / 2 + float(map.maxX);
    };
    const float panelEdge = right("L1_panel.png", 104.46f);
    const char* const cards[] = {
        "L1_licesBack.png",        "L1_hairFront.png",   "L1_hairFrontCat.png",
        "L1_finding_key_back.png", "L1_popup_bg.png",    "L4_01_popup.png",
        "L4_02_popup_bg.png",      "L4_03_popup_bg.png", "L5_01_eye_popup.png"};
    for (const char* card : cards)
        EXPECT_GT(left(card, 384), panelEdge + 1) << card << " overlaps the tool panel's edge";
    // And the badges, pulsing at 1.1 on the rightmost slot (x 114), stay on the panel.
    for (const char* icon : {"L2_forceps_1.png", "L3_drier.png", "L4_gel_tool.png"}) {
        const AlphaMap& map = alphaMapOf(icon);
        const float half = float(map.maxX - map.minX) / 2 * 1.1f;
        EXPECT_LT(114 + half, panelEdge) << icon << " pulses past the panel's edge";
    }
}

// The thickness of a picture's outline: the runs of dark outline pixels from its first opaque
// pixel inwards, along the rows and the columns through its middle half; a slanting edge or a
// leg met along its length gives a longer run, so the shortest fifth of them tell the weight.
double outlineWidth(const AlphaMap& map) {
    const auto dark = [&](int x, int y) {
        const Rgb c = rgbAt(map, x, y);
        return map.at(x, y) > 128 && std::max({c.r, c.g, c.b}) < 120;
    };
    // Along one line of pixels (`at(i)` the i-th), the dark run at each end of the opaque part.
    const auto runs = [&](int length, auto&& at, std::vector<int>& out) {
        for (int from : {0, length - 1}) {
            const int step = from == 0 ? 1 : -1;
            int i = from;
            while (i >= 0 && i < length && !at(i).first) i += step;  // to the first opaque pixel
            for (int k = 0; k < 2 && i >= 0 && i < length && !at(i).second; ++k) i += step;
            int run = 0;
            while (i >= 0 && i < length && at(i).second) ++run, i += step;
            if (run > 0) out.push_back(run);
        }
    };
    std::vector<int> all;
    const int w = map.maxX - map.minX, h = map.maxY - map.minY;
    for (int y = map.minY + h / 4; y < map.maxY - h / 4; ++y) {
        const auto along = [&](int x) { return std::pair{map.at(x, y) > 128, dark(x, y)}; };
        runs(map.width, along, all);
    }
    for (int x = map.minX + w / 4; x < map.maxX - w / 4; ++x) {
        const auto along = [&](int y) { return std::pair{map.at(x, y) > 128, dark(x, y)}; };
        runs(map.height, along, all);
    }
    if (all.empty()) return 0;
    std::sort(all.begin(), all.end());
    return double(all[all.size() / 5]);
}

TEST(ScreenArt, SmallPiecesShareOneOutlineWeight) {
    // Lice, germs, crumbs, metal bits, mud, splinters, sore spots and twigs: one weight, about
    // half the characters' (9 on the pig and the owl).
    const char* const pieces[] = {"L1_lice1.png",
                                  "L1_lice3.png",
                                  "L4_03_throat-germ1-hd.png",
                                  "L4_03_throat-germ4-hd.png",
                                  "L2_food01.png",
                                  "L2_food02.png",
                                  "L4_01_dirt_part_01.png",
                                  "L4_01_dirt_part_03.png",
                                  "L4_03_dirt_part_01.png",
                                  "L4_02_dirt_part_02.png",
                                  "L5_eyes_part_01.png",
                                  "L5_dirty_part_07.png"};
    for (const char* piece : pieces) {
        const double width = outlineWidth(alphaMapOf(piece));
        EXPECT_GE(width, 4) << piece << ": its outline is thinner than the other pieces'";
        EXPECT_LE(width, 6) << piece << ": its outline is heavier than the other pieces'";
    }
    for (const char* character : {"L4_sad_pig.png", "L5_owl.png"})
        EXPECT_GE(outlineWidth(alphaMapOf(character)), 7) << character;
}

TEST(ScreenArt, TheWhiteningBrushShowsWhiteBristles) {
    // On the dark mouth the brush in the hand reads by its white bristles: a block of them on its
    // head, not bristles drowned in their own outline (the handle's shine alone is about 70
    // pixels).
    const AlphaMap& brush = alphaMapOf("L2_toothbrush_1.png");
    int white = 0;
    for (int y = 0; y < brush.height; ++y)
        for (int x = 0; x < brush.width; ++x) {
            const Rgb c = rgbAt(brush, x, y);
            if (brush.at(x, y) > 200 && c.r > 235 && c.g > 235 && c.b > 235) ++white;
        }
    EXPECT_GE(white, 250);
}

}  // namespace
