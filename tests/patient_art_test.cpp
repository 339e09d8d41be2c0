// The snake, the pig and the owl look sick at the start and better after each stage, read from
// the built pictures laid where the levels lay them: the snake's eyes are wide open (it is the mud
// on it that tells how poorly it is, so the washed snake looks well), the gel is a clean light
// cream over the snout, the happy pig's smile is whole above its chin, the owl's tear is gone once
// its clean eyes cover the sore ones, and the new eyes after the laser differ at a glance from the
// eyes before it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "support/drawn_box.hpp"

namespace {

using test::AlphaMap;
using test::alphaMapOf;

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

Rgba at(const AlphaMap& map, int x, int y) {
    const uint32_t c = map.colourAt(x, y);
    return {int(c >> 24 & 0xff), int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff)};
}

// `top` laid over `under` (straight alpha, as the renderer blends).
Rgba over(Rgba top, Rgba under) {
    const double a = top.a / 255.0;
    const auto mix = [a](int t, int u) { return int(std::lround(t * a + u * (1 - a))); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

// The eye whites: the snake's white, where its outline and pupils leave it.
bool isEyeWhite(Rgba c) {
    return c.a > 200 && c.r > 235 && c.g > 235 && c.b > 235;
}

TEST(PatientArt, TheSnakesEyesAreWideOpen) {
    // Above each pupil (the eyes round (222, 136) and (310, 136)) the eye is white, not lidded.
    const AlphaMap& snake = alphaMapOf("L3_sanck.png");
    int white = 0, total = 0;
    for (int cx : {222, 310})
        for (int y = 136 - 18; y < 136 - 6; ++y)
            for (int x = cx - 12; x <= cx + 12; ++x) {
                ++total;
                if (isEyeWhite(at(snake, x, y))) ++white;
            }
    EXPECT_GE(white * 10, total * 6) << "the snake's eyes are half closed";
}

TEST(PatientArt, TheGelIsALightOpaqueCreamOverTheSnout) {
    // The patch's snout centre is at (130, 64) of its canvas; round it the cream hides the snout.
    const AlphaMap& gel = alphaMapOf("L4_gel_part.png");
    int light = 0, total = 0;
    for (int y = 34; y < 94; y += 4)
        for (int x = 90; x < 170; x += 4) {
            const Rgba c = at(gel, x, y);
            ++total;
            if (c.a >= 220 && c.r >= 220 && c.g >= 225 && c.b >= 230) ++light;
        }
    EXPECT_GE(light * 10, total * 8) << "the gel over the snout is a see-through fog";
}

TEST(PatientArt, TheHappyPigsSmileIsWholeAboveItsChin) {
    // Down the middle of the face, below the snout: the smile's red and its tongue, the smile's
    // outline, then the pink of the face before the chin's outline.
    const AlphaMap& pig = alphaMapOf("L4_happy_pig.png");
    const int x = 214;
    int mouthBottom = -1;
    for (int y = 416; y < 500; ++y) {
        const Rgba c = at(pig, x, y);
        if (c.r > 120 && c.g < 90 && c.b < 100) mouthBottom = y;  // the open mouth's red
    }
    ASSERT_GT(mouthBottom, 0) << "no open smile under the snout";
    const auto isSkin = [](Rgba c) { return c.r > 235 && c.g > 140 && c.g < 190 && c.b > 160; };
    int y = mouthBottom + 1;
    while (y < pig.height && at(pig, x, y).r >= 200) ++y;  // the tongue
    while (y < pig.height && at(pig, x, y).r < 200) ++y;   // the smile's own outline
    int skin = 0;
    while (y < pig.height && isSkin(at(pig, x, y))) ++skin, ++y;
    EXPECT_GE(skin, 3) << "the smile runs into the chin line";
}

TEST(PatientArt, TheOwlsTearIsGoneUnderItsCleanAndNewEyes) {
    // The eyes pictures lie at (467.86, 698.69) over the owl at (492, 455): their canvas starts
    // at (115.86, 26.31) of the owl's. The sore eye's tear is the owl's pale blue on the left eye.
    const AlphaMap& owl = alphaMapOf("L5_owl.png");
    const auto tearPixels = [&](const AlphaMap* eyes) {
        int n = 0;
        for (int y = 130; y < 190; ++y)
            for (int x = 210; x < 260; ++x) {
                Rgba c = at(owl, x, y);
                if (eyes) c = over(at(*eyes, x - 116, y - 26), c);
                if (c.b > 220 && c.g > 220 && c.b - c.r >= 25) ++n;  // pale blue
            }
        return n;
    };
    EXPECT_GT(tearPixels(nullptr), 20) << "the sore owl sheds a tear";
    EXPECT_EQ(tearPixels(&alphaMapOf("L5_clean_eyes_01.png")), 0) << "after the drops";
    EXPECT_EQ(tearPixels(&alphaMapOf("L5_new-eyes.png")), 0) << "after the laser";
}

TEST(PatientArt, TheNewEyesDifferAtAGlanceFromTheEyesBeforeTheLaser) {
    // The irises (radius 40 round (80, 82) and (240, 82)): their mean colour moves a long way.
    const AlphaMap& before = alphaMapOf("L5_clean_eyes_01.png");
    const AlphaMap& after = alphaMapOf("L5_new-eyes.png");
    double diff = 0;
    int n = 0;
    for (int cx : {80, 240})
        for (int y = 42; y < 122; ++y)
            for (int x = cx - 40; x < cx + 40; ++x) {
                const double r = std::hypot(x - cx, y - 82);
                if (r < 22 || r > 38) continue;  // the iris ring, round the pupil
                const Rgba a = at(before, x, y), b = at(after, x, y);
                diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                ++n;
            }
    EXPECT_GE(diff / n, 90) << "the new eyes look like the old ones";
}

}  // namespace
