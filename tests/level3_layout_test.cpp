// Level 3 as it is built: every sprite and emitter in creation order, where it stands, how it is
// scaled and whether it shows; the state a fresh level starts in; what moves from the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/scheduler.hpp"
#include "game/levels/tool_kit.hpp"
#include "level3_fixture.hpp"
#include "support/drawn_box.hpp"

namespace {

using engine::Node;
using engine::Sprite;
using engine::Vec2;
using game::LevelScreen3;
using test::Level3;

// A sentinel, not a coordinate: the placement check compares only design.x with it and then takes
// half the visible size. No other row may use -1 as its x, or it would be expected at the centre
// too.
constexpr float kCentre = -1;  // the row placed at the centre of the visible area

// Each value picks what the layout test expects. Hidden is the only look that means invisible for
// every row: ScaleZero nodes are visible at scale 0, Clear ones are visible at opacity 0, and
// Parked ones are visible but have no design position to compare. Dot nodes have 0.3 of the
// frame's scale, and one of the two is hidden.
enum class Look { Shown, Hidden, ScaleZero, Clear, Parked, Dot };

struct Row {
    const char* name;
    // Must never be null, because the test dereferences it to tell a sprite from an emitter.
    const char* picture;  // empty for an emitter
    // In design units, which the test turns into screen positions through t.at(). For a Parked row
    // the value is a filler that is never compared.
    Vec2 design;
    int z;
    Look look;
};

// The rows of the layout in creation order; the drops are expanded where they are made.
std::vector<Row> layoutRows() {
    // The position in this list is the contract: row r is checked against entry r of
    // layoutNodes(), so a sprite added to the level needs an entry at the same place in both
    // functions. The total is 24 rows here, 11 drops and 13 rows after them, which makes the 48
    // the test asserts.
    std::vector<Row> rows = {
        {"background", "level_3_bg.png", {kCentre, kCentre}, 0, Look::Shown},
        {"snake", "L3_sanck.png", {442, 481}, 2, Look::ScaleZero},
        {"waterMark1", "L3_water_01.png", {515, 689}, 4, Look::ScaleZero},
        {"waterMark2", "L3_water_02.png", {367, 391}, 4, Look::ScaleZero},
        {"waterMark3", "L3_water_03.png", {460, 269}, 4, Look::ScaleZero},
        {"waterMark4", "L3_water_04.png", {269, 450}, 4, Look::ScaleZero},
        {"tweezersPlate", "TwzrPLat.png", {1482, 408}, 5, Look::Shown},
        {"toolPanel", "L1_panel.png", {104.5f, 462.1f}, 50, Look::Shown},
        {"egg", "L3_egg.png", {484.8f, 426.1f}, 89, Look::Shown},
        {"eggPart1", "L3_broken_egg_parts_01.png", {365.0f, 236.5f}, 90, Look::Hidden},
        {"eggPart2", "L3_broken_egg_parts_02.png", {512.8f, 251.4f}, 90, Look::Hidden},
        {"eggPart3", "L3_broken_egg_parts_03.png", {617.6f, 273.4f}, 90, Look::Hidden},
        {"eggPart4", "L3_broken_egg_parts_04.png", {609.6f, 386.2f}, 90, Look::Hidden},
        {"eggPart5", "L3_broken_egg_parts_05.png", {355.0f, 335.3f}, 90, Look::Hidden},
        {"eggPart6", "L3_broken_egg_parts_06.png", {451.9f, 441.1f}, 90, Look::Hidden},
        {"eggPart7", "L3_broken_egg_parts_07.png", {374.0f, 536.0f}, 90, Look::Hidden},
        {"eggPart8", "L3_broken_egg_parts_08.png", {621.6f, 515.0f}, 90, Look::Hidden},
        {"eggPart9", "L3_broken_egg_parts_09.png", {502.8f, 607.8f}, 90, Look::Hidden},
        {"hammerArrow", "arrow_down.png", {566, 807}, 55, Look::Hidden},
        {"hammer", "L3_hammer.png", {97, 718}, 52, Look::Shown},
        {"tweezersIcon", "L3_tweezers.png", {105, 616}, 52, Look::Shown},
        {"tweezersHand", "L3_tweezers_3.png", {105, 616}, 52, Look::Hidden},
        {"tweezersProbe", "dott_sprite.png", {0, 0}, -1, Look::Parked},
        {"tweezersArrow", "arrow_left.png", {616, 188}, 55, Look::Hidden},
    };
    // The index in this array is the drop number that kArtFrames refers to: its 7 is {237, 359},
    // the leftmost drop. Reordering the array means renumbering those sets.
    const Vec2 drops[11] = {{653, 651}, {386, 650}, {398, 428}, {308, 385}, {561, 471}, {560, 327},
                            {360, 299}, {237, 359}, {359, 228}, {498, 228}, {580, 230}};
    for (const Vec2& d : drops) rows.push_back({"drop", "L3_sawer_drop.png", d, 7, Look::Clear});
    const std::vector<Row> rest = {
        {"showerIcon", "L3_sawer_tool.png", {101, 467}, 52, Look::Shown},
        {"showerHand", "L3_sawer.png", {101, 467}, 52, Look::Hidden},
        {"showerSpray", "", {0, 0}, 10, Look::Parked},
        {"drierAir", "", {0, 0}, 10, Look::Parked},
        {"drierIcon", "L3_drier.png", {108, 315}, 52, Look::Shown},
        {"drierHand", "L3_drier_1.png", {108, 315}, 52, Look::Hidden},
        {"injectionIcon", "L3_injection.png", {116, 172}, 52, Look::Shown},
        {"injectionHand", "L3_injection_full.png", {116, 172}, 52, Look::Hidden},
        {"injectionEmpty", "L3_injection_empty.png", {536, 194}, 52, Look::Hidden},
        {"injectionTarget", "dott_sprite.png", {457, 305}, -1, Look::Dot},
        {"injectionArrow", "arrow_down.png", {453, 354}, 55, Look::Hidden},
        {"injectionProbe", "dott_sprite.png", {457, 305}, -1, Look::Dot},
        {"syringeArrow", "arrow_left.png", {660, 127}, 55, Look::Hidden},
    };
    // Appended only after the drops, since the level creates them between the tweezers arrow and
    // the shower icon.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The level's nodes in the same order as layoutRows().
std::vector<Node*> layoutNodes(const LevelScreen3& L) {
    std::vector<Node*> nodes = {
        L.background,   L.snake,         L.waterMark1,    L.waterMark2,    L.waterMark3,
        L.waterMark4,   L.tweezersPlate, L.toolPanel,     L.egg,           L.eggPart1,
        L.eggPart2,     L.eggPart3,      L.eggPart4,      L.eggPart5,      L.eggPart6,
        L.eggPart7,     L.eggPart8,      L.eggPart9,      L.hammerArrow,   L.hammer,
        L.tweezersIcon, L.tweezersHand,  L.tweezersProbe, L.tweezersArrow,
    };
    // Takes however many drops the level holds; a count other than 11 shows up in the size check
    // of the layout test.
    for (Sprite* d : L.drops) nodes.push_back(d);
    // The element type is spelled out because the list mixes sprite and emitter pointers, from
    // which no common type could be deduced.
    for (Node* n : std::initializer_list<Node*>{
             L.showerIcon, L.showerHand, L.showerSpray, L.drierAir, L.drierIcon, L.drierHand,
             L.injectionIcon, L.injectionHand, L.injectionEmpty, L.injectionTarget,
             L.injectionArrow, L.injectionProbe, L.syringeArrow})
        nodes.push_back(n);
    return nodes;
}

// The parameter is the frame in pixels, passed on to the fixture, so each test below runs once per
// frame listed at the end.
class Level3Layout : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level3Layout, FortyEightRowsInCreationOrderPlacedAndScaled) {
    Level3 t(GetParam());
    LevelScreen3* L = t.level;
    const std::vector<Row> rows = layoutRows();
    const std::vector<Node*> nodes = layoutNodes(*L);
    // Both sizes are asserted before the loop, since it indexes the two lists in step and would
    // run past the shorter one.
    ASSERT_EQ(rows.size(), 48u);
    ASSERT_EQ(nodes.size(), rows.size());
    // The child index serves twice: not negative, it shows that the node belongs to the layer, and
    // compared with another, it shows which was created first.
    auto indexOf = [&](const engine::Node* n) { return test::childIndex(*L, n); };
    const engine::Size visible = engine::director().visibleSize();
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        Node* n = nodes[r];
        SCOPED_TRACE(std::string(row.name) + " " + row.picture);
        ASSERT_NE(n, nullptr);
        ASSERT_GE(indexOf(n), 0) << "a child of the layer";
        EXPECT_EQ(n->localZOrder(), row.z);
        // Emitters carry an empty picture and skip the sprite checks here and further down.
        if (*row.picture) {
            auto* s = dynamic_cast<Sprite*>(n);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->pictureName(), row.picture);
        }
        // The background is centred on the real visible area, while the other rows go through the
        // design-to-screen conversion.
        const Vec2 expected = row.design.x == kCentre ? Vec2{visible.width / 2, visible.height / 2}
                                                      : t.at(row.design);
        const float sx = L->scaleX, sy = L->scaleY;
        switch (row.look) {
            case Look::Shown:
            case Look::Hidden:
            case Look::Clear:
            case Look::ScaleZero:
            case Look::Dot:
                EXPECT_NEAR(n->position().x, expected.x, 1e-3);
                EXPECT_NEAR(n->position().y, expected.y, 1e-3);
                break;
            // These wait at fixed screen points, which are compared after the loop.
            case Look::Parked:
                break;
        }
        // The two Dot rows differ: injectionTarget starts hidden and injectionProbe visible, so
        // the look alone cannot decide and the target is singled out.
        EXPECT_EQ(n->isVisible(),
                  row.look != Look::Hidden && !(row.look == Look::Dot && n == L->injectionTarget));
        // Hidden nodes must be fully opaque too, so that making them visible is enough to show
        // them.
        EXPECT_EQ(n->opacity(), row.look == Look::Clear ? 0 : 255);
        if (row.look == Look::ScaleZero) {
            EXPECT_EQ(n->scaleX(), 0.0f);
            EXPECT_EQ(n->scaleY(), 0.0f);
            EXPECT_EQ(n->boundingBox().size, engine::Size(0, 0)) << "not seen: an empty box";
        } else if (row.look == Look::Dot) {
            EXPECT_FLOAT_EQ(n->scaleX(), 0.3f * sx);
            // Nodes with a running action are left out because an action may be changing the
            // scale, as the hammer's pulse does. The tweezers probe has its own factor of 0.4,
            // checked after the loop, and emitters are scaled alike on both axes.
            EXPECT_FLOAT_EQ(n->scaleY(), 0.3f * sy);
        } else if (*row.picture && n != L->tweezersProbe && n->runningActionCount() == 0) {
            EXPECT_FLOAT_EQ(n->scaleX(), sx);
            EXPECT_FLOAT_EQ(n->scaleY(), sy);
        }
        if (*row.picture) {
            // The hammer is anchored at the middle of its lower edge because the strike turns it
            // about that point. With a centred anchor its rest position and its swing would both
            // shift.
            EXPECT_EQ(n->anchorPoint(), n == L->hammer ? Vec2(0.5f, 0.0f) : Vec2(0.5f, 0.5f));
        }
        // Creation order decides the drawing order among equal z.
        for (size_t earlier = 0; earlier < r; ++earlier) {
            // Different z values settle the drawing order by themselves, so only equal ones are
            // compared. The shower icon must come after the hammer, both at 52, but hammerArrow at
            // 55 is not compared with either.
            if (rows[earlier].z != row.z) continue;
            EXPECT_LT(indexOf(nodes[earlier]), indexOf(n)) << rows[earlier].name << " first";
        }
    }
    // The probe and the emitters wait at their screen points, off screen on every device.
    EXPECT_EQ(L->tweezersProbe->position(), game::kit::kParkedProbe);
    EXPECT_FLOAT_EQ(L->tweezersProbe->scaleX(), 0.4f * L->scaleX);
    EXPECT_FLOAT_EQ(L->tweezersProbe->scaleY(), 0.4f * L->scaleY);
    for (engine::Emitter* e : {L->showerSpray, L->drierAir}) {
        EXPECT_EQ(e->position(), game::kit::kParkedEmitter);
        EXPECT_FLOAT_EQ(e->scaleX(), L->scaleX);
        EXPECT_FLOAT_EQ(e->scaleY(), L->scaleX) << "a uniform scale";
    }
    EXPECT_EQ(L->waveGrid, nullptr) << "no grid before the shower";
    // After the rows comes the frame's settings menu, with a next button and no bell.
    ASSERT_NE(L->settingsMenu, nullptr);
    // This equals the z of the egg pieces, so the menu is drawn over them only because it is
    // created later, which the next check secures.
    EXPECT_EQ(L->settingsMenu->localZOrder(), 90);
    EXPECT_GT(indexOf(L->settingsMenu), indexOf(L->syringeArrow));
    EXPECT_NE(L->nextItem, nullptr);
    EXPECT_EQ(L->traits().number, 3);
    EXPECT_TRUE(L->traits().hasNext);
    EXPECT_FALSE(L->traits().hasBell);
}

