// Level 4 as it is built: every sprite of the scene in creation order, where it stands, how it is
// scaled and whether it shows; the state a fresh level starts in; what moves from the start; and
// what the child sees of the pictures: the germs, pieces and picked splinters inside their cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particles.hpp"
#include "engine/scheduler.hpp"
#include "level4_fixture.hpp"
#include "support/drawn_box.hpp"

namespace {

using engine::Node;
using engine::Sprite;
using engine::Vec2;
using game::LevelScreen4;
using test::Level4;

// No real row has a negative x, so -1 cannot be mistaken for a place. In a row marked this way the
// design's y is not a coordinate but the probe's share of the frame's scale: 0.7 for removerProbe
// and 0.4 for tweezersProbe.
constexpr float kParkedProbe = -1;  // marks the probes, parked at a screen point

// One expected sprite. The member is kept as a pointer to member, so a single constant table
// serves the fresh level that each test builds. The place is in design units and goes through at()
// before it is compared with a screen position.
struct Row {
    Sprite* LevelScreen4::*member;
    const char* picture;
    Vec2 design;
    int z;
    bool hidden;
};

#define ROW(m, pic, x, y, z, hidden) \
    { &LevelScreen4::m, pic, {x, y}, z, hidden }
// The order of the rows is itself an expectation: among rows of equal z, an earlier row must come
// earlier in the level's children. A new sprite therefore belongs at its place in creation order,
// not at the end. The splashes and gelPatch are listed as not hidden because they are visible
// nodes with opacity 0.
const Row kRows[] = {
    ROW(background, "L4_bg.png", 384, 512, 0, false),
    ROW(sadPig, "L4_sad_pig.png", 477, 478, 2, false),
    ROW(happyPig, "L4_happy_pig.png", 477, 478, 2, true),
    ROW(toolPanel, "L1_panel.png", 104.46f, 462.08f, 50, false),
    ROW(gelIcon, "L4_gel_tool.png", 104, 757, 52, false),
    ROW(gelHand, "L4_gel.png", 104, 757, 52, true),
    ROW(gelPatch, "L4_gel_part.png", 461, 352, 5, false),
    ROW(pigArrow, "arrow_down.png", 455, 466, 55, true),
    ROW(magnetIcon, "L4_magnet_tool.png", 106, 615, 52, false),
    ROW(magnetHand, "L4_magnet.png", 106, 615, 52, true),
    ROW(magnetPopupBg, "popup_bg.png", 384, 512, 100, true),
    ROW(magnetPopupBack, "L4_01_popup.png", 384, 400, 101, true),
    ROW(magnetPopupClose, "closeBtn.png", 611, 672, 102, true),
    ROW(magnetDirt1, "L4_01_dirt_part_01.png", 370, 538, 102, true),
    ROW(magnetDirt2, "L4_01_dirt_part_02.png", 360, 443, 102, true),
    ROW(magnetDirt3, "L4_01_dirt_part_03.png", 356, 366, 102, true),
    ROW(magnetDirt4, "L4_01_dirt_part_04.png", 358, 270, 102, true),
    ROW(magnetDirt5, "L4_01_dirt_part_05.png", 394, 172, 102, true),
    ROW(magnetArrow1, "arrow_right.png", 302, 534, 103, true),
    ROW(magnetArrow2, "arrow_left.png", 427, 449, 103, true),
    ROW(magnetArrow3, "arrow_right.png", 284, 372, 103, true),
    ROW(magnetArrow4, "arrow_left.png", 427, 265, 103, true),
    ROW(magnetArrow5, "arrow_right.png", 312, 164, 103, true),
    ROW(removerIcon, "L4_dirt_remover_tool.png", 104, 469, 52, false),
    ROW(removerHand, "L4_dirt_remover.png", 104, 469, 52, true),
    ROW(removerPopupBg, "popup_bg.png", 384, 512, 100, true),
    ROW(removerPopupBack, "L4_03_popup_bg.png", 384, 400, 101, true),
    ROW(removerPopupClose, "closeBtn.png", 611, 672, 102, true),
    ROW(removerDirt1, "L4_03_dirt_part_01.png", 339, 492, 102, true),
    ROW(removerDirt2, "L4_03_dirt_part_02.png", 502, 521, 102, true),
    ROW(removerDirt3, "L4_03_dirt_part_03.png", 334, 422, 102, true),
    ROW(removerDirt4, "L4_03_dirt_part_04.png", 349, 330, 102, true),
    ROW(removerDirt5, "L4_03_dirt_part_05.png", 423, 271, 102, true),
    ROW(removerDirt6, "L4_03_dirt_part_06.png", 339, 218, 102, true),
    ROW(removerDirt7, "L4_03_dirt_part_07.png", 196, 369, 102, true),
    ROW(removerDirt8, "L4_03_dirt_part_08.png", 571, 259, 102, true),
    ROW(removerDirt9, "L4_03_dirt_part_09.png", 544, 357, 102, true),
    ROW(removerArrow, "arrow_down.png", 399, 550, 105, true),
    ROW(removerProbe, "dott_sprite.png", kParkedProbe, 0.7f, -1, false),
    ROW(tweezersIcon, "L3_tweezers.png", 107, 318, 52, false),
    ROW(tweezersHand, "L3_tweezers_3.png", 107, 318, 52, true),
    ROW(tweezersProbe, "dott_sprite.png", kParkedProbe, 0.4f, -1, false),
    ROW(tweezersPopupBg, "popup_bg.png", 384, 512, 100, true),
    ROW(tweezersPopupBack, "L4_02_popup_bg.png", 384, 400, 101, true),
    ROW(tweezersPopupClose, "closeBtn.png", 611, 672, 102, true),
    ROW(tweezersDirt1, "L4_02_dirt_part_01.png", 348, 548, 102, true),
    ROW(tweezersDirt2, "L4_02_dirt_part_02.png", 468, 515, 102, true),
    ROW(tweezersDirt3, "L4_02_dirt_part_03.png", 383, 425, 102, true),
    ROW(tweezersDirt4, "L4_02_dirt_part_04.png", 569, 498, 102, true),
    ROW(tweezersDirt5, "L4_02_dirt_part_05.png", 466, 291, 102, true),
    ROW(tweezersDirt6, "L4_02_dirt_part_06.png", 339, 298, 102, true),
    ROW(tweezersArrow1, "arrow_right.png", 284, 550, 103, true),
    ROW(tweezersArrow2, "arrow_right.png", 383, 512, 103, true),
    ROW(tweezersArrow3, "arrow_right.png", 287, 420, 103, true),
    ROW(tweezersArrow4, "arrow_right.png", 490, 499, 103, true),
    ROW(tweezersArrow5, "arrow_right.png", 374, 274, 103, true),
    ROW(tweezersArrow6, "arrow_right.png", 249, 284, 103, true),
    ROW(drierIcon, "L3_drier.png", 111, 167, 52, false),
    ROW(drierHand, "L3_drier_1.png", 111, 167, 52, true),
    ROW(drierPopupBg, "popup_bg.png", 384, 512, 100, true),
    ROW(drierPopupBack, "L4_03_popup_bg.png", 384, 400, 101, true),
    ROW(drierPopupClose, "closeBtn.png", 611, 672, 102, true),
    ROW(germ1, "L4_03_throat-germ1-hd.png", 402, 493, 103, true),
    ROW(germSplash1, "L4_03_throat-germ1-splash-hd.png", 402, 493, 104, false),
    ROW(germ2, "L4_03_throat-germ2-hd.png", 259, 371, 103, true),
    ROW(germSplash2, "L4_03_throat-germ2-splash-hd.png", 259, 371, 104, false),
    ROW(germ3, "L4_03_throat-germ3-hd.png", 496, 363, 103, true),
    ROW(germSplash3, "L4_03_throat-germ3-splash-hd.png", 496, 363, 104, false),
    ROW(germ4, "L4_03_throat-germ4-hd.png", 259, 178, 103, true),
    ROW(germSplash4, "L4_03_throat-germ4-splash-hd.png", 259, 178, 104, false),
    ROW(germ5, "L4_03_throat-germ5-hd.png", 454, 200, 103, true),
    ROW(germSplash5, "L4_03_throat-germ5-splash-hd.png", 454, 200, 104, false),
};
#undef ROW

class Level4Layout : public ::testing::TestWithParam<engine::Size> {};

// Finds a node by identity among the level's direct children. It gives -1 for a node that is not
// one of them, so callers must rule that out before comparing two indices.
int indexIn(const LevelScreen4* L, const Node* n) {
    const auto& children = L->children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == n) return int(i);
    return -1;
}

