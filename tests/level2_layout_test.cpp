// Level 2 as it is built: every row of the scene in creation order, where it stands, how it is
// scaled and whether it shows; the state a fresh level starts in; what moves from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/particles.hpp"
#include "engine/scheduler.hpp"
#include "level2_fixture.hpp"
#include "support/drawn_box.hpp"

namespace {

using engine::Node;
using engine::Vec2;
using game::LevelScreen2;
using test::Level2;

// Says how the expected position of a row is worked out. Design goes through the driver's at() for
// the frame, Centre is half the visible size, and the two parked kinds are fixed raw coordinates,
// (2000, 2000) for emitters and (10000, 10000) for probes, the same on each frame.
enum class Place { Design, Centre, ParkedEmitter, ParkedProbe };

// One expected node of a fresh level. The table holds no pointers to nodes, only a way to fetch
// each from a given level, so one table serves each level a test builds.
struct Row {
    // A plain function pointer, which a lambda can turn into only while it captures nothing. The
    // level is therefore passed in at each call.
    Node* (*member)(const LevelScreen2&);
    const char* name;
    const char* picture;  // or the particle file of an emitter
    Place place;
    // Read for Place::Design rows only; the other kinds carry 0, 0 as filler.
    Vec2 design;
    int z;
    // The opposite sense of isVisible(), so the test compares against !hidden.
    bool hidden;
};

// Builds one Row from a member's name. #m also keeps that name as text for failure messages, and
// the lambda's stated Node* return type lets sprite and emitter members share one pointer type.
// Whole-number coordinates are allowed inside the braces because they are constants that a float
// holds exactly.
#define ROW(m, pic, place, x, y, z, hidden)                                                   \
    {                                                                                         \
        [](const LevelScreen2& l) -> Node* { return l.m; }, #m, pic, place, {x, y}, z, hidden \
    }
// The order of the rows is part of what is tested: among rows of equal z, an earlier one must be
// an earlier child of the layer. Rows that share a spot are stacked by z instead, as with the
// hidden upTooth1 at z 10 under upTooth1Cavity at z 11, both at (395, 629). A new node belongs at
// its place in creation order, and the count in the test below has to follow.
const Row kRows[] = {
    ROW(background, "L2_bg.png", Place::Centre, 0, 0, 0, false),
    ROW(lionShadow, "L2_lion_shadow.png", Place::Design, 337, 128, 2, false),
    ROW(lionOpenMouth, "L2_lion_open_mouth.png", Place::Design, 381, 463, 3, false),
    ROW(lionClosedFace, "L2_lion_simple_face.png", Place::Design, 461, 541, 50, false),
    ROW(faceArrow, "arrow_up.png", Place::Design, 476, 300, 55, false),
    ROW(toolPanel, "L1_panel.png", Place::Design, 104.5f, 462.1f, 50, false),
    ROW(upTooth1, "L2_up_tooth01.png", Place::Design, 395, 629, 10, true),
    ROW(upTooth1Cavity, "L2_up_tooth01cavity.png", Place::Design, 395, 629, 11, false),
    ROW(spareUpTooth, "L2_up_tooth02.png", Place::Design, 723, 487, 50, true),
    ROW(upTooth2Bad, "L2_up_tooth02bad.png", Place::Design, 429, 638, 11, false),
    ROW(upTooth3, "L2_up_tooth03.png", Place::Design, 456, 647, 10, false),
    ROW(upTooth4, "L2_up_tooth04.png", Place::Design, 483, 646, 10, false),
    ROW(upTooth4Tartar, "L2_up_tooth04tartar.png", Place::Design, 483, 646, 11, false),
    ROW(upTooth5, "L2_up_tooth05.png", Place::Design, 513, 640, 10, false),
    ROW(upTooth5Yellow, "L2_up_tooth05xanthodont.png", Place::Design, 513, 640, 11, false),
    ROW(upTooth5Tartar, "L2_up_tooth05tartar.png", Place::Design, 513, 640, 12, false),
    ROW(upTooth6, "L2_up_tooth06.png", Place::Design, 544, 631, 10, false),
    ROW(upTooth6Cavity, "L2_up_tooth06cavity.png", Place::Design, 544, 631, 11, false),
    ROW(downTooth1, "L2_down_tooth01.png", Place::Design, 386.0f, 500.0f, 10, false),
    ROW(downTooth1Yellow, "L2_down_tooth01xanthodont.png", Place::Design, 386.0f, 500.0f, 11,
        false),
    ROW(downTooth2, "L2_down_tooth02.png", Place::Design, 388.0f, 472.1f, 13, false),
    ROW(downTooth2Yellow, "L2_down_tooth02xanthodont.png", Place::Design, 388.0f, 472.1f, 14,
        false),
    ROW(downTooth2Tartar, "L2_down_tooth02tartar.png", Place::Design, 388.0f, 472.1f, 15, false),
    ROW(downTooth3, "L2_down_tooth03.png", Place::Design, 400.0f, 455.1f, 17, false),
    ROW(downTooth3Yellow, "L2_down_tooth03xanthodont.png", Place::Design, 400.0f, 455.1f, 18,
        false),
    ROW(downTooth3Tartar, "L2_down_tooth03tartar.png", Place::Design, 400.0f, 455.1f, 19, false),
    ROW(downTooth4, "L2_down_tooth04.png", Place::Design, 426.9f, 434.1f, 20, false),
    ROW(downTooth4Yellow, "L2_down_tooth04xanthodont.png", Place::Design, 426.9f, 434.1f, 21,
        false),
    ROW(downTooth5, "L2_down_tooth05.png", Place::Design, 455.9f, 427.1f, 22, false),
    ROW(downTooth6, "L2_down_tooth06.png", Place::Design, 482.8f, 426.1f, 22, false),
    ROW(spareDownTooth, "L2_down_tooth07.png", Place::Design, 715, 391, 50, true),
    ROW(downTooth7Bad, "L2_down_tooth07bad.png", Place::Design, 510.8f, 438.1f, 24, false),
    ROW(downTooth8, "L2_down_tooth08.png", Place::Design, 539.7f, 447.1f, 23, false),
    ROW(downTooth8Yellow, "L2_down_tooth08xanthodont.png", Place::Design, 539.7f, 447.1f, 24,
        false),
    ROW(downTooth9, "L2_down_tooth09.png", Place::Design, 548.7f, 467.1f, 20, false),
    ROW(downTooth9Yellow, "L2_down_tooth09xanthodont.png", Place::Design, 548.7f, 467.1f, 21,
        false),
    ROW(downTooth10, "L2_down_tooth10.png", Place::Design, 553.7f, 494.0f, 17, false),
    ROW(downTooth10Yellow, "L2_down_tooth10xanthodont.png", Place::Design, 553.7f, 494.0f, 18,
        false),
    ROW(tartarBrushIcon, "L2_toothbrushb-copy.png", Place::Design, 105, 761, 52, false),
    ROW(brushFoam, "ToothBrushPaticle.plist", Place::ParkedEmitter, 0, 0, 51, false),
    ROW(brushProbe, "dott_sprite.png", Place::ParkedProbe, 0, 0, -1, false),
    ROW(tartarBrushHand, "L2_toothbrushb_1.png", Place::Design, 105, 761, 52, true),
    ROW(tartarArrow1, "arrow_down.png", Place::Design, 399, 514, 15, true),
    ROW(tartarArrow2, "arrow_down.png", Place::Design, 399, 514, 15, true),
    ROW(tartarArrow3, "arrow_up.png", Place::Design, 499, 598, 15, true),
    ROW(tartarArrow4, "arrow_up.png", Place::Design, 499, 598, 15, true),
    ROW(foodRemoverIcon, "L2_food_remover.png", Place::Design, 113, 613, 52, false),
    ROW(foodRemoverHand, "L2_food_remover_1.png", Place::Design, 115, 613, 52, true),
    ROW(foodProbe, "Dot.png", Place::ParkedProbe, 0, 0, -1, false),
    ROW(food1, "L2_food01.png", Place::Design, 429, 614, 9, false),
    ROW(food2, "L2_food02.png", Place::Design, 527, 501, 19, false),
    ROW(food3, "L2_food03.png", Place::Design, 430, 467, 9, false),
    ROW(foodArrow1, "arrow_right.png", Place::Design, 380, 597, 15, true),
    ROW(foodArrow2, "arrow_left.png", Place::Design, 580, 510, 30, true),
    ROW(foodArrow3, "arrow_down.png", Place::Design, 434, 522, 15, true),
    ROW(forcepsIcon, "L2_forceps_1.png", Place::Design, 114, 467, 52, false),
    ROW(forcepsHand, "L2_forcepsclose01.png", Place::Design, 114, 467, 52, true),
    ROW(forcepsProbe, "dott_sprite.png", Place::ParkedProbe, 0, 0, -1, false),
    ROW(badToothArrow1, "arrow_down.png", Place::Design, 424, 696, 15, true),
    ROW(badToothArrow2, "arrow_down.png", Place::Design, 509, 501, 15, true),
    ROW(toothPlate, "L2_forceps_plate.png", Place::Design, 721.4f, 430.1f, 49, true),
    ROW(fillingToolIcon, "L2_fillingtool.png", Place::Design, 111, 318, 52, false),
    ROW(fillingToolHand, "L2_fillingtool_1.png", Place::Design, 111, 318, 52, true),
    ROW(cavityArrow1, "arrow_right.png", Place::Design, 334, 631, 30, true),
    ROW(cavityArrow2, "arrow_left.png", Place::Design, 593, 637, 30, true),
    ROW(fillingPopup1Back, "L2_fillingtool01.png", Place::Design, 467.9f, 561.9f, 49, true),
    ROW(fillingPopup1Front, "L2_fillingtool02.png", Place::Design, 467.9f, 561.9f, 50, true),
    ROW(fillingPopup2Back, "L2_fillingtool01.png", Place::Design, 467.9f, 561.9f, 49, true),
    ROW(fillingPopup2Front, "L2_fillingtool02.png", Place::Design, 467.9f, 561.9f, 50, true),
    ROW(whiteningBrushIcon, "L2_toothbrush.png", Place::Design, 107, 172, 52, false),
    ROW(whiteningBrushHand, "L2_toothbrush_1.png", Place::Design, 107, 172, 52, true),
    ROW(whiteningFoam, "Tooth2.plist", Place::ParkedEmitter, 0, 0, 51, false),
    ROW(stainArrow, "arrow_down.png", Place::Design, 552, 549, 15, true),
};
#undef ROW

// The parameter is the frame size in pixels. Each case builds its own level for that frame, so
// changes made to sprites in one case do not reach the next.
class Level2Layout : public ::testing::TestWithParam<engine::Size> {};

// Fetches the node of each row from a fresh level and checks order, z and visibility for all of
// them, then splits by kind: emitters and parked probes have their own position and scale rules
// and leave the loop early, and the rest are checked against their design position.
TEST_P(Level2Layout, SeventyThreeRowsInCreationOrderPlacedAndScaled) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    // Catches a row added or dropped without thought for the total. Being an ASSERT, it ends the
    // test before any row is looked at.
    ASSERT_EQ(std::size(kRows), 73u);
    auto indexOf = [&](const engine::Node* n) { return test::childIndex(*L, n); };
    const engine::Size visible = engine::director().visibleSize();
    for (size_t r = 0; r < std::size(kRows); ++r) {
        const Row& row = kRows[r];
        // Adds the member's name to each failure inside this pass of the loop; without it the
        // shared checks below would not tell which of the 73 rows failed.
        SCOPED_TRACE(row.name);
        Node* n = row.member(*L);
        // An ASSERT because the lines below dereference the node. It ends the whole test, not just
        // this row.
        ASSERT_NE(n, nullptr);
        ASSERT_GE(indexOf(n), 0) << "a child of the layer";
        // Creation order decides the drawing order among equal z.
        for (size_t earlier = 0; earlier < r; ++earlier) {
            // Rows of different z are skipped, since z alone settles which is on top. For example,
            // lionClosedFace and toolPanel both have z 50, so the face must come first among the
            // children, while faceArrow at 55 is not compared with either.
            if (kRows[earlier].z != row.z) continue;
            EXPECT_LT(indexOf(kRows[earlier].member(*L)), indexOf(n))
                << kRows[earlier].name << " is made before " << row.name;
        }
        EXPECT_EQ(n->localZOrder(), row.z);
        EXPECT_EQ(n->isVisible(), !row.hidden);
        // The node's own type picks this branch, not the row's place, and the continue keeps
        // emitters away from the sprite checks further down.
        if (auto* e = dynamic_cast<engine::Emitter*>(n)) {
            EXPECT_EQ(e->fileName(), row.picture);
            EXPECT_EQ(e->position(), (Vec2{2000, 2000})) << "parked off screen, not scaled";
            EXPECT_FLOAT_EQ(e->scaleX(), L->scaleX);
            EXPECT_FLOAT_EQ(e->scaleY(), L->scaleX) << "a uniform scale of scaleX";
            continue;
        }
        auto* s = dynamic_cast<engine::Sprite*>(n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pictureName(), row.picture);
        EXPECT_EQ(s->opacity(), 255);
        // With the anchor in the middle, the design coordinates in the table are the centres of
        // the pictures, not their corners.
        EXPECT_EQ(s->anchorPoint(), (Vec2{0.5f, 0.5f}));
        if (row.place == Place::ParkedProbe) {
            EXPECT_EQ(s->position(), (Vec2{10000, 10000}));
            // The forceps probe is the one probe made smaller: with scaleX at 1.5 it is expected
            // at 0.6, the other two at 1.5.
            const float k = n == L->forcepsProbe ? 0.4f : 1.0f;
            EXPECT_FLOAT_EQ(s->scaleX(), k * L->scaleX);
            EXPECT_FLOAT_EQ(s->scaleY(), k * L->scaleY);
            continue;
        }
        const Vec2 expected = row.place == Place::Centre
                                  ? Vec2{visible.width / 2, visible.height / 2}
                                  : t.at(row.design);
        // The small tolerance absorbs float rounding in the conversion from design units; a
        // position out by even a hundredth of a unit still fails.
        EXPECT_NEAR(s->position().x, expected.x, 1e-3);
        EXPECT_NEAR(s->position().y, expected.y, 1e-3);
        if (s != L->spareUpTooth && s != L->spareDownTooth) {  // pulsing, checked below
            EXPECT_FLOAT_EQ(s->scaleX(), L->scaleX);
            EXPECT_FLOAT_EQ(s->scaleY(), L->scaleY);
        }
    }
    // The frame's settings menu comes after the 73 rows, drawn over the level.
    EXPECT_NE(L->settingsMenu, nullptr);
    // 90 lies above each z in the table, where the highest is faceArrow's 55. The filling
    // close-ups rise to 100 and 101 when they open, so they cover the menu too.
    EXPECT_EQ(L->settingsMenu->localZOrder(), 90);
}

