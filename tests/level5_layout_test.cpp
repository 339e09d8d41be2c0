// Level 5 as it is built: every sprite of the scene in creation order, where it stands, how it is
// scaled, how opaque it is and whether it shows; the state a fresh level starts in; what moves
// from the start; the settings column of the last level (no next button); and what the child sees
// of the owl: its dirt and twigs on its feathers, sore eyes that the treatment makes clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/particles.hpp"
#include "engine/scheduler.hpp"
#include "level5_fixture.hpp"
#include "support/drawn_box.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen5;
using test::Level5;

// Design points go through t.at() to suit the frame. Parked sprites stand at (10000, 10000) on any
// frame, so that point must not be scaled.
enum Place { Design, Parked };

// What one sprite must look like in a freshly built level. The sprite is named by a pointer to
// member, so the table can be static and serve whichever level a test builds.
struct Row {
    Sprite* LevelScreen5::*member;
    const char* picture;
    Vec2 design;
    int z;
    bool hidden;
    int opacity;
    Place place;
    float scale;  // times (scaleX, scaleY)
};

// A sprite at a design point, at the level's own scale. The member's name is pasted in, so a
// renamed field breaks the build and not the test.
#define ROW(m, pic, x, y, z, hidden, opacity) \
    { &LevelScreen5::m, pic, {x, y}, z, hidden, opacity, Design, 1.0f }
// A probe is the tip of a tool, used for hit tests. It is not hidden: its far-off place, and z -1
// under the background's 0, keep it out of sight.
#define PROBE(m, scale) \
    { &LevelScreen5::m, "dott_sprite.png", {0, 0}, -1, false, 255, Parked, scale }