TEST_P(Level4Layout, SeventyTwoSpritesThenTheAirInCreationOrderPlacedAndScaled) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    // Ties the table to the number in the test's name, so a row dropped by mistake fails here
    // instead of quietly leaving its sprite unchecked.
    ASSERT_EQ(std::size(kRows), 72u);
    for (size_t r = 0; r < std::size(kRows); ++r) {
        const Row& row = kRows[r];
        SCOPED_TRACE(std::to_string(r + 1) + " " + row.picture);
        Sprite* s = L->*row.member;
        ASSERT_NE(s, nullptr);
        const int index = indexIn(L, s);
        // This has to stop the test: with an index of -1 the order checks below would fail for
        // every earlier row of the same z and bury the real cause.
        ASSERT_GE(index, 0) << "a child of the layer";
        // Creation order decides the drawing order among equal z.
        for (size_t earlier = 0; earlier < r; ++earlier) {
            // Rows of different z are skipped, since there z decides what is drawn on top. For
            // example, magnetIcon at z 52 is compared with gelIcon and gelHand, but not with
            // pigArrow at 55.
            if (kRows[earlier].z != row.z) continue;
            EXPECT_LT(indexIn(L, L->*kRows[earlier].member), index)
                << kRows[earlier].picture << " is made before " << row.picture;
        }
        EXPECT_EQ(s->pictureName(), row.picture);
        EXPECT_EQ(s->localZOrder(), row.z);
        EXPECT_EQ(s->isVisible(), !row.hidden);
        EXPECT_EQ(s->anchorPoint(), (Vec2{0.5f, 0.5f}));
        // The exact float comparison holds because the row stores this same constant unchanged.
        // Probes leave the loop early, as their y is a scale and must not be run through at().
        if (row.design.x == kParkedProbe) {
            // A probe: parked at the screen point (10000, 10000), at its share of the scale.
            EXPECT_EQ(s->position(), (Vec2{10000, 10000}));
            EXPECT_FLOAT_EQ(s->scaleX(), row.design.y * L->scaleX);
            EXPECT_FLOAT_EQ(s->scaleY(), row.design.y * L->scaleY);
            continue;
        }
        // The clock has not been advanced yet, so even the sprites with running actions, such as
        // the arrows and the germs, still stand at their starting places.
        EXPECT_NEAR(s->position().x, t.at(row.design).x, 1e-3);
        EXPECT_NEAR(s->position().y, t.at(row.design).y, 1e-3);
        // A running action may be changing the scale, as the gel's pulse does, so the scale is
        // checked on sprites with no action. The pig's arrow is let in although it has one,
        // because its action moves it and leaves the scale alone.
        if (s->runningActionCount() == 0 || row.member == &LevelScreen4::pigArrow) {
            EXPECT_FLOAT_EQ(s->scaleX(), L->scaleX);
            EXPECT_FLOAT_EQ(s->scaleY(), L->scaleY);
        }
        const std::string picture = row.picture;
        const bool transparent =
            row.member == &LevelScreen4::gelPatch || picture.find("splash") != std::string::npos;
        // The nested choice reads from the left: the close buttons are expected dimmed at 120,
        // gelPatch and the five splashes fully transparent at 0, and the remaining sprites opaque
        // at 255.
        EXPECT_EQ(s->opacity(), picture == "closeBtn.png" ? 120 : transparent ? 0 : 255);
    }
    // Row 73: the air, parked at the screen point (2000, 2000) with the uniform scale scaleX.
    ASSERT_NE(L->airEmitter, nullptr);
    // The two nodes must be neighbours among the children, so a sprite slipped in between them
    // would fail here even if its own row were right.
    EXPECT_EQ(indexIn(L, L->airEmitter), indexIn(L, L->gelPatch) + 1)
        << "drawn right over the gel layer";
    EXPECT_EQ(L->airEmitter->fileName(), "Air.plist");
    EXPECT_EQ(L->airEmitter->localZOrder(), 10);
    EXPECT_EQ(L->airEmitter->position(), (Vec2{2000, 2000}));
    EXPECT_FLOAT_EQ(L->airEmitter->scaleX(), L->scaleX);
    EXPECT_FLOAT_EQ(L->airEmitter->scaleY(), L->scaleX);
    // Then the frame's settings menu, drawn over the level.
    EXPECT_EQ(L->settingsMenu->localZOrder(), 90);
    EXPECT_NE(L->nextItem, nullptr) << "the pig's column has a next button";
}