// Stages are opened one after another by flags, so a fresh level must have the first flag set and
// the other seven clear, no tool in hand and no progress counted.
TEST_P(Level2Layout, AFreshLevelStartsWithTheClosedFaceAndNothingPending) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    EXPECT_TRUE(L->faceStage);
    for (bool flag : {L->tartarStage, L->foodStage, L->forcepsStage, L->plateStage,
                      L->fillingStage1, L->fillingStage2, L->whiteningStage})
        EXPECT_FALSE(flag);
    // 0 stands for no tool in hand; the level returns to it when a tool goes back to the panel.
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(L->scrubSoundOn, 0);
    // The bubbles are made when a cavity is touched, and each filling makes a new emitter, so the
    // pointer is null until then.
    EXPECT_EQ(L->fillingBubbles, nullptr);
    EXPECT_EQ(L->forcepsAnimation, nullptr);
    EXPECT_EQ(L->forcepsAnimate, nullptr);
    for (int v : L->tartarCleaned) EXPECT_EQ(v, 0);
    for (int v : L->foodRemoved) EXPECT_EQ(v, 0);
    for (int v : L->badToothPulled) EXPECT_EQ(v, 0);
    for (int v : L->spareToothPlaced) EXPECT_EQ(v, 0);
    for (int v : L->stainCleaned) EXPECT_EQ(v, 0);
    EXPECT_EQ(L->touchPoint, (Vec2{0, 0}));
    // The scheduler is shared by the whole engine and may hold timers of other targets, so only
    // those aimed at this level count as a failure.
    for (const auto& timer : engine::scheduler().pending())
        EXPECT_NE(timer.key.target, L) << "nothing is scheduled when the level starts";
    EXPECT_EQ(L->traits().number, 2);
    EXPECT_TRUE(L->traits().hasNext);
    EXPECT_FALSE(L->traits().hasBell) << "the lion's rewards ring their own bell";
    EXPECT_NE(L->nextItem, nullptr);
}