TEST_P(Level3Layout, AFreshLevelOpensTheHammerAloneWithNothingPending) {
    Level3 t(GetParam());
    LevelScreen3* L = t.level;
    EXPECT_TRUE(L->hammerStage);
    // Each flag opens one step of the level. With only hammerStage set, the hammer is the one tool
    // that answers a touch.
    for (bool flag :
         {L->swingStage, L->showerStage, L->drierStage, L->injectionStage, L->syringeTapStage})
        EXPECT_FALSE(flag);
    for (bool flag : L->pickStage) EXPECT_FALSE(flag);
    for (int v : L->partOnPlate) EXPECT_EQ(v, 0);
    for (int v : L->waterMarkGone) EXPECT_EQ(v, 0);
    EXPECT_EQ(L->injectionPlaced, 0);
    EXPECT_EQ(L->dropsDried, 0);
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(L->showerSoundOn, 0);
    EXPECT_EQ(L->starsEmitter, nullptr);
    EXPECT_EQ(L->tweezersAnimation, nullptr);
    EXPECT_EQ(L->tweezersAnimate, nullptr);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(L->touchPoint, (Vec2{0, 0}));
    // Timers of other targets may be pending, so only those aimed at the level count.
    for (const auto& timer : engine::scheduler().pending())
        EXPECT_NE(timer.key.target, L) << "nothing is scheduled when the level starts";
}