TEST_P(Level4Layout, AFreshLevelStartsInTheGelStageWithNothingPending) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    EXPECT_TRUE(L->gelStage);
    for (bool flag : {L->magnetStage, L->magnetDirt1Ready, L->magnetDirt2Ready, L->magnetDirt3Ready,
                      L->magnetDirt4Ready, L->magnetDirt5Ready, L->magnetCloseArmed,
                      L->removerStage, L->removerCloseArmed, L->tweezersStage,
                      L->tweezersCloseArmed, L->drierStage, L->drierCloseArmed})
        EXPECT_FALSE(flag);
    for (int v : {L->gelDone, L->magnetPopupShown, L->removerPopupShown, L->tweezersPopupShown,
                  L->activeTool, L->scrubSoundOn})
        EXPECT_EQ(v, 0);
    for (int v : L->removerDirtGone) EXPECT_EQ(v, 0);
    for (int v : L->tweezersDirtPicked) EXPECT_EQ(v, 0);
    for (int v : L->germBlown) EXPECT_EQ(v, 0);
    EXPECT_EQ(L->tweezersAnimation, nullptr);
    EXPECT_EQ(L->tweezersAnimate, nullptr);
    EXPECT_EQ(L->touchPoint, (Vec2{0, 0}));
    EXPECT_EQ(L->traits().number, 4);
    EXPECT_TRUE(L->traits().hasNext);
    EXPECT_TRUE(L->traits().hasBell);
    // The scheduler is shared by the whole engine and may hold timers of other objects, so only
    // those whose target is this level count against it.
    for (const auto& timer : engine::scheduler().pending())
        EXPECT_NE(timer.key.target, L) << "nothing is scheduled when the level starts";
}