// Rows must stay in creation order, because the test below compares positions among the layer's
// children. Hidden and opacity are separate: cleanEyes is showing at opacity 0, ready to fade in,
// while newEyes is fully opaque but hidden until the laser is done.
const Row kRows[] = {
    ROW(background, "L5_bg.png", 384, 512, 0, false, 255),
    ROW(owl, "L5_owl.png", 492, 455, 2, false, 255),
    ROW(cleanEyes, "L5_clean_eyes_01.png", 467.86f, 698.69f, 3, false, 0),
    ROW(newEyes, "L5_new-eyes.png", 467.86f, 698.69f, 3, true, 255),
    ROW(dropLeft, "L5_eye_drop_01.png", 391.99f, 650.77f, 4, false, 0),
    ROW(dropRight, "L5_eye_drop_02.png", 552.72f, 692.70f, 4, false, 0),
    ROW(bodyDirt1, "L5_dirty_part_01.png", 364, 435, 5, false, 255),
    ROW(bodyDirt2, "L5_dirty_part_02.png", 600, 590, 5, false, 255),
    ROW(bodyDirt3, "L5_dirty_part_03.png", 232, 391, 5, false, 255),
    ROW(bodyDirt4, "L5_dirty_part_04.png", 441, 311, 5, false, 255),
    ROW(bodyDirt5, "L5_dirty_part_05.png", 362, 337, 5, false, 255),
    ROW(bodyDirt6, "L5_dirty_part_06.png", 549, 334, 5, false, 255),
    ROW(eyeDirtLeft, "dirty_part_01.png", 327, 680, 5, false, 255),
    ROW(eyeDirtRight, "dirty_part_02.png", 612, 728, 5, false, 255),
    ROW(toolPanel, "L1_panel.png", 104.46f, 462.08f, 50, false, 255),
    ROW(dropperIcon, "L5_eyedrop_tool-.png", 104, 757, 52, false, 255),
    ROW(dropperHand, "L5_eyedrop.png", 104, 757, 52, true, 255),
    PROBE(dropperProbe, 0.4f),
    ROW(dropArrowLeft, "arrow_up.png", 409, 579, 55, true, 255),
    ROW(dropArrowRight, "arrow_up.png", 566, 622, 55, true, 255),
    ROW(spongeIcon, "L5_sponge.png", 106, 615, 52, false, 255),
    ROW(spongeHand, "L5_sponge1.png", 106, 615, 52, true, 255),
    ROW(spongeArrowLeft, "arrow_down.png", 295, 821, 55, true, 255),
    ROW(spongeArrowRight, "arrow_down.png", 595, 870, 55, true, 255),
    ROW(laserIcon, "L5_lazer_tool.png", 104, 457, 52, false, 255),
    ROW(laserHand, "L5_lazer.png", 98, 457, 52, true, 255),
    ROW(laserBeam, "L5_lazer_particle.png", 98, 457, 52, true, 255),
    ROW(eyePopupBg, "popup_bg.png", 384, 512, 100, true, 255),
    ROW(eyePopupBack, "L5_01_eye_popup.png", 384, 400, 101, true, 255),
    ROW(eyePopupClose, "closeBtn.png", 611, 672, 102, true, 120),
    ROW(eyeSpot1, "L5_eyes_part_01.png", 474.85f, 427.14f, 105, true, 255),
    ROW(eyeSpot2, "L5_eyes_part_02.png", 450.89f, 316.32f, 105, true, 255),
    ROW(eyeSpot3, "L5_eyes_part_03.png", 339.07f, 311.33f, 105, true, 255),
    ROW(eyeSpot4, "L5_eyes_part_04.png", 299.14f, 406.17f, 105, true, 255),
    ROW(eyeSpot5, "L5_eyes_part_05.png", 371.02f, 482.05f, 105, true, 255),
    PROBE(laserProbe, 1.0f),
    ROW(eyePopupArrow, "arrow_down.png", 385, 560, 155, true, 255),
    ROW(tweezersIcon, "L3_tweezers.png", 107, 318, 52, false, 255),
    ROW(tweezersHand, "L3_tweezers_3.png", 107, 318, 52, true, 255),
    PROBE(tweezersProbe, 0.4f),
    ROW(debris1, "L5_dirty_part_07.png", 684, 435, 5, false, 255),
    ROW(debris2, "L5_dirty_part_07.png", 494, 374, 5, false, 255),
    ROW(debris3, "L5_dirty_part_07.png", 450, 239, 5, false, 255),
    ROW(debrisArrow1, "arrow_down.png", 704, 535, 55, true, 255),
    ROW(debrisArrow2, "arrow_down.png", 509, 477, 55, true, 255),
    ROW(debrisArrow3, "arrow_right.png", 369, 225, 55, true, 255),
    ROW(drierIcon, "L3_drier.png", 111, 167, 52, false, 255),
    ROW(drierHand, "L3_drier_1.png", 111, 167, 52, true, 255),
};
#undef ROW
#undef PROBE

class Level5Layout : public ::testing::TestWithParam<engine::Size> {};

