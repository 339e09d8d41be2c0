// The tweezers and the drier of the tool kit: their rows (hand and tip offsets, raised z, the air
// riding at the nozzle), a piece carried on the tweezers' tip that never leaves the screen, the
// pinch flip-book and the air's point meeting a target.
#include <gtest/gtest.h>

#include "engine/director.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "game/levels/tool_kit.hpp"
#include "support/harness.hpp"

namespace {

using engine::Rect;
using engine::Vec2;
namespace kit = game::kit;

// Positions come from float divisions such as 1024 / 768, so they are compared within a thousandth
// of a unit rather than exactly.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

// A scene with one layer and the tweezers and drier sprites, on a frame of the given size.
struct Bench {
    // There is no level here, so the scaling is worked out by hand from the visible size, which is
    // read once the scene runs. The layer pointer stays good after the scene is moved, because the
    // scene owns the layer.
    explicit Bench(engine::Size px = {768, 1024}) : h(px) {
        auto& p = engine::pictures();
        p.setSize("kt_icon.png", {100, 100});
        p.setSize("kt_hand.png", {100, 150});
        p.setSize("kt_dot.png", {40, 40});
        p.setSize("kt_piece.png", {120, 120});
        auto scene = engine::Scene::create();
        layer = scene->addChild(std::make_unique<engine::Layer>());
        h.run(std::move(scene));
        const engine::Size visible = engine::director().visibleSize();
        s = {visible.width / 768.0f, visible.height / 1024.0f, visible};
        icon = kit::addScaled(layer, s, "kt_icon.png", {105, 616}, 52);
        hand = kit::addScaled(layer, s, "kt_hand.png", {105, 616}, 52, true);
        probe = kit::addProbe(layer, s, "kt_dot.png", 0.4f);
        piece = kit::addScaled(layer, s, "kt_piece.png", {500, 150}, 90);
        // This sets both axes to one half whatever the frame, so the 120 x 120 picture is a 60 x
        // 60 piece on every screen.
        piece->setScale(0.5f);
        drierIcon = kit::addScaled(layer, s, "kt_icon.png", {108, 315}, 52);
        drierHand = kit::addScaled(layer, s, "kt_hand.png", {108, 315}, 52, true);
        air = kit::addParkedEmitter(layer, "Air.plist", 10, s.sx);
    }
    // The Tool keeps a pointer to the bench's row, so it must not outlive the bench. The tweezers
    // work with a probe and no emitter, the drier with an emitter and no probe.
    kit::Tool tweezers() const { return {&row, icon, hand, probe, nullptr}; }
    kit::Tool drier() const { return {&drierRow, drierIcon, drierHand, nullptr, air}; }

    test::Harness h;
    engine::Layer* layer = nullptr;
    kit::Scaling s;
    kit::ToolSpec row = kit::tweezersRow({105, 616}, 100, false);
    kit::ToolSpec drierRow = kit::drierRow({108, 315});
    engine::Sprite* icon = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* probe = nullptr;
    engine::Sprite* piece = nullptr;
    engine::Sprite* drierIcon = nullptr;
    engine::Sprite* drierHand = nullptr;
    engine::Emitter* air = nullptr;
};

// The offsets are crossed, x over 1024 and y over 768. On the design frame the tip is -60 * 0.75 =
// -45 across and 50 * 4/3 = 66.67 up, so a finger at (300, 400) puts it at (255, 466.67).
TEST(ToolKitTweezers, TheHandSitsAtTheFingerAndTheTipAboveAndLeftOnEveryFrame) {
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(px.width);
        Bench b(px);
        EXPECT_FALSE(b.row.pickUpStopsIcon);
        EXPECT_EQ(b.row.carriedZ, 100);
        const Vec2 finger{300, 400};
        kit::followFinger(b.tweezers(), finger, b.s);
        const float w = b.s.visible.width, h = b.s.visible.height;
        expectNear(b.hand->position(), finger + Vec2{w / 1024, h / 768});
        expectNear(b.probe->position(), finger + Vec2{-60 * w / 1024, 50 * h / 768});
        EXPECT_EQ(b.hand->localZOrder(), 100);
        EXPECT_TRUE(b.hand->isVisible());
        EXPECT_FALSE(b.icon->isVisible());
    }
}

TEST(ToolKitTweezers, APieceOnTheTipFollowsItAndStaysWhereTheTipLeftIt) {
    Bench b;
    const Vec2 tipToFinger = Vec2{} - kit::offsetOf(b.s, b.row.probe);
    EXPECT_FALSE(kit::carryOnTip(b.tweezers(), b.piece, b.s)) << "the tip is parked";
    // Puts the tip on the centre of the piece: (500, 150) plus (45, -66.67) gives a finger at
    // (545, 83.33).
    Vec2 finger = b.piece->position() + tipToFinger;
    kit::followFinger(b.tweezers(), finger, b.s);
    ASSERT_TRUE(kit::carryOnTip(b.tweezers(), b.piece, b.s));
    for (int i = 0; i < 20; ++i) {
        // Small moves keep the tip within the piece, which reaches 30 units each way from its
        // centre. After twenty of them the tip and the piece are at (400, 310).
        finger = finger + Vec2{-5, 8};
        kit::followFinger(b.tweezers(), finger, b.s);
        ASSERT_TRUE(kit::carryOnTip(b.tweezers(), b.piece, b.s)) << i;
        expectNear(b.piece->position(), b.probe->position());
    }
    // A jump away leaves the piece where it was last carried to.
    const Vec2 left = b.piece->position();
    // The tip lands at (655, 966.67), far outside the piece at (400, 310), so carrying ends until
    // the tip touches the piece again.
    kit::followFinger(b.tweezers(), {700, 900}, b.s);
    EXPECT_FALSE(kit::carryOnTip(b.tweezers(), b.piece, b.s));
    expectNear(b.piece->position(), left);
}

