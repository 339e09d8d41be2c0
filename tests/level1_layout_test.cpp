// Level 1 as it is built: every sprite of the scene in creation order, where it stands, how it is
// scaled and whether it shows; the state a fresh level starts in; what moves from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/pictures.hpp"
#include "engine/scheduler.hpp"
#include "level1_fixture.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen1;
using test::Level1;

// Only x is compared with this mark. It cannot clash with a real place, because no row has a
// negative x of its own.
constexpr float kCentre = -1;  // marks the rows placed at the centre of the visible area

// Holds a pointer to member instead of a sprite, so one constant table serves every level a test
// builds: L->*row.member finds the sprite in that level. The design point is turned into a screen
// point by at(), which lets the same row be checked on each frame size.
struct Row {
    Sprite* LevelScreen1::*member;
    const char* picture;
    Vec2 design;
    int z;
    bool hidden;
};

// Takes the bare member name and builds the pointer to member from it, which keeps each row on one
// line. It is undefined right after the table.
#define ROW(m, pic, x, y, z, hidden) \
    { &LevelScreen1::m, pic, {x, y}, z, hidden }
// The order of the rows is part of the test: among rows with equal z, an earlier row must be an
// earlier child of the layer. A sprite added to the level belongs at its place in the creation
// order here, and the expected row count changes with it.
const Row kRows[] = {
    ROW(background, "L1_bg.png", kCentre, kCentre, 0, false),
    ROW(holeCover, "L1_holeCover.png", 450.9f, 119.6f, 2, false),
    ROW(toolPanel, "L1_panel.png", 104.5f, 462.1f, 50, false),
    ROW(dog, "L1_dog.png", 454.9f, 524.0f, 5, false),
    ROW(dogEyes, "L1_dog_eyesAnim_01.png", 454.9f, 524.0f, 6, false),
    ROW(liceOverlay, "lice.png", 448.9f, 716.7f, 10, false),
    ROW(tornCollar, "tornedCollar.png", 502.8f, 423.1f, 11, false),
    ROW(fittedCollar, "Collar_fit.png", 498.8f, 424.1f, 12, true),
    ROW(dogNail1, "L1_dog_nail_01.png", 461.9f, 229.5f, 10, false),
    ROW(dogNail2, "L1_dog_nail_02.png", 500.8f, 230.5f, 10, false),
    ROW(dogNail3, "L1_dog_nail_03.png", 533.8f, 234.5f, 10, false),
    ROW(dirt1, "L1_dirty_part_01.png", 519.8f, 649.8f, 10, false),
    ROW(dirt2, "L1_dirty_part_02.png", 443.9f, 614.8f, 10, false),
    ROW(dirt3, "L1_dirty_part_03.png", 520.8f, 536.0f, 10, false),
    ROW(dirt4, "L1_dirty_part_04.png", 481.8f, 551.9f, 10, false),
    ROW(combIcon, "Comb_tool.png", 104, 760, 60, false),
    ROW(combHand, "Comb.png", 104, 760, 60, true),
    ROW(liceHint, "Left_Hand.png", 584, 746, 15, true),
    ROW(licePopupBg, "popup_bg.png", kCentre, kCentre, 100, true),
    ROW(licePopupBack, "L1_licesBack.png", 384, 420, 101, true),
    ROW(licePopupClose, "closeBtn.png", 623, 698, 102, true),
    ROW(hairFront, "L1_hairFront.png", 384, 420, 105, true),
    ROW(hairFrontCat, "L1_hairFrontCat.png", 384, 420, 104, true),
    ROW(louse1, "L1_lice1.png", 200, 645, 102, true),
    ROW(deadLouse1, "L1_liceDead1.png", 200, 645, 102, true),
    ROW(louse2, "L1_lice2.png", 378, 645, 103, true),
    ROW(deadLouse2, "L1_liceDead2.png", 378, 645, 103, true),
    ROW(louse3, "L1_lice3.png", 200, 645, 104, true),
    ROW(deadLouse3, "L1_liceDead3.png", 200, 645, 104, true),
    ROW(louse4, "L1_lice4.png", 388, 210, 102, true),
    ROW(deadLouse4, "L1_liceDead4.png", 388, 210, 102, true),
    ROW(louse5, "L1_lice5.png", 385, 550, 103, true),
    ROW(deadLouse5, "L1_liceDead5.png", 385, 550, 103, true),
    ROW(tool2Icon, "tool_02_Panel.png", 102, 612, 60, false),
    ROW(tool2Hand, "tool_02.png", 102, 612, 60, true),
    ROW(keyPopupBg, "popup_bg.png", kCentre, kCentre, 100, true),
    ROW(keyPopupBack, "L1_finding_key_back.png", 384, 420, 101, true),
    ROW(keyPopupClose, "closeBtn.png", 623, 698, 102, true),
    ROW(holeHint, "Left_Hand.png", 620, 100, 15, true),
    ROW(keys, "L1_keys.png", 383, 425, 105, true),
    ROW(leaf1, "L1_leaf1.png", 410, 361, 106, true),
    ROW(leaf2, "L1_leaf2.png", 481, 466, 106, true),
    ROW(leaf3, "L1_leaf3.png", 302, 377, 107, true),
    ROW(leaf4, "L1_leaf4.png", 367, 438, 107, true),
    ROW(leaf5, "L1_leaf5.png", 393, 535, 108, true),
    ROW(leaf6, "L1_leaf6.png", 310, 510, 108, true),
    ROW(leaf7, "L1_leaf7.png", 287, 427, 109, true),
    ROW(rock1, "L1_rock1.png", 317, 327, 110, true),
    ROW(rock2, "L1_rock2.png", 446, 428, 110, true),
    ROW(rock3, "L1_rock3.png", 293, 518, 110, true),
    ROW(rockHint, "Down_Hand.png", 450, 570, 115, true),
    ROW(collarIcon, "colarPanel.png", 106, 465, 60, false),
    ROW(nailToolIcon, "nail_tool.png", 111, 317, 60, false),
    ROW(nailToolHand, "nail_tool_01.png", 111, 317, 160, true),
    ROW(nailProbe, "dott_sprite.png", 0, 0, -1, false),  // parked, checked on its own
    ROW(nailPopupBg, "popup_bg.png", kCentre, kCentre, 100, true),
    ROW(nailPopupBack, "L1_popup_bg.png", 384, 420, 101, true),
    ROW(nailPopupClose, "closeBtn.png", 623, 698, 102, true),
    ROW(magnifier, "L1_magnifier.png", 384, 397, 105, true),
    ROW(nailHint, "Down_Hand.png", 496, 327, 15, true),
    ROW(leg1, "L1_leg_01.png", 384, 442, 106, true),
    ROW(leg1Nail1, "L1_leg_01_nail_01.png", 297, 406, 107, true),
    ROW(leg1Nail2, "L1_leg_01_nail_02.png", 368, 398, 107, true),
    ROW(leg1Nail3, "L1_leg_01_nail_03.png", 457, 393, 107, true),
    ROW(leg2, "L1_leg_02.png", 384, 443, 106, true),
    ROW(leg2Nail1, "L1_leg_02_nail_01.png", 317, 389, 107, true),
    ROW(leg2Nail2, "L1_leg_02_nail_02.png", 400, 393, 107, true),
    ROW(leg2Nail3, "L1_leg_02_nail_03.png", 468, 395, 107, true),
    ROW(leg3, "L1_leg_03.png", 384, 443, 106, true),
    ROW(leg3Nail1, "L1_leg_03_nail_01.png", 317, 389, 107, true),
    ROW(leg3Nail2, "L1_leg_03_nail_02.png", 400, 393, 107, true),
    ROW(leg3Nail3, "L1_leg_03_nail_03.png", 468, 395, 107, true),
    ROW(leg4, "L1_leg_04.png", 384, 438, 106, true),
    ROW(leg4Nail1, "L1_leg_04_nail_01.png", 297, 399, 107, true),
    ROW(leg4Nail2, "L1_leg_04_nail_02.png", 368, 389, 107, true),
    ROW(leg4Nail3, "L1_leg_04_nail_03.png", 446, 377, 107, true),
    ROW(spongeIcon, "sponge.png", 108, 173, 60, false),
    ROW(spongeHand, "sponge1.png", 108, 173, 160, true),
    ROW(dirtHint, "Down_Hand.png", 295, 734, 15, true),
};
#undef ROW