TEST_P(Level3Layout, FromTheStartOnlyTheHammerPulsesAndTheArrowsBobHidden) {
    Level3 t(GetParam());
    LevelScreen3* L = t.level;
    t.h.advance(0.3);
    // 0.3 s is the peak of the pulse, 1.1 times the frame's scale.
    EXPECT_NEAR(L->hammer->scaleY(), 1.1f * L->scaleY, 1e-4) << "the hammer pulses";
    for (Sprite* icon : {L->tweezersIcon, L->showerIcon, L->drierIcon, L->injectionIcon})
        EXPECT_EQ(icon->runningActionCount(), 0u);
    t.h.advance(0.1);  // 0.4 s: each arrow has reached its far point
    // Each arrow travels 10 design units along one axis, and only that axis is compared: the
    // hammer's rises from 807 to 817, the injection's sinks from 354 to 344, and the other two
    // move left, 616 to 606 and 660 to 650. They move even while hidden, so an arrow is already
    // bobbing when it is shown.
    EXPECT_NEAR(L->hammerArrow->position().y, t.at({566, 817}).y, 1e-3);
    EXPECT_NEAR(L->tweezersArrow->position().x, t.at({606, 188}).x, 1e-3);
    EXPECT_NEAR(L->injectionArrow->position().y, t.at({453, 344}).y, 1e-3);
    EXPECT_NEAR(L->syringeArrow->position().x, t.at({650, 127}).x, 1e-3);
    EXPECT_FALSE(L->hammerArrow->isVisible());
}