TEST_P(Level4Layout, FromTheStartTheGelPulsesTheArrowsBobAndTheGermsWanderWithTheirSplashes) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    // A third of a second is enough for the pulse to reach 1.1 times the frame's scale and for the
    // arrows to have left their starting places.
    t.h.advance(0.3);
    EXPECT_NEAR(L->gelIcon->scaleY(), 1.1f * L->scaleY, 1e-4) << "the gel pulses";
    for (Sprite* other : {L->magnetIcon, L->removerIcon, L->tweezersIcon, L->drierIcon})
        EXPECT_EQ(other->runningActionCount(), 0u) << "only the gel pulses";
    // Every arrow bobs while hidden: the pig's arrow 10 down, the others 10 sideways.
    EXPECT_NEAR(L->pigArrow->position().y, t.at({455, 473.5f}).y, 0.6f);
    // Only the direction is checked here, and it follows the picture: magnetArrow1 is an
    // arrow_right and must have gained x, while magnetArrow4 is an arrow_left and must have lost
    // it.
    EXPECT_GT(L->magnetArrow1->position().x, t.at({302, 534}).x);
    EXPECT_LT(L->magnetArrow4->position().x, t.at({427, 265}).x) << "arrow 4 bobs to the left";
    EXPECT_GT(L->tweezersArrow6->position().x, t.at({249, 284}).x);
    EXPECT_LT(L->removerArrow->position().y, t.at({399, 550}).y);
    // Germ 1 takes 2.0 s to walk down to (200, 210), its splash with it, each driven on its own.
    t.h.advance(1.7);
    // With the 0.3 s above, 1.7 s makes the 2.0 s of germ 1's first leg. A germ and its splash run
    // separate actions, so equal positions mean that both follow the same path at the same pace.
    // If one path were changed alone, the splash would flash away from its germ.
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(L->germSplash(k)->position(), L->germ(k)->position());
        EXPECT_EQ(L->germ(k)->runningActionCount(), 1u);
        EXPECT_EQ(L->germSplash(k)->runningActionCount(), 1u);
        EXPECT_FALSE(L->germ(k)->isVisible()) << "wandering hidden until the throat opens";
    }
    EXPECT_NEAR(L->germ1->position().x, t.at({200, 210}).x, 0.5f);
    EXPECT_NEAR(L->germ1->position().y, t.at({200, 210}).y, 0.5f);
}