// Samples the running actions at chosen moments instead of waiting for an end, so the times add
// up: the checks fall at 0.4, 0.8, 1.0 and 1.2 seconds after the start. Changing one advance
// shifts all the later samples.
TEST_P(Level2Layout, FromTheStartTheFaceArrowBobsAndTheHiddenNewTeethPulse) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    EXPECT_EQ(L->tartarBrushIcon->runningActionCount(), 0u) << "no tool pulses before the tap";
    t.h.advance(0.4);
    // The arrow rises 10 design units in 0.4 s and is back after 0.8 s, so its y goes 300, 310,
    // 300. The 0.2 allows for the steps of the frames.
    EXPECT_NEAR(L->faceArrow->position().y, t.at({476, 310}).y, 0.2f);
    EXPECT_TRUE(L->faceArrow->isVisible());
    t.h.advance(0.4);
    EXPECT_NEAR(L->faceArrow->position().y, t.at({476, 300}).y, 0.2f);
    // The new teeth pulse unseen between 1.1 and 1.2 times their size.
    t.h.advance(0.2);  // 0.3 s into the second beat: at 1.1 after 1.2
    // Only scaleX is held to the range. The small slack lets a sample that falls right at 1.1 or
    // 1.2 pass despite float rounding.
    for (auto* tooth : {L->spareUpTooth, L->spareDownTooth}) {
        EXPECT_FALSE(tooth->isVisible());
        EXPECT_GE(tooth->scaleX(), 1.1f * L->scaleX - 1e-4);
        EXPECT_LE(tooth->scaleX(), 1.2f * L->scaleX + 1e-4);
    }
    // The hidden hint arrows bob too, 10 units towards what they point at.
    t.h.advance(0.2);
    // On the face arrow's 0.8 s beat, 1.2 s falls at the far end of a bob. A sample taken after a
    // whole number of beats could find an arrow back home and fail.
    EXPECT_NE(L->tartarArrow1->position(), t.at({399, 514}));
}