TEST_P(Level3Layout, ATouchOutsideEveryToolStartsNothing) {
    Level3 t(GetParam());
    LevelScreen3* L = t.level;
    t.dragPath({t.at({400, 900}), t.at({450, 700}), t.at({300, 200})});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->hammerStage);
    // Can be compared exactly although the hammer is pulsing, since the pulse changes its scale
    // and not its position.
    EXPECT_EQ(L->hammer->position(), t.at({97, 718}));
    for (Sprite* hand : {L->tweezersHand, L->showerHand, L->drierHand, L->injectionHand})
        EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(t.played("Button Tap.wav"), 0u);
    // Touches are logged even when no tool takes them. The expected text has the six decimals of
    // std::to_string, so the log format must keep them.
    EXPECT_TRUE(t.h.logged("x==>" + std::to_string(t.at({300, 200}).x) + ",y==>" +
                           std::to_string(t.at({300, 200}).y)));
}

// ---- the art in its place: what the pictures draw, on the five frames ---------------------------

// The frames the game is tried on, with the drops and mud marks that cannot sit on the snake
// there: the snake keeps scale 1 on every frame while their places scale with the frame's width,
// so on frames of the design's width the drop farthest right lies beyond the head (drawing the
// head out to it would push it off the narrowest phone's edge). Every mud mark lies on the body.
struct ArtFrame {
    engine::Size px;
    // Counted from 0, as in the drops array.
    std::set<int> dropsBeyond;
    // Counted from 1, as waterMark(n) takes it, so {4} means waterMark4, the leftmost mark.
    std::set<int> marksBeyond;
};
const ArtFrame kArtFrames[] = {
    {{768, 1024}, {0}, {}}, {{1536, 2048}, {0}, {}}, {{1080, 1920}, {}, {}},
    {{450, 800}, {}, {}},   {{1080, 2400}, {}, {}},
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of ArtFrame. Without it a failure would show the struct as raw bytes.
void PrintTo(const ArtFrame& f, std::ostream* os) {
    *os << f.px.width << "x" << f.px.height;
}

class Level3Art : public ::testing::TestWithParam<ArtFrame> {};

// Its head and coil show whole between the panel and the right edge; only the tail, curled up the
// left side, may pass behind the panel on narrow frames.
TEST_P(Level3Art, TheGrownSnakeShowsWholeBetweenThePanelAndTheRightEdge) {
    Level3 t(GetParam().px);
    LevelScreen3* L = t.level;
    t.hatch();
    ASSERT_FLOAT_EQ(L->snake->scaleX(), 1.0f) << "grown to scale 1 whatever the frame";
    const engine::Rect drawn = test::drawnBox(L->snake);
    const engine::Size visible = engine::director().visibleSize();
    EXPECT_LE(drawn.maxX(), visible.width) << "not off the right edge";
    EXPECT_GE(drawn.minX(), 0.0f);
    EXPECT_GE(drawn.minY(), 0.0f);
    // The settings button (80 units tall) stands at (694, 812).
    EXPECT_LE(drawn.maxY(), t.at({694, 812 - 40}).y) << "under the settings button";
    // Left of the panel's edge: nothing but the tail, which rises no higher than its pointed tip
    // (the lower 340 units of the drawing) and keeps to the drawing's left 100 units.
    const engine::Rect box = L->snake->boundingBox();
    const float panelEdge = L->toolPanel->boundingBox().maxX();
    int headOrCoilUnderPanel = 0;
    for (float y = box.minY(); y < box.maxY(); y += 2.0f)
        for (float x = box.minX(); x < panelEdge; x += 2.0f)
            if (test::drawsAt(L->snake, {x, y}) &&
                (y > box.minY() + 340.0f || x > box.minX() + 100.0f))
                ++headOrCoilUnderPanel;
    EXPECT_EQ(headOrCoilUnderPanel, 0);
}

TEST_P(Level3Art, TheDropsAndWaterMarksSitOnTheSnakesBody) {
    const ArtFrame& frame = GetParam();
    Level3 t(frame.px);
    LevelScreen3* L = t.level;
    // The snake starts at scale 0 and draws nothing, so it has to be grown before its body can be
    // probed.
    t.hatch();
    // The check works both ways: a drop listed as beyond must miss the snake, so moving a drop or
    // changing the picture can also require removing a number from kArtFrames.
    for (int d = 0; d < 11; ++d)
        EXPECT_EQ(test::drawsAt(L->snake, L->drops[d]->position()), !frame.dropsBeyond.count(d))
            << "drop " << d;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(test::drawsAt(L->snake, L->waterMark(n)->position()), !frame.marksBeyond.count(n))
            << "water mark " << n;
}

// The dish stands on the floor inside the coil: right under its base the snake draws nothing,
// and the room shows its floor there, not the wall.
TEST_P(Level3Art, TheShellDishStandsOnTheFloorInsideTheCoil) {
    Level3 t(GetParam().px);
    LevelScreen3* L = t.level;
    t.hatch();
    L->tweezersPlate->setPosition(L->plateRest());
    const engine::Rect dish = test::drawnBox(L->tweezersPlate);
    constexpr uint32_t kFloor = 0xf2c28bff;  // tan, the floorboards
    for (float f : {0.2f, 0.5f, 0.8f}) {
        const Vec2 under{dish.minX() + f * dish.size.width, dish.minY() - 3.0f};
        EXPECT_FALSE(test::drawsAt(L->snake, under)) << f << " along the dish: on the snake";
        EXPECT_EQ(test::colourUnder(L->background, under), kFloor) << f << " along the dish";
    }
}

// The mud on the hatchling never covers its eyes (the whites of its eyes show whole), and it is
// mud, not water.
TEST_P(Level3Art, TheMudMarksLieClearOfTheEyes) {
    Level3 t(GetParam().px);
    LevelScreen3* L = t.level;
    t.hatch();
    constexpr uint32_t kEyeWhite = 0xffffffff, kMud = 0x8a6a3fff;
    for (int n = 1; n <= 4; ++n) {
        const engine::Sprite* mark = L->waterMark(n);
        const engine::Rect box = mark->boundingBox();
        int overEye = 0;
        for (float y = box.minY(); y < box.maxY(); y += 1.0f)
            for (float x = box.minX(); x < box.maxX(); x += 1.0f)
                if (test::drawsAt(mark, {x, y}) && test::colourUnder(L->snake, {x, y}) == kEyeWhite)
                    ++overEye;
        EXPECT_EQ(overEye, 0) << "mud mark " << n;
        EXPECT_EQ(test::colourUnder(mark, mark->position()), kMud) << "mud mark " << n;
    }
}

TEST_P(Level3Art, TheHammerSitsOnItsSlotUnderThePanelsTopRimEvenAtItsPulsesPeak) {
    Level3 t(GetParam().px);
    LevelScreen3* L = t.level;
    const engine::Rect panel = L->toolPanel->boundingBox();
    // The tolerance is two design units, scaled with the frame's width.
    EXPECT_NEAR(test::drawnBox(L->hammer).midX(), panel.midX(), 2.0f * L->scaleX)
        << "its badge on the slot, like every tool";
    t.h.advance(0.3);
    ASSERT_NEAR(L->hammer->scaleY(), 1.1f * L->scaleY, 1e-4);
    // Measured again at the peak, where the hammer is largest. It grows upward from its lower
    // edge, so the top rim is the side it could reach.
    const engine::Rect pulsed = test::drawnBox(L->hammer);
    // The panel's top rim is the first 16 units of its picture.
    EXPECT_LE(pulsed.maxY(), panel.maxY() - 16.0f * L->scaleY);
    EXPECT_GE(pulsed.minX(), panel.minX());
    EXPECT_LE(pulsed.maxX(), panel.maxX());
}

TEST_P(Level3Art, TheHammerOverTheEggIsABigOneHangingAboveIt) {
    Level3 t(GetParam().px);
    LevelScreen3* L = t.level;
    t.tapHammer();
    // Long enough for the flight to end; without a second tap the egg is still whole and can be
    // measured.
    t.h.advance(1.0);
    const engine::Rect hammer = test::drawnBox(L->hammer);
    const engine::Rect egg = test::drawnBox(L->egg);
    EXPECT_GE(hammer.size.width, 0.35f * egg.size.width);
    // The hammer may dip up to 10 screen units below the egg's top, the same amount on every
    // frame.
    EXPECT_GE(hammer.minY(), egg.maxY() - 10.0f) << "above the egg's top";
    EXPECT_GE(hammer.minX(), egg.minX());
    EXPECT_LE(hammer.maxX(), egg.maxX());
}

// The same picture flies over the egg, so it is the hammer alone, without a panel badge round it.
TEST(Level3Pictures, TheHammerIsDrawnWithoutABadge) {
    const test::AlphaMap& hammer = test::alphaMapOf("L3_hammer.png");
    const int handle = hammer.width / 2 + 7;  // the handle, on the panel's slot
    for (int dx : {-30, 30}) EXPECT_EQ(hammer.at(handle + dx, hammer.height - 30), 0) << dx;
}

// Five tests on five frames give 25 runs, each building its own level.
INSTANTIATE_TEST_SUITE_P(Frames, Level3Art, ::testing::ValuesIn(kArtFrames));

INSTANTIATE_TEST_SUITE_P(Frames, Level3Layout,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920}));

}  // namespace