// The parameter is the frame size the level is built for, so every test below runs once for each
// frame listed at the end.
class Level1Layout : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level1Layout, SeventyNineRowsInCreationOrderPlacedAndScaled) {
    Level1 t(GetParam());
    LevelScreen1* L = t.level;
    // Catches a row lost from or added to the table, which the loop alone would not notice.
    ASSERT_EQ(std::size(kRows), 79u);
    // Gives the sprite's place among the layer's children. A negative result means it is not a
    // child at all, which the loop rules out before comparing places.
    auto indexOf = [&](const engine::Node* n) { return test::childIndex(*L, n); };
    const engine::Size visible = engine::director().visibleSize();
    for (size_t r = 0; r < std::size(kRows); ++r) {
        const Row& row = kRows[r];
        // Names the picture in any failure inside the loop. Some pictures, such as popup_bg.png
        // and closeBtn.png, serve three rows, so the name alone may not tell which one failed.
        SCOPED_TRACE(row.picture);
        Sprite* s = L->*row.member;
        // An assertion that ends the test, since the lines below would read through a null
        // pointer.
        ASSERT_NE(s, nullptr);
        ASSERT_GE(indexOf(s), 0) << "a child of the layer";
        EXPECT_EQ(s->pictureName(), row.picture);
        EXPECT_EQ(s->localZOrder(), row.z);
        EXPECT_EQ(s->isVisible(), !row.hidden);
        EXPECT_EQ(s->anchorPoint(), (Vec2{0.5f, 0.5f})) << "every sprite sits on its centre";
        // Matched by picture, which finds all three close buttons at once: they start at 120, and
        // every other sprite is fully opaque at 255.
        const bool closeButton = std::string(row.picture) == "closeBtn.png";
        EXPECT_EQ(s->opacity(), closeButton ? 120 : 255);
        // The probe stands at a raw screen point and has its own scale, so the checks below do not
        // fit it. Skipping the order check loses nothing, as no other row has z -1.
        if (row.member == &LevelScreen1::nailProbe) continue;
        // A centred row follows the visible area and not the design point: an area of 768 by 1024
        // gives (384, 512).
        const Vec2 expected = row.design.x == kCentre ? Vec2{visible.width / 2, visible.height / 2}
                                                      : t.at(row.design);
        EXPECT_NEAR(s->position().x, expected.x, 1e-3);
        EXPECT_NEAR(s->position().y, expected.y, 1e-3);
        // A running action may be changing the scale at this moment, as the comb's pulse does, so
        // only sprites at rest are held to the plain scale. The skip applies to every sprite with
        // an action, whatever the action does.
        if (s->runningActionCount() == 0) {  // the pulsing icon is checked below
            EXPECT_FLOAT_EQ(s->scaleX(), L->scaleX);
            EXPECT_FLOAT_EQ(s->scaleY(), L->scaleY);
        }
        // Creation order decides the drawing order among equal z.
        for (size_t earlier = 0; earlier < r; ++earlier) {
            // Rows with different z are left out because z alone orders them: leaf3 at 107 is
            // drawn over leaf2 at 106 whichever was made first. For equal z each row is compared
            // with all earlier ones, so a failure names both sprites of the wrong pair.
            if (kRows[earlier].z != row.z) continue;
            EXPECT_LT(indexOf(L->*kRows[earlier].member), indexOf(s))
                << kRows[earlier].picture << " is made before " << row.picture;
        }
    }
    // The three close buttons start dimmed.
    for (Sprite* close : {L->licePopupClose, L->keyPopupClose, L->nailPopupClose})
        EXPECT_EQ(close->opacity(), 120);
    // The probe: parked at the screen point (10000, 10000), 0.4 of the scale, visible behind all.
    EXPECT_EQ(L->nailProbe->position(), (Vec2{10000, 10000}));
    EXPECT_FLOAT_EQ(L->nailProbe->scaleX(), 0.4f * L->scaleX);
    EXPECT_FLOAT_EQ(L->nailProbe->scaleY(), 0.4f * L->scaleY);
    // After the 79 rows comes the frame's settings menu, drawn over the level.
    EXPECT_NE(L->settingsMenu, nullptr);
    // Above the tool icons at 60 and below the popup backgrounds at 100, so an open popup is drawn
    // over the menu.
    EXPECT_EQ(L->settingsMenu->localZOrder(), 90);
    // Its column has all five buttons: there is a next level after the dog.
    for (auto* item : {L->settingsItem, L->homeItem, L->musicItem, L->restartItem, L->nextItem})
        EXPECT_NE(item, nullptr);
}