// Plays the full tartar gesture, down on the brush, across to the lower spots, five rubs and up,
// while faceStage is still open. The gesture would pick up the brush once the mouth is open, so
// what holds it back here is the stage.
TEST_P(Level2Layout, ATouchOutsideTheFaceStartsNothing) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    // The panel's tools do nothing before the mouth is open.
    t.pickUpAndRub(L->tartarBrushIcon, t.lowerTartarSpot(), 5);
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->tartarBrushIcon->isVisible());
    EXPECT_FALSE(L->tartarBrushHand->isVisible());
    // The stroke ends where the brush's tip covers this tartar, so full opacity shows that the
    // rubs cleaned nothing.
    EXPECT_EQ(L->downTooth2Tartar->opacity(), 255);
    EXPECT_TRUE(L->faceStage);
    EXPECT_TRUE(L->lionClosedFace->isVisible());
    // The log line shows that the touch did reach the level, so the checks above do not pass
    // merely because it was lost. std::to_string writes six decimals, and the level's text must
    // match them digit for digit.
    EXPECT_TRUE(t.h.logged("x==>" + std::to_string(t.lowerTartarSpot().x) + ",y==>" +
                           std::to_string(t.lowerTartarSpot().y)));
}

// ---- the art in its place: what the pictures draw, on the five frames ---------------------------