TEST_P(Level4Layout, ATouchOutsideEveryToolStartsNothing) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    // The drag starts to the right of the tool icons, which stand near x 104 to 111, and then
    // crosses the pig. The layer must stay at 0 because rubbing needs a tool picked up at the
    // press, not just a finger over the pig.
    t.dragPath({t.at({400, 900}), t.pig(), t.at({300, 200})});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->gelIcon->isVisible());
    EXPECT_FALSE(L->gelHand->isVisible());
    EXPECT_EQ(L->gelPatch->opacity(), 0);
    EXPECT_TRUE(t.loopsSounding().empty());
    // The expected text is built from the last point of the drag with the same conversion to six
    // decimals, so the logged position has to match to that precision.
    EXPECT_TRUE(t.h.logged("x==>" + std::to_string(t.at({300, 200}).x) + ",y==>" +
                           std::to_string(t.at({300, 200}).y)));
}

// The two frames differ in their ratio of width to height, 3:4 against 9:16, so a mix-up of the
// horizontal and vertical scales that goes unnoticed on one can show on the other.
INSTANTIATE_TEST_SUITE_P(Frames, Level4Layout,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920}),
                         test::FrameName());

// ---- what the child sees in the close-ups ---------------------------------------------------

// A close-up card's inside: its picture is clipped 10 units in from every side, inside the frame.
constexpr float kCardFrame = 10;

// The bounding box is already in screen units while the frame is 10 picture units wide, so the
// inset is scaled on each axis first. At a scale of 1.5 it is 15 on each side, and the inside is
// 30 narrower than the box.
engine::Rect cardInside(const Sprite* card) {
    const engine::Rect box = card->boundingBox();
    const float inX = kCardFrame * card->scaleX(), inY = kCardFrame * card->scaleY();
    return engine::Rect(box.minX() + inX, box.minY() + inY, box.size.width - 2 * inX,
                        box.size.height - 2 * inY);
}

bool holds(const engine::Rect& outer, const engine::Rect& inner) {
    constexpr float kSlack = 0.01f;
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

std::string describe(const engine::Rect& r) {
    return "(" + std::to_string(r.minX()) + ".." + std::to_string(r.maxX()) + ", " +
           std::to_string(r.minY()) + ".." + std::to_string(r.maxY()) + ")";
}

class Level4Pictures : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level4Pictures, TheGermsAndTheirSplashesStayInsideTheThroatCloseUpAllAlongTheirPaths) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    // The card stands still, so its inside is worked out once, before the germs are followed.
    // Neither the card nor the germs need to be shown for this: the throat is not opened in this
    // test.
    const engine::Rect inside = cardInside(L->drierPopupBack);
    // The longest path takes 7.5 s; walk a little more than one round of every path.
    for (int step = 0; step <= 170; ++step) {
        // Each sample is checked before the clock moves on, so step 0 covers the starting places
        // and step 170 the places at 8.5 s, one second beyond the longest round. Samples lie 0.05
        // s apart, close enough to follow a germ along its path and not just at its corners.
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE("germ " + std::to_string(k) + " at " + std::to_string(step * 0.05) + " s");
            const engine::Rect germ = test::drawnBox(L->germ(k));
            // A germ that leaves the card would fail in many samples in a row, so the first one
            // ends the test, and the trace names the germ and the time.
            ASSERT_TRUE(holds(inside, germ))
                << "germ " << describe(germ) << " outside the card's inside " << describe(inside);
            const engine::Rect flash = test::drawnBox(L->germSplash(k));
            ASSERT_TRUE(holds(inside, flash))
                << "splash " << describe(flash) << " outside " << describe(inside);
        }
        t.h.advance(0.05);
    }
}

TEST_P(Level4Pictures, EveryPieceOfTheThreeCloseUpsShowsInsideItsCard) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    // Pairs a card with the level's accessor for its pieces. The accessor counts from 1, so the
    // loop below runs from 1 up to and including the number of pieces.
    struct Card {
        Sprite* back;
        Sprite* (LevelScreen4::*piece)(int) const;
        int pieces;
    };
    const Card cards[] = {{L->magnetPopupBack, &LevelScreen4::magnetDirt, 5},
                          {L->removerPopupBack, &LevelScreen4::removerDirt, 9},
                          {L->tweezersPopupBack, &LevelScreen4::tweezersDirt, 6}};
    for (const Card& c : cards) {
        // Nothing has been played yet, so the pieces are measured where the level first puts them,
        // with the close-ups still closed.
        const engine::Rect inside = cardInside(c.back);
        for (int k = 1; k <= c.pieces; ++k) {
            const Sprite* piece = (L->*c.piece)(k);
            SCOPED_TRACE(piece->pictureName());
            const engine::Rect drawn = test::drawnBox(piece);
            EXPECT_TRUE(holds(inside, drawn)) << describe(drawn) << " outside " << describe(inside)
                                              << " of " << c.back->pictureName();
        }
    }
}