TEST_P(Level1Layout, AFreshLevelStartsInTheCombStageWithNothingPending) {
    Level1 t(GetParam());
    LevelScreen1* L = t.level;
    // The comb stage is the only one open. The later stages are opened by play, so a flag already
    // set here would let the child skip ahead.
    EXPECT_TRUE(L->combStage);
    for (bool flag : {L->liceStage, L->liceCloseArmed, L->tool2Stage, L->keyPopupStage,
                      L->keyCloseArmed, L->collarStage, L->nailStage1, L->nailStage2, L->nailStage3,
                      L->nailStage4, L->nailCloseArmed1, L->nailCloseArmed2, L->nailCloseArmed3,
                      L->nailCloseArmed4, L->spongeStage})
        EXPECT_FALSE(flag);
    // Zero means that no tool is held; picking up tool 2, for example, makes it 4.
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(L->combReachedLice, 0);
    EXPECT_EQ(L->tool2ReachedHole, 0);
    EXPECT_EQ(L->keysFound, 0);
    EXPECT_EQ(L->scrubSoundOn, 0);
    EXPECT_EQ(L->starsEmitter, nullptr);
    for (int v : L->louseKilled) EXPECT_EQ(v, 0);
    for (int v : L->leafGone) EXPECT_EQ(v, 0);
    for (int v : L->rockGone) EXPECT_EQ(v, 0);
    for (int v : L->nailPopupShown) EXPECT_EQ(v, 0);
    for (int v : L->dirtDone) EXPECT_EQ(v, 0);
    for (const auto& leg : L->nailCut)
        for (int v : leg) EXPECT_EQ(v, 0);
    // Full opacity on all four patches goes with the zeros in dirtDone: nothing has been scrubbed
    // yet.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(L->dirt(n)->opacity(), 255);
    EXPECT_EQ(L->touchPoint, (Vec2{0, 0}));
    // Only callbacks aimed at the level are ruled out. Other targets may have timers pending, and
    // the actions that move the sprites from the start do not count as callbacks of the level.
    for (const auto& timer : engine::scheduler().pending())
        EXPECT_NE(timer.key.target, L) << "nothing is scheduled when the level starts";
}