// Walks the table against the built level, then checks the two nodes that are not in it, the air
// emitter and the settings menu.
TEST_P(Level5Layout, FortyNineRowsInCreationOrderPlacedScaledAndDimmedWhereTheyStartDim) {
    Level5 t(GetParam());
    LevelScreen5* L = t.level;
    // Checked first, since the loop only sees rows that exist: a row dropped by mistake would
    // otherwise go unnoticed.
    ASSERT_EQ(std::size(kRows), 48u) << "48 sprites and the air emitter";
    auto indexOf = [&](const engine::Node* n) { return test::childIndex(*L, n); };
    for (size_t r = 0; r < std::size(kRows); ++r) {
        const Row& row = kRows[r];
        Sprite* s = L->*row.member;
        ASSERT_NE(s, nullptr) << "row " << r + 1;
        SCOPED_TRACE("row " + std::to_string(r + 1) + " " + row.picture);
        ASSERT_GE(indexOf(s), 0) << "a child of the layer";
        // Creation order decides the drawing order among equal z.
        for (size_t earlier = 0; earlier < r; ++earlier) {
            // Between different z values the z decides what is drawn on top, so order matters only
            // among equals. A debris piece at z 5, for example, is compared with the eight dirt
            // sprites before it but not with the tools at 52.
            if (kRows[earlier].z != row.z) continue;
            EXPECT_LT(indexOf(L->*kRows[earlier].member), indexOf(s))
                << kRows[earlier].picture << " is made before " << row.picture;
        }
        EXPECT_EQ(s->pictureName(), row.picture);
        EXPECT_EQ(s->localZOrder(), row.z);
        EXPECT_EQ(s->isVisible(), !row.hidden);
        EXPECT_EQ(s->opacity(), row.opacity);
        EXPECT_EQ(s->anchorPoint(), (Vec2{0.5f, 0.5f}));
        // The parked point is compared as it stands, while a design point is first converted for
        // the frame under test.
        const Vec2 expected = row.place == Parked ? Vec2{10000, 10000} : t.at(row.design);
        EXPECT_NEAR(s->position().x, expected.x, 1e-3);
        EXPECT_NEAR(s->position().y, expected.y, 1e-3);
        // A running action may change the scale, so moving sprites such as the bobbing arrows are
        // passed over. The dropper pulses too, but no time has been advanced since the level was
        // built, so it still has its resting scale.
        if (s->runningActionCount() == 0 || s == L->dropperIcon) {
            // The two axes are checked apart because the level may stretch them differently. With
            // a level scaleX of 1.5, a probe of 0.4 must come out at 0.6.
            EXPECT_FLOAT_EQ(s->scaleX(), row.scale * L->scaleX);
            EXPECT_FLOAT_EQ(s->scaleY(), row.scale * L->scaleY);
        }
    }
    // Row 49: the air emitter, parked at the screen point (2000, 2000), uniform scale scaleX.
    ASSERT_NE(L->airEmitter, nullptr);
    ASSERT_GE(indexOf(L->airEmitter), 0);
    EXPECT_EQ(L->airEmitter->fileName(), "Air.plist");
    EXPECT_EQ(L->airEmitter->localZOrder(), 10);
    // This is a raw point, not passed through t.at(), so it is the same on both frames.
    EXPECT_EQ(L->airEmitter->position(), (Vec2{2000, 2000}));
    EXPECT_FLOAT_EQ(L->airEmitter->scaleX(), L->scaleX);
    EXPECT_FLOAT_EQ(L->airEmitter->scaleY(), L->scaleX);
    // Then the frame's settings menu, drawn over the level.
    ASSERT_GE(indexOf(L->settingsMenu), 0);
    // 90 is over the tools at 50 to 55 but under the close-up, which starts at 100, so the open
    // close-up covers the menu.
    EXPECT_EQ(L->settingsMenu->localZOrder(), 90);
}

// The stages hand over by flags, so exactly one of them may be up at the start. A second one would
// let a later tool answer too early.
TEST_P(Level5Layout, AFreshLevelStartsInTheDropperStageWithNothingPending) {
    Level5 t(GetParam());
    LevelScreen5* L = t.level;
    EXPECT_TRUE(L->dropperStage);
    for (bool flag :
         {L->spongeStage, L->laserStage, L->eyeCloseArmed, L->tweezersStage, L->drierStage})
        EXPECT_FALSE(flag);
    EXPECT_EQ(L->activeTool, 0);
    // These are ints used as marks, 0 for not yet; the laser test sees eyeSpotGone turn to 1 when
    // a spot is burnt away.
    for (int v :
         {L->leftDropDone, L->rightDropDone, L->leftEyeClean, L->rightEyeClean, L->scrubSoundOn})
        EXPECT_EQ(v, 0);
    for (int v : L->eyeSpotGone) EXPECT_EQ(v, 0);
    for (int v : L->debrisPicked) EXPECT_EQ(v, 0);
    for (int v : L->bodyDirtBlown) EXPECT_EQ(v, 0);
    EXPECT_EQ(L->tweezersAnimation, nullptr);
    EXPECT_EQ(L->tweezersAnimate, nullptr);
    EXPECT_EQ(L->touchPoint, (Vec2{0, 0}));
    // The scheduler is shared, so only timers aimed at this level count; others may be pending for
    // their own owners.
    for (const auto& timer : engine::scheduler().pending())
        EXPECT_NE(timer.key.target, L) << "nothing is scheduled when the level starts";
}

