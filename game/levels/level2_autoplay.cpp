// The autoplay steps of Level 2: a child playing the lion from its first frame to the complete
// popup, through the real touch path.
//
// Every aim is read from the level at the moment the step runs (the sprites' positions on this
// frame size, where each tool's tip sits from the finger), so the same script plays on any
// device. Drags are strokes of many small moves, one per frame; taps are a touch down and up.
#include <string>
#include <vector>

#include "game/autoplay.hpp"
#include "game/levels/autoplay_steps.hpp"
#include "game/levels/level2.hpp"

namespace game {

namespace {

using engine::Vec2;
using L2 = LevelScreen2;
using autoplay::Stroke;
using autoplay::through;

constexpr autoplay::Steps<L2> steps;

// `n` small rubs either side of one spot, one design unit each way.
void rubAround(std::vector<Vec2>& points, const L2& l, Vec2 spot, int n) {
    for (int i = 0; i < n; ++i) {
        const float d = (i % 2) ? 1.0f : -1.0f;
        points.push_back(spot + l.scaling().at({d, d}));
    }
}

// The finger for the tool `code` with its tip on the design point `aim`.
Vec2 fingerAt(const L2& l, int code, Vec2 aim) {
    return l.fingerFor(code, l.scaling().at(aim));
}

// A stroke from a tool's icon through each aim (finger points), with `rubs` small rubs at each.
std::vector<Vec2> fromIconThrough(const L2& l, const engine::Node* icon,
                                  const std::vector<Vec2>& aims, int rubs) {
    std::vector<Vec2> points{icon->position()};
    for (Vec2 aim : aims) {
        const std::vector<Vec2> leg = through({points.back(), aim}, 20);
        points.insert(points.end(), leg.begin() + 1, leg.end());
        rubAround(points, l, aim, rubs);
    }
    return points;
}

template <size_t N>
bool allOne(const int (&done)[N]) {
    for (int d : done)
        if (d != 1) return false;
    return true;
}

void playFaceAndTartar(Autoplay& play) {
    steps.tapOn(play, "the closed face tapped", [](L2& l) { return l.lionClosedFace->position(); });
    steps.waitFor(play, "the mouth to open and the tartar brush to pulse",
                  [](L2& l) { return l.tartarStage; });
    play.wait(0.3, "the brush to pulse a little");
    play.screenshot("level2_open_mouth");
    steps.stroke(
        play, "the tartar brush rubbed over the lower tartar",
        [](L2& l) {
            return fromIconThrough(l, l.tartarBrushIcon,
                                   {fingerAt(l, L2::kTartarBrushCode, L2::kLowerTartarAim)}, 90);
        },
        Stroke{true, false});
    play.screenshot("level2_tartar_brushing");
    steps.stroke(
        play, "the tartar brush rubbed on over the upper tartar",
        [](L2& l) {
            std::vector<Vec2> points{l.touchPoint};
            const Vec2 upper = fingerAt(l, L2::kTartarBrushCode, L2::kUpperTartarAim);
            const std::vector<Vec2> leg = through({l.touchPoint, upper}, 20);
            points.insert(points.end(), leg.begin() + 1, leg.end());
            rubAround(points, l, upper, 90);
            return points;
        },
        Stroke{false, true});
    steps.waitFor(play, "every tartar spot gone and the food remover pulsing",
                  [](L2& l) { return allOne(l.tartarCleaned) && l.foodStage; });
    play.wait(1.1, "the sparkles to burst");
    play.screenshot("level2_tartar_gone");
}

void playFood(Autoplay& play) {
    steps.stroke(play, "the food remover swept over the three food bits", [](L2& l) {
        std::vector<Vec2> aims;
        for (int k = 0; k < 3; ++k) aims.push_back(l.fingerFor(L2::kFoodRemoverCode, l.foodBit(k)));
        return fromIconThrough(l, l.foodRemoverIcon, aims, 12);
    });
    steps.waitFor(play, "every food bit gone and the forceps pulsing",
                  [](L2& l) { return allOne(l.foodRemoved) && l.forcepsStage; });
    play.wait(1.0, "the food to drop away");
    play.screenshot("level2_food_gone");
}

void playTeeth(Autoplay& play) {
    steps.stroke(play, "the forceps onto the two bad teeth", [](L2& l) {
        return fromIconThrough(l, l.forcepsIcon,
                               {l.fingerFor(L2::kForcepsCode, l.badTooth(0)),
                                l.fingerFor(L2::kForcepsCode, l.badTooth(1))},
                               6);
    });
    steps.waitFor(play, "both bad teeth out and the plate of new teeth shown",
                  [](L2& l) { return allOne(l.badToothPulled) && l.plateStage; });
    play.wait(1.0, "the bad teeth to drop away");
    play.screenshot("level2_bad_teeth_out");
    steps.tapOn(play, "the new upper tooth tapped",
                [](L2& l) { return l.spareUpTooth->position(); });
    play.wait(0.3, "the tooth to fly");
    steps.tapOn(play, "the new lower tooth tapped",
                [](L2& l) { return l.spareDownTooth->position(); });
    steps.waitFor(play, "both new teeth in and the filling tool pulsing",
                  [](L2& l) { return l.fillingStage1; });
    play.wait(1.0, "the plate to slide away");
    play.screenshot("level2_new_teeth_in");
}

void playFilling(Autoplay& play, int n) {
    const std::string name = "cavity " + std::to_string(n);
    steps.stroke(play, "the filling tool onto " + name, [n](L2& l) {
        return fromIconThrough(l, l.fillingToolIcon, {l.fingerFor(L2::kFillingCode1, l.cavity(n))},
                               2);
    });
    steps.waitFor(play, "the filling close-up of " + name + " to show",
                  [n](L2& l) { return l.fillingFront(n)->isVisible(); });
    play.wait(0.6, "the bubbles to rise");
    play.screenshot("level2_filling" + std::to_string(n));
    steps.waitFor(play, "the close-up of " + name + " to drop and the tooth to be repaired",
                  [n](L2& l) { return !l.cavity(n)->isVisible(); });
}

void playWhitening(Autoplay& play) {
    steps.stroke(
        play, "the whitening brush rubbed over the eight stains",
        [](L2& l) {
            return fromIconThrough(l, l.whiteningBrushIcon,
                                   {fingerAt(l, L2::kWhiteningBrushCode, L2::kLowerLeftStainsAim),
                                    fingerAt(l, L2::kWhiteningBrushCode, L2::kLowerRightStainsAim),
                                    fingerAt(l, L2::kWhiteningBrushCode, L2::kUpperStainAim)},
                                   90);
        },
        Stroke{true, false});
    play.screenshot("level2_whitening");
    steps.stroke(
        play, "the whitening brush lifted", [](L2& l) { return std::vector<Vec2>{l.touchPoint}; },
        Stroke{false, true});
    steps.waitFor(play, "every stain gone", [](L2& l) { return allOne(l.stainCleaned); });
    play.wait(0.5, "the sparkles to burst");
    play.screenshot("level2_whitened");
}

}  // namespace

void appendLevel2Script(Autoplay& play) {
    steps.waitForFirstFrame(play);
    play.screenshot("level2_start");
    playFaceAndTartar(play);
    playFood(play);
    playTeeth(play);
    playFilling(play, 1);
    steps.waitFor(play, "the filling tool to pulse for cavity 2",
                  [](L2& l) { return l.fillingStage2; });
    playFilling(play, 2);
    steps.waitFor(play, "the whitening brush to pulse", [](L2& l) { return l.whiteningStage; });
    playWhitening(play);
    steps.waitForComplete(play);
    // The whole run takes the popup's screenshot ("level2_complete") once it is up.
}

}  // namespace game