class Level2Art : public ::testing::TestWithParam<engine::Size> {};

// The sixteen teeth standing in the mouth at the start, six upper and ten lower. Three are taken
// in their damaged form: upTooth1 is hidden behind its cavity picture, and the sound versions of
// upper tooth 2 and lower tooth 7 are the spares, placed away from the mouth at x 723 and 715.
std::vector<engine::Sprite*> teethOf(const LevelScreen2& L) {
    return {L.upTooth1Cavity, L.upTooth2Bad, L.upTooth3,   L.upTooth4,   L.upTooth5,   L.upTooth6,
            L.downTooth1,     L.downTooth2,  L.downTooth3, L.downTooth4, L.downTooth5, L.downTooth6,
            L.downTooth7Bad,  L.downTooth8,  L.downTooth9, L.downTooth10};
}

// Gathers the outer edges of all the teeth while checking each against the mouth, then compares
// the two middles. It works on what the pictures draw, so clear margins round the art do not
// count.
TEST_P(Level2Art, TheOpenMouthIsSymmetricAboutItsTeethAndHoldsEachOne) {
    Level2 t(GetParam());
    const LevelScreen2* L = t.level;
    const engine::Rect mouth = test::drawnBox(L->lionOpenMouth);
    // Starting values far outside any frame, so the first tooth replaces both.
    float left = 1e9f, right = -1e9f;
    for (engine::Sprite* tooth : teethOf(*L)) {
        const engine::Rect drawn = test::drawnBox(tooth);
        left = std::min(left, drawn.minX());
        right = std::max(right, drawn.maxX());
        EXPECT_GT(drawn.minX(), mouth.minX()) << tooth->pictureName();
        EXPECT_LT(drawn.maxX(), mouth.maxX()) << tooth->pictureName();
        EXPECT_GT(drawn.minY(), mouth.minY()) << tooth->pictureName();
        EXPECT_LT(drawn.maxY(), mouth.maxY()) << tooth->pictureName();
        // Each tooth stands in the mouth: its middle is over the mouth's drawing.
        EXPECT_TRUE(test::drawsAt(L->lionOpenMouth, {drawn.midX(), drawn.midY()}))
            << tooth->pictureName();
    }
    // The slack is 1.5 design units, scaled to the frame. At scaleX 1, teeth reaching from 370 to
    // 570 have their middle at 470, and the mouth's middle may then lie between 468.5 and 471.5.
    EXPECT_NEAR(mouth.midX(), (left + right) / 2, 1.5f * L->scaleX) << "the mouth is not lopsided";
}