TEST_P(Level4Pictures, ThePickedSplintersLieOnTheDishNotAcrossTheRumpsOutline) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    // The splinters reach the dish only by being picked, so the three earlier stages are played
    // through first, using the same touches as a child would.
    t.playToTweezers();
    t.pick({1, 2, 3, 4, 5, 6});
    t.h.advance(0.6);  // each has shrunk to its half size
    // The steel dish of the rump card: x 149 to 289, y 498 to 542 from its top left.
    const Sprite* card = L->tweezersPopupBack;
    const engine::Rect box = card->boundingBox();
    // The dish is measured from the picture's top left with y going down, while the screen's y
    // goes up. Its lower edge is therefore 542 units below the card's top, its width is 289 - 149
    // = 140 and its height 542 - 498 = 44.
    const engine::Rect dish(box.minX() + 149 * card->scaleX(), box.maxY() - 542 * card->scaleY(),
                            140 * card->scaleX(), 44 * card->scaleY());
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // A splinter that was not picked would still lie at its starting place, so this stops the
        // test before a wrong position is reported as a miss of the dish.
        ASSERT_EQ(L->tweezersDirtPicked[k - 1], 1);
        const engine::Rect drawn = test::drawnBox(L->tweezersDirt(k));
        EXPECT_TRUE(holds(dish, drawn)) << describe(drawn) << " off the dish " << describe(dish);
    }
    // The dish itself is drawn there: its middle is bluish steel, not pink skin.
    const uint32_t steel = test::colourUnder(card, {dish.midX(), dish.midY()});
    // The colour is packed as red, green, blue, alpha from the top byte down, and the shift binds
    // tighter than the mask. For 0x4a2f27ff the shift by 24 gives red 0x4a and the shift by 8
    // gives blue 0x27.
    EXPECT_GT(int(steel >> 8 & 0xff), int(steel >> 24 & 0xff)) << "more blue than red";
}

INSTANTIATE_TEST_SUITE_P(Frames, Level4Pictures,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1536, 2048},
                                           engine::Size{1080, 1920}, engine::Size{1080, 2400},
                                           engine::Size{450, 800}),
                         test::FrameName());

// Every close-up card of the pig and the owl keeps its frame whole: nothing of its zoomed
// picture is painted over the frame's outline on any side, and outside the frame the canvas is
// clear, so the card is not cut by its canvas either.
TEST(Level4Pictures, EveryCloseUpCardsFrameIsUnbrokenOnEverySide) {
    // These checks read the picture files and build no level, so they do not depend on the frame
    // size and run once.
    for (const char* name :
         {"L4_01_popup.png", "L4_02_popup_bg.png", "L4_03_popup_bg.png", "L5_01_eye_popup.png"}) {
        SCOPED_TRACE(name);
        const test::AlphaMap& p = test::alphaMapOf(name);
        // The loops below leave out 40 pixels at both ends. With a width of 80 or less the first
        // would have nothing to look at and would pass without checking anything.
        ASSERT_GT(p.width, 80);
        // The outline runs 1 to 10 units in; 4 in, it is the palette's outline colour (#4a2f27)
        // all along each straight side.
        auto isOutline = [&](int x, int y) { return p.colourAt(x, y) == 0x4a2f27ffu; };
        int broken = 0;
        // The corners are left out because the outline is straight only between them. Rows 4 and
        // height - 5 lie equally deep from the top and the bottom. For a width of 100, x runs from
        // 40 to 59, which makes 40 pixels looked at.
        for (int x = 40; x < p.width - 40; ++x)
            broken += !isOutline(x, 4) + !isOutline(x, p.height - 5);
        for (int y = 40; y < p.height - 40; ++y)
            broken += !isOutline(4, y) + !isOutline(p.width - 5, y);
        // The misses are added up and reported once, so a damaged edge gives one failure with its
        // size instead of one for each pixel.
        EXPECT_EQ(broken, 0);
        // The canvas is probed at the middle of its left and top edges, where a card that reached
        // the edge would leave a pixel that is not clear.
        EXPECT_EQ(p.at(0, p.height / 2), 0);
        EXPECT_EQ(p.at(p.width / 2, 0), 0);
    }
}

}  // namespace