// Time is advanced in three parts, and the checks read the state at 0.3, 0.4 and 0.8 seconds from
// the start. Changing one part shifts the checks after it.
TEST_P(Level5Layout, FromTheStartTheDropperPulsesAndTheHiddenArrowsBob) {
    Level5 t(GetParam());
    LevelScreen5* L = t.level;
    for (Sprite* other : {L->spongeIcon, L->laserIcon, L->tweezersIcon, L->drierIcon})
        EXPECT_EQ(other->runningActionCount(), 0u) << "only the dropper pulses";
    t.h.advance(0.3);
    // At 0.3 seconds the pulse stands at 1.1 times the resting scale, on both axes.
    EXPECT_NEAR(L->dropperIcon->scaleX(), 1.1f * L->scaleX, 1e-4);
    EXPECT_NEAR(L->dropperIcon->scaleY(), 1.1f * L->scaleY, 1e-4);
    t.h.advance(0.1);
    // After 0.4 s every arrow is at its far point, hidden; the third stands still at first.
    struct Bob {
        // The arrow and the design point it reaches after 0.4 seconds. Its start is in kRows.
        Sprite* arrow;
        Vec2 far;
    };
    // Set against kRows, an arrow moves 10 units: dropArrowLeft from y 579 up to 589,
    // spongeArrowLeft from 821 down to 811. The picture does not settle the direction, for
    // eyePopupArrow uses arrow_down.png and yet goes up from 560 to 570.
    for (const Bob& b : {Bob{L->dropArrowLeft, {409, 589}}, Bob{L->dropArrowRight, {566, 632}},
                         Bob{L->spongeArrowLeft, {295, 811}}, Bob{L->spongeArrowRight, {595, 860}},
                         Bob{L->eyePopupArrow, {385, 570}}, Bob{L->debrisArrow1, {704, 525}},
                         Bob{L->debrisArrow2, {509, 467}}, Bob{L->debrisArrow3, {369, 225}}}) {
        SCOPED_TRACE(b.arrow->pictureName());
        EXPECT_FALSE(b.arrow->isVisible());
        EXPECT_NEAR(b.arrow->position().x, t.at(b.far).x, 0.05f);
        // The tolerance is wider than the layout test's 1e-3, as these places come from stepped
        // motion and not from a single assignment.
        EXPECT_NEAR(b.arrow->position().y, t.at(b.far).y, 0.05f);
    }
    // Now 0.8 seconds in: debrisArrow3 has gone from x 369 to 379, while debrisArrow1 is back at
    // its starting y of 535.
    t.h.advance(0.4);
    EXPECT_NEAR(L->debrisArrow3->position().x, t.at({379, 225}).x, 0.05f)
        << "the right arrow goes out in its second 0.4 s";
    EXPECT_NEAR(L->debrisArrow1->position().y, t.at({704, 535}).y, 0.05f) << "and the others back";
}

// This is the last level, so its traits switch the next button off and the item is never made.
// Code that uses nextItem has to allow for null here.
TEST_P(Level5Layout, TheColumnHasNoNextButtonAndTheSettingsButtonIsThird) {
    Level5 t(GetParam());
    LevelScreen5* L = t.level;
    EXPECT_EQ(L->nextItem, nullptr);
    ASSERT_NE(L->settingsItem, nullptr);
    EXPECT_EQ(L->settingsItem->localZOrder(), 3);
    EXPECT_FALSE(L->traits().hasNext);
    EXPECT_TRUE(L->traits().hasBell);
}