// Probes single points of the shadow picture. At x 300 it must be clear at y 116 and drawn at y
// 104, so its upper edge has to fall within those 12 units.
TEST_P(Level2Art, TheShadowLiesOnTheFloorNotOverTheLion) {
    Level2 t(GetParam());
    const LevelScreen2* L = t.level;
    // The background paints the lion's left paw round (300, 140) and its belly's bottom edge at
    // y 124; the shadow picture over them leaves them clean and darkens the floor under the paw.
    for (Vec2 onLion :
         {Vec2{300, 140}, Vec2{300, 116}, Vec2{260, 128}, Vec2{440, 130}, Vec2{500, 128}})
        EXPECT_FALSE(test::drawsAt(L->lionShadow, t.at(onLion))) << onLion.x << "," << onLion.y;
    EXPECT_TRUE(test::drawsAt(L->lionShadow, t.at({300, 104}))) << "under the paw";
}

// A spare tooth keeps whatever size its pulse had when it was stopped, so both ends of the pulse
// must look right. The two sizes differ by about 9 percent, more than the 7 percent allowed: art
// matching its neighbour exactly at 1.1 would be too big at 1.2. At 1.1 it therefore has to be
// about 0.93 to 0.98 of the neighbour.
TEST_P(Level2Art, TheNewTeethMatchTheirNeighboursAtAnySizeTheirPulseLeavesThem) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    const struct {
        engine::Sprite* spare;
        engine::Sprite* neighbour;
    } pairs[] = {{L->spareUpTooth, L->upTooth3}, {L->spareDownTooth, L->downTooth6}};
    // Each spare is measured against the tooth beside the gap it fills: upper tooth 3 for the gap
    // of tooth 2, lower tooth 6 for that of tooth 7.
    for (const auto& p : pairs) {
        const engine::Rect neighbour = test::drawnBox(p.neighbour);
        for (float pulse : {1.1f, 1.2f}) {
            // With the pulse stopped, the scale set on the next line is the only thing that
            // decides the size measured.
            p.spare->stopAllActions();
            p.spare->setScale(pulse * L->scaleX, pulse * L->scaleY);
            const engine::Rect spare = test::drawnBox(p.spare);
            SCOPED_TRACE(p.spare->pictureName() + " at " + std::to_string(pulse));
            // A ratio, not a difference in units, so the same 7 percent holds on small and large
            // frames.
            EXPECT_NEAR(spare.size.height / neighbour.size.height, 1.0f, 0.07f);
            EXPECT_NEAR(spare.size.width / neighbour.size.width, 1.0f, 0.07f);
        }
    }
}

// Uses 1.2, the top of the pulse. The tooth grows about its centre, so if it clears the rim at
// this size it clears it at the smaller ones. The top and both sides are measured, not the bottom.
TEST_P(Level2Art, TheUpperNewToothOnThePlateStaysClearOfItsRim) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    L->spareUpTooth->stopAllActions();
    L->spareUpTooth->setScale(1.2f * L->scaleX, 1.2f * L->scaleY);
    const engine::Rect plate = test::drawnBox(L->toothPlate);
    const engine::Rect tooth = test::drawnBox(L->spareUpTooth);
    // The tray's rim and its shine take its outer 18 units.
    EXPECT_LE(tooth.maxY(), plate.maxY() - 18.0f * L->scaleY);
    // The margin is in design units and each axis has its own scale, so the sides use scaleX and
    // the top scaleY. With scaleX at 1.5, the 18 units become 27.
    EXPECT_GE(tooth.minX(), plate.minX() + 18.0f * L->scaleX);
    EXPECT_LE(tooth.maxX(), plate.maxX() - 18.0f * L->scaleX);
}