TEST_P(Level1Layout, FromTheStartTheCombPulsesTheEyesBlinkTheHintsBobAndTheLiceCrawl) {
    Level1 t(GetParam());
    LevelScreen1* L = t.level;
    // Noted before any time passes, to prove below that the louse has really moved.
    const Vec2 louse1Start = L->louse1->position();
    t.h.advance(0.3);
    EXPECT_NEAR(L->combIcon->scaleY(), 1.1f * L->scaleY, 1e-4) << "the comb pulses";
    // The hint starts at x 584 and has moved 7.5 design units to the left by now. The tolerance
    // leaves room for the position falling between two frames.
    EXPECT_NEAR(L->liceHint->position().x, t.at({576.5f, 746}).x, 0.6f) << "hints bob, hidden";
    EXPECT_EQ(L->tool2Icon->runningActionCount(), 0u) << "only the comb pulses";
    EXPECT_EQ(L->dogEyes->pictureName(), "L1_dog_eyesAnim_01.png");
    // Brings the clock to 1.2 s, the middle of the second picture's turn from 0.8 to 1.6 s, so a
    // frame of rounding cannot change the answer.
    t.h.advance(0.9);
    EXPECT_EQ(L->dogEyes->pictureName(), "L1_dog_eyesAnim_02.png") << "eyes switch every 0.8 s";
    // Now at 2.0 s, the middle of the next turn, from 1.6 to 2.4 s, and also the end of the first
    // crawl of louse 1.
    t.h.advance(0.8);
    EXPECT_EQ(L->dogEyes->pictureName(), "L1_dog_eyesAnim_01.png");
    // Louse 1 takes 2.0 s to crawl down to (200, 210); its dead twin walks with it.
    EXPECT_NEAR(L->louse1->position().y, 210, 0.5f);
    EXPECT_EQ(L->deadLouse1->position(), L->louse1->position());
    EXPECT_NE(L->louse1->position(), louse1Start);
    EXPECT_FALSE(L->louse1->isVisible()) << "crawling hidden until the popup";
}

TEST_P(Level1Layout, ATouchOutsideEveryToolStartsNothing) {
    Level1 t(GetParam());
    LevelScreen1* L = t.level;
    // The path starts away from the tools and passes (450, 700), close to the lice at about (449,
    // 717). Without the comb in hand, crossing them must not count as combing.
    t.dragPath({t.at({400, 900}), t.at({450, 700}), t.at({300, 200})});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->combIcon->isVisible());
    EXPECT_FALSE(L->combHand->isVisible());
    EXPECT_TRUE(L->combStage);
    // The log line carries the last point of the path, which shows that the touches did reach the
    // level and were not simply lost. Both sides use std::to_string, so the digits match exactly.
    EXPECT_TRUE(t.h.logged("x==>" + std::to_string(t.at({300, 200}).x) + ",y==>" +
                           std::to_string(t.at({300, 200}).y)));
}

// Two shapes of screen, with width to height ratios of 0.75 and 0.45, so a position or scale that
// is right on only one of them fails. The four tests above become eight, told apart by the frame
// in their names.
INSTANTIATE_TEST_SUITE_P(Frames, Level1Layout,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 2400}),
                         test::FrameName());

}  // namespace