// The drag goes from (400, 900) to (300, 200), well to the right of the tool icons near x 104 to
// 111. It crosses the owl and its dirt with the dropper on offer, and still must not pick it up.
TEST_P(Level5Layout, ATouchOutsideEveryToolStartsNothing) {
    Level5 t(GetParam());
    LevelScreen5* L = t.level;
    t.h.touchBegan(t.at({400, 900}));
    t.moveTo(t.at({400, 900}), t.at({300, 200}));
    t.lift(t.at({300, 200}));
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->dropperIcon->isVisible());
    EXPECT_FALSE(L->dropperHand->isVisible());
    // Still parked: the probe may follow the finger only while its tool is held, or it could touch
    // a drop with no dropper in hand.
    EXPECT_EQ(L->dropperProbe->position(), (Vec2{10000, 10000}));
    // The touch point is logged even when no tool is held. Both sides format with std::to_string,
    // so the text matches to its six decimals.
    EXPECT_TRUE(t.h.logged("x==>" + std::to_string(t.at({300, 200}).x) + ",y==>" +
                           std::to_string(t.at({300, 200}).y)));
}

// The body of a TEST_P runs only through an instantiation, here once on a 3:4 frame and once on a
// 9:16 one.
INSTANTIATE_TEST_SUITE_P(Frames, Level5Layout,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920}));

// ---- what the child sees of the owl ---------------------------------------------------------

constexpr uint32_t kRed = 0xff6b6bff;  // the palette's red, fully opaque
// Colours are compared whole, alpha included, so a blended pixel on an edge counts as neither red
// nor white.
constexpr uint32_t kWhite = 0xffffffffu;

// Its cases run under the suite name Frames/Level5Pictures, which is why the plain TESTs further
// down can use the name Level5Pictures without this fixture.
class Level5Pictures : public ::testing::TestWithParam<engine::Size> {};

// The owl and the pieces are placed separately, so a moved or redrawn owl can leave a piece
// hanging in the air. Only the piece's own position is tested; its edges may reach past the
// feathers.
TEST_P(Level5Pictures, EveryDirtPatchAndTwigSitsOnTheOwlNotInTheAirBesideIt) {
    Level5 t(GetParam());
    LevelScreen5* L = t.level;
    std::vector<Sprite*> pieces{L->bodyDirt1, L->bodyDirt2, L->bodyDirt3,   L->bodyDirt4,
                                L->bodyDirt5, L->bodyDirt6, L->eyeDirtLeft, L->eyeDirtRight};
    for (int k = 1; k <= 3; ++k) pieces.push_back(L->debris(k));
    for (const Sprite* piece : pieces) {
        // The pixel is used only in the failure message, to show where in the owl's picture the
        // point fell.
        const auto [x, y] = test::pixelUnder(L->owl, piece->position());
        SCOPED_TRACE(piece->pictureName() + " at " + std::to_string(x) + ", " + std::to_string(y) +
                     " of the owl");
        EXPECT_TRUE(test::drawsAt(L->owl, piece->position())) << "its layout point is on the owl";
    }
}

// Three shapes, 3:4, 9:16 and 9:20, the first two at two sizes each, so both stretching and plain
// scaling are covered.
INSTANTIATE_TEST_SUITE_P(Frames, Level5Pictures,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1536, 2048},
                                           engine::Size{1080, 1920}, engine::Size{1080, 2400},
                                           engine::Size{450, 800}),
                         test::FrameName());