// Samples the pictures point by point, first for gaps round the close-up, then for differences
// between its two layers. Only the first cavity's close-up is measured; the second uses the same
// two pictures at the same spot.
TEST_P(Level2Art, TheFillingCloseUpHidesTheMouthRoundItsUpperHalfAndShowsTwoStages) {
    Level2 t(GetParam());
    LevelScreen2* L = t.level;
    engine::Sprite* back = L->fillingPopup1Back;
    engine::Sprite* front = L->fillingPopup1Front;
    const engine::Rect mouth = test::drawnBox(L->lionOpenMouth);
    const float middle = back->position().y;
    int shown = 0, differ = 0, inside = 0;
    // Walks the mouth from the height of the close-up's centre up to the mouth's top in steps of
    // one. A point counts when the mouth draws there and the back picture does not.
    for (float x = mouth.minX(); x <= mouth.maxX(); x += 1.0f)
        for (float y = middle; y <= mouth.maxY(); y += 1.0f)
            if (test::drawsAt(L->lionOpenMouth, {x, y}) && !test::drawsAt(back, {x, y})) ++shown;
    EXPECT_EQ(shown, 0) << "points of the mouth showing round the top of the close-up's circle";
    const engine::Rect circle = test::drawnBox(back);
    for (float x = circle.minX(); x < circle.maxX(); x += 2.0f)
        for (float y = circle.minY(); y < circle.maxY(); y += 2.0f) {
            // The box round the circle has empty corners; they are left out so that inside counts
            // only points of the circle itself.
            if (!test::drawsAt(back, {x, y})) continue;
            ++inside;
            differ += test::colourUnder(back, {x, y}) != test::colourUnder(front, {x, y});
        }
    // More than a twentieth of the sampled points must differ in colour. With 9990 points the
    // whole-number division gives 499, so 500 are needed. If the back picture drew nothing, both
    // counts would be 0 and the check would still fail.
    EXPECT_GT(differ, inside / 20) << "the mended tooth looks unlike the one with the hole";
}

// The cavities are in upper teeth: in the close-up the tooth hangs from the gum at the lens's
// top, and the lens's bottom is clear glass, so it never reads as the lion's own lower lip, which
// lies just below the lens.
TEST(Level2Pictures, TheFillingCloseUpHangsTheToothFromTheTopAndShowsGlassAtTheBottom) {
    // The samples must equal these colours exactly, so repainting the gum or the glass in even a
    // slightly different shade means changing them here too.
    constexpr uint32_t kGum = 0xf07f8fff, kGlass = 0xd4f1fcff;
    for (const char* picture : {"L2_fillingtool01.png", "L2_fillingtool02.png"}) {
        const test::AlphaMap& lens = test::alphaMapOf(picture);
        // Rows count down from the top of the picture. In one 260 high, 260 / 12 is row 21, within
        // the gum, and the glass sample below falls on row 228.
        EXPECT_EQ(lens.colourAt(lens.width / 2, lens.height / 12), kGum) << picture;
        // The order of the sums matters: multiplying first keeps the fraction, while 16 / 26 on
        // its own would be 0 in whole numbers and sample the left edge. A picture 260 wide is read
        // at column 160.
        EXPECT_EQ(lens.colourAt(lens.width * 16 / 26, lens.height * 228 / 260), kGlass) << picture;
    }
}

// Two sizes of a 3:4 frame, two of a 9:16 frame and one taller 9:20 frame, so the art is tried
// both at different scales of one shape and at different shapes.
INSTANTIATE_TEST_SUITE_P(Frames, Level2Art,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1536, 2048},
                                           engine::Size{1080, 1920}, engine::Size{450, 800},
                                           engine::Size{1080, 2400}));

// One 3:4 frame and one 9:16 frame. The expected values are computed from each level's own scale,
// so another frame can be added here without touching the table.
INSTANTIATE_TEST_SUITE_P(Frames, Level2Layout,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920}));

}  // namespace
