// A child aims with the tip it sees: every tool that is tested through a probe (a small invisible
// box at a fixed offset from the finger) draws its working point onto that probe, and the drier
// its nozzle onto the point its air blows from. While the tool
// is dragged, the opaque pixels at the far end of its hand picture, towards the probe, lie within
// 4 design units of the probe's centre, on a frame of the design's shape and on a narrower one,
// for the picture shown in the hand and for the other frame of its pinch or cut.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "level1_fixture.hpp"
#include "level2_fixture.hpp"
#include "level3_fixture.hpp"
#include "level4_fixture.hpp"
#include "level5_fixture.hpp"
#include "support/drawn_box.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;

constexpr float kTipDepth = 6.0f;    // how far back from its very end a tip's pixels count
constexpr float kHeadDepth = 40.0f;  // a brush's working part is its whole head
constexpr float kReach = 4.0f;       // the most a drawn tip may lie from the probe's centre

// One pointed end, or two (open jaws, tweezers' prongs) whose midpoint is the working point.
enum class Ends { One, Two };

struct Tip {
    std::string picture;
    float fromProbe = 1e9f;  // design units
};

// Where `picture`, drawn in `hand`'s box, has its working point, in design units: the opaque
// pixels within `depth` of its far end in the direction from the hand's centre to the probe.
Tip tipOf(const std::string& picture, const Sprite* hand, const engine::Node* probe, Ends ends,
          float depth, float scaleX, float scaleY) {
    const test::AlphaMap& map = test::alphaMapOf(picture);
    const engine::Rect box = hand->boundingBox();
    const engine::Rect aim = probe->boundingBox();
    const Vec2 centre{box.midX() / scaleX, box.midY() / scaleY};
    const Vec2 target{aim.midX() / scaleX, aim.midY() / scaleY};
    const float len = std::hypot(target.x - centre.x, target.y - centre.y);
    const Vec2 dir{(target.x - centre.x) / len, (target.y - centre.y) / len};
    struct Px {
        Vec2 p;
        float along;
        int side;
    };
    std::vector<Px> px;
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            if (map.at(x, y) <= test::kOpaqueAlpha) continue;
            const Vec2 p{
                (box.minX() + (float(x) + 0.5f) * box.size.width / float(map.width)) / scaleX,
                (box.maxY() - (float(y) + 0.5f) * box.size.height / float(map.height)) / scaleY};
            const float rx = p.x - centre.x, ry = p.y - centre.y;
            const float cross = dir.x * ry - dir.y * rx;
            px.push_back({p, rx * dir.x + ry * dir.y, ends == Ends::One ? 0 : (cross > 0 ? 1 : 0)});
        }
    Vec2 sum{0, 0};
    int counted = 0;
    for (int side = 0; side <= (ends == Ends::One ? 0 : 1); ++side) {
        float far = -1e9f;
        for (const Px& q : px)
            if (q.side == side) far = std::max(far, q.along);
        Vec2 s{0, 0};
        int n = 0;
        for (const Px& q : px)
            if (q.side == side && q.along >= far - depth) {
                s.x += q.p.x;
                s.y += q.p.y;
                ++n;
            }
        if (n == 0) return {picture};
        sum.x += s.x / float(n);
        sum.y += s.y / float(n);
        ++counted;
    }
    const Vec2 tip{sum.x / float(counted), sum.y / float(counted)};
    return {picture, std::hypot(tip.x - target.x, tip.y - target.y)};
}

// A tool in the hand: the picture it shows and the other frame of its pinch (empty if none).
struct Held {
    const Sprite* hand;
    const engine::Node* probe;  // a probe sprite, or the emitter a drier blows from
    std::string otherFrame;
    Ends restEnds, otherEnds;
    float depth;
    float scaleX, scaleY;
};

std::vector<Tip> tipsOf(const Held& t) {
    std::vector<Tip> tips{
        tipOf(t.hand->pictureName(), t.hand, t.probe, t.restEnds, t.depth, t.scaleX, t.scaleY)};
    if (!t.otherFrame.empty())
        tips.push_back(
            tipOf(t.otherFrame, t.hand, t.probe, t.otherEnds, t.depth, t.scaleX, t.scaleY));
    return tips;
}

// Picks the tool up and drags it to a spot where its tip touches nothing, then measures.
template <class Driver>
std::vector<Tip> dragAndMeasure(Driver& t, Sprite* icon, const Held& held) {
    t.h.touchBegan(icon->position());
    t.h.step();
    t.h.touchMoved(t.at({600, 860}));
    t.h.touchMoved(t.at({650, 880}));
    EXPECT_TRUE(held.hand->isVisible()) << "the tool is in the hand";
    return tipsOf(held);
}

struct ToolCase {
    const char* name;
    std::function<std::vector<Tip>(engine::Size)> measure;
};