struct EdgeCase {
    const char* name;
    Vec2 finger;  // where the finger (or a mouse out of the window) goes while carrying
};

// The tip is offset from the finger, so it can leave the screen first. With the finger at x 0 on
// the design frame the tip is at x -45, yet the centre of the 60-wide piece may go no further left
// than 30.
TEST(ToolKitTweezers, ACarriedPieceNeverLeavesTheScreenWhateverTheFingerDoes) {
    const EdgeCase cases[] = {
        {"finger at the bottom edge", {400, 0}},
        {"finger at the left edge", {0, 300}},
        {"bottom left corner", {0, 0}},
        {"mouse dragged out below", {300, -80}},
        {"mouse dragged out to the left", {-90, 400}},
        {"top edge", {400, 1024}},
    };
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        for (const EdgeCase& c : cases) {
            SCOPED_TRACE(c.name);
            Bench b(px);
            // Picked up where it lies, then walked to the edge in small moves.
            Vec2 finger = b.piece->position() - kit::offsetOf(b.s, b.row.probe);
            const Vec2 step = (c.finger - finger) * (1.0f / 40);
            // The box is checked at all 41 positions, not just the last. The result of carryOnTip
            // is left unchecked, because only the piece's place matters here, whether or not the
            // tip still holds it.
            for (int i = 0; i <= 40; ++i) {
                kit::followFinger(b.tweezers(), finger + step * float(i), b.s);
                kit::carryOnTip(b.tweezers(), b.piece, b.s);
                const Rect box = b.piece->boundingBox();
                ASSERT_GE(box.minX(), -1e-3f) << i;
                ASSERT_GE(box.minY(), -1e-3f) << i;
                ASSERT_LE(box.maxX(), b.s.visible.width + 1e-3f) << i;
                ASSERT_LE(box.maxY(), b.s.visible.height + 1e-3f) << i;
            }
        }
    }
}

// Frames are compared as picture objects, so the pinch has to use the very pictures that the
// engine's store returns for these names.
TEST(ToolKitTweezers, ThePinchPlaysTheClosedThenTheOpenPictureOnceForEachCall) {
    Bench b;
    engine::AnimationPtr animation;
    engine::ActionPtr animate;
    kit::pinch(b.hand, animation, animate);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->frames.size(), 2u);
    EXPECT_EQ(animation->frames[0], engine::pictures().get("L3_tweezers_1.png"));
    EXPECT_EQ(animation->frames[1], engine::pictures().get("L3_tweezers_3.png"));
    EXPECT_EQ(animation->loops, 1);
    const engine::ActionPtr first = animate;
    kit::pinch(b.hand, animation, animate);
    EXPECT_NE(animate, first) << "each pinch is a new flip-book";
}

// Unlike the tweezers, the drier's offsets are plain design offsets, scaled by sx and sy. On the
// 1080 x 1920 frame (-70, 68) becomes (-52.5, 68), so with the finger at (400, 500) the air is at
// (347.5, 568).
TEST(ToolKitDrier, TheHandAndTheAirRideAboveEverythingAndTheAirParksWhenPutDown) {
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 1920}}) {
        Bench b(px);
        const Vec2 finger{400, 500};
        kit::followFinger(b.drier(), finger, b.s);
        expectNear(b.drierHand->position(), finger + b.s.at({-1, 1}));
        expectNear(b.air->position(), finger + b.s.at({-70, 68}));
        EXPECT_EQ(b.drierHand->localZOrder(), 500);
        EXPECT_EQ(b.air->localZOrder(), 550);
        kit::putDown(b.drier(), b.s);
        EXPECT_FALSE(b.drierHand->isVisible());
        EXPECT_TRUE(b.drierIcon->isVisible());
        expectNear(b.air->position(), kit::kParkedEmitter);
        expectNear(b.drierIcon->position(), b.s.at({108, 315}));
    }
}

TEST(ToolKitDrier, TheAirMeetsWhatHoldsItsPoint) {
    Bench b;
    // The finger that puts the air on the centre of the piece: (500, 150) less (-70, 68) is (570,
    // 82). Raised by 200, the air is at y 350, above the piece's box, which spans y 120 to 180.
    const Vec2 onPiece = b.piece->position() - b.s.at({-70, 68});
    kit::followFinger(b.drier(), onPiece, b.s);
    EXPECT_TRUE(kit::airMeets(b.drier(), b.piece));
    kit::followFinger(b.drier(), onPiece + Vec2{0, 200}, b.s);
    EXPECT_FALSE(kit::airMeets(b.drier(), b.piece));
    kit::putDown(b.drier(), b.s);
    EXPECT_FALSE(kit::airMeets(b.drier(), b.piece)) << "parked air meets nothing";
}

}  // namespace