// The eyes tell the story: sore, red-rimmed eyes of the owl's own at the start; the clean eyes
// that fade in over them after the drops are clear (white, no red) and hide the sore ones wholly;
// so do the new eyes after the laser.
TEST(Level5Pictures, TheOwlsEyesAreSoreAtTheStartAndClearOnceTreated) {
    Level5 t;
    LevelScreen5* L = t.level;
    const test::AlphaMap& clean = test::alphaMapOf("L5_clean_eyes_01.png");
    const test::AlphaMap& fresh = test::alphaMapOf("L5_new-eyes.png");
    // The circles do not meet: around x 80 the columns run from 16 to 144, around x 240 from 176
    // to 304.
    constexpr int kEyeRadius = 64;  // the sore eye's drawing, around each eye's centre
    for (int eyeX : {80, 240}) {
        SCOPED_TRACE(eyeX == 80 ? "left eye" : "right eye");
        // The eye's centre in the eyes pictures (x 80 or 240, y 80) and on the layer.
        const engine::Rect eyes = L->cleanEyes->boundingBox();
        // Layer units for one pixel of the picture: a box 160 wide over a picture 320 wide gives
        // 0.5. The clean eyes are at opacity 0 now, but their box already has its final place and
        // size.
        const float unitX = eyes.size.width / float(clean.width);
        const float unitY = eyes.size.height / float(clean.height);
        int soreRed = 0, cleanRed = 0, cleanWhite = 0, freshRed = 0, uncovered = 0;
        for (int dy = -kEyeRadius; dy <= kEyeRadius; ++dy)
            for (int dx = -kEyeRadius; dx <= kEyeRadius; ++dx) {
                // Corners of the square are left out, which leaves about 12,900 pixels for each
                // eye.
                if (dx * dx + dy * dy > kEyeRadius * kEyeRadius) continue;
                const int x = eyeX + dx, y = 80 + dy;
                // The half aims at the middle of the pixel. Picture rows count down from the top
                // while the layer's y goes up, so y is taken from maxY: row 0 lies half a pixel
                // below the top edge.
                const engine::Vec2 onLayer{eyes.minX() + (float(x) + 0.5f) * unitX,
                                           eyes.maxY() - (float(y) + 0.5f) * unitY};
                // Each comparison adds 1 when true. This one reads the owl's own picture at the
                // layer point, while the lines below read the eye pictures directly by pixel.
                soreRed += test::colourUnder(L->owl, onLayer) == kRed;
                // Even a slightly see-through pixel counts, since the sore eye would show through
                // it. Both pictures add to one count and are read at the same x and y, so they
                // must share one layout.
                uncovered += clean.at(x, y) < 255;
                uncovered += fresh.at(x, y) < 255;
                cleanRed += clean.colourAt(x, y) == kRed;
                freshRed += fresh.colourAt(x, y) == kRed;
                cleanWhite += clean.colourAt(x, y) == kWhite;
            }
        // 2000 is roughly a sixth of the circle, so a few stray red pixels do not pass for a sore
        // eye.
        EXPECT_GT(soreRed, 2000) << "the owl's own eye is rimmed red";
        EXPECT_EQ(uncovered, 0) << "the treated eyes hide the sore eye wholly";
        EXPECT_EQ(cleanRed, 0) << "no red in the clean eye";
        EXPECT_EQ(freshRed, 0) << "no red in the new eye";
        // Without this, a clean eye drawn shut or in some other colour would still pass the checks
        // for no red and no gaps.
        EXPECT_GT(cleanWhite, 3000) << "the clean eye is wide open and white";
    }
}

// In the laser close-up the eye's white keeps clear of the card's sides: along the eye's middle
// row, the first and last 30 units of the card are frame and feathers, not white.
TEST(Level5Pictures, TheLaserCloseUpsEyeWhiteIsWholeInsideTheCard) {
    // Read straight from the picture, with no level built, so columns and rows here are pixels of
    // the card.
    const test::AlphaMap& p = test::alphaMapOf("L5_01_eye_popup.png");
    const int row = 280;
    int whiteNearSides = 0, white = 0;
    for (int x = 0; x < p.width; ++x) {
        const bool isWhite = p.colourAt(x, row) == kWhite;
        white += isWhite;
        // For a card 400 pixels wide these are columns 0 to 29 and 370 to 399.
        if (x < 30 || x >= p.width - 30) whiteNearSides += isWhite;
    }
    EXPECT_EQ(whiteNearSides, 0);
    // This also guards the check above, which would pass on nothing if row 280 missed the eye.
    EXPECT_GT(white, 40) << "the white shows on both sides of the iris";
}

}  // namespace