// One probed tool: the stage its level is played to, its icon, hand and probe, and the other
// frame of its pinch or cut with the number of ends each frame has.
template <class Driver, class Aim, class L = std::remove_pointer_t<decltype(Driver::level)>>
std::function<std::vector<Tip>(engine::Size)> probed(void (Driver::*playTo)(), Sprite* L::*icon,
                                                     Sprite* L::*hand, Aim* L::*probe,
                                                     std::string other = {}, Ends rest = Ends::One,
                                                     Ends otherEnds = Ends::One,
                                                     float depth = kTipDepth) {
    return [=](engine::Size px) {
        Driver t(px);
        if (playTo) (t.*playTo)();
        const L* level = t.level;
        return dragAndMeasure(t, level->*icon,
                              {level->*hand, level->*probe, other, rest, otherEnds, depth,
                               level->scaleX, level->scaleY});
    };
}

using game::LevelScreen1;
using game::LevelScreen2;
using game::LevelScreen3;
using game::LevelScreen4;
using game::LevelScreen5;

const ToolCase kTools[] = {
    {"Level 1 nail clipper",
     probed(&test::Level1::playToNails, &LevelScreen1::nailToolIcon, &LevelScreen1::nailToolHand,
            &LevelScreen1::nailProbe, "nail_tool_02.png")},
    {"Level 2 tartar brush", probed(&test::Level2::openMouth, &LevelScreen2::tartarBrushIcon,
                                    &LevelScreen2::tartarBrushHand, &LevelScreen2::brushProbe, {},
                                    Ends::One, Ends::One, kHeadDepth)},
    {"Level 2 food hook", probed(&test::Level2::playToFood, &LevelScreen2::foodRemoverIcon,
                                 &LevelScreen2::foodRemoverHand, &LevelScreen2::foodProbe)},
    {"Level 2 forceps",
     probed(&test::Level2::playToForceps, &LevelScreen2::forcepsIcon, &LevelScreen2::forcepsHand,
            &LevelScreen2::forcepsProbe, "L2_forcepsclose01-copy.png", Ends::One, Ends::Two)},
    {"Level 3 tweezers",
     probed(&test::Level3::playToShell, &LevelScreen3::tweezersIcon, &LevelScreen3::tweezersHand,
            &LevelScreen3::tweezersProbe, "L3_tweezers_1.png", Ends::Two, Ends::One)},
    {"Level 3 syringe", probed(&test::Level3::playToInjection, &LevelScreen3::injectionIcon,
                               &LevelScreen3::injectionHand, &LevelScreen3::injectionProbe)},
    {"Level 4 dirt remover", probed(&test::Level4::playToRemover, &LevelScreen4::removerIcon,
                                    &LevelScreen4::removerHand, &LevelScreen4::removerProbe)},
    {"Level 4 tweezers",
     probed(&test::Level4::playToTweezers, &LevelScreen4::tweezersIcon, &LevelScreen4::tweezersHand,
            &LevelScreen4::tweezersProbe, "L3_tweezers_1.png", Ends::Two, Ends::One)},
    {"Level 5 dropper",
     probed<test::Level5, Sprite>(nullptr, &LevelScreen5::dropperIcon, &LevelScreen5::dropperHand,
                                  &LevelScreen5::dropperProbe)},
    {"Level 5 laser", probed(&test::Level5::playToLaser, &LevelScreen5::laserIcon,
                             &LevelScreen5::laserHand, &LevelScreen5::laserProbe)},
    {"Level 5 tweezers",
     probed(&test::Level5::playToTweezers, &LevelScreen5::tweezersIcon, &LevelScreen5::tweezersHand,
            &LevelScreen5::tweezersProbe, "L3_tweezers_1.png", Ends::Two, Ends::One)},
    {"Level 3 drier", probed(&test::Level3::playToDrier, &LevelScreen3::drierIcon,
                             &LevelScreen3::drierHand, &LevelScreen3::drierAir)},
    {"Level 4 drier", probed(&test::Level4::playToDrier, &LevelScreen4::drierIcon,
                             &LevelScreen4::drierHand, &LevelScreen4::airEmitter)},
    {"Level 5 drier", probed(&test::Level5::playToDrier, &LevelScreen5::drierIcon,
                             &LevelScreen5::drierHand, &LevelScreen5::airEmitter)},
};

struct Case {
    const ToolCase* tool;
    engine::Size frame;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.tool->name << " on " << c.frame.width << "x" << c.frame.height;
}

class ToolTips : public ::testing::TestWithParam<Case> {};

TEST_P(ToolTips, TheDrawnTipLiesOnTheProbe) {
    for (const Tip& tip : GetParam().tool->measure(GetParam().frame))
        EXPECT_LE(tip.fromProbe, kReach) << tip.picture;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const ToolCase& tool : kTools)
        for (engine::Size frame : {engine::Size{600, 800}, engine::Size{450, 800}})
            cases.push_back({&tool, frame});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProbedTool, ToolTips, ::testing::ValuesIn(allCases()));

}  // namespace
