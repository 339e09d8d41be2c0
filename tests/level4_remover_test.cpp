// Level 4, stage 3: the dirt remover's tip opens its close-up at the pig and scrapes nine pieces
// in any order, the first it meets on each move; a hidden piece crossed on the way is scraped
// early; the close button lights when the remover is put down with all nine gone.
#include <gtest/gtest.h>

#include "level4_fixture.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen4;
using test::Level4;

class Level4Remover : public ::testing::Test {
  protected:
    Level4 t;
    LevelScreen4* L = t.level;
    void SetUp() override { t.playToRemover(); }

    // Picks the remover up and moves its tip straight onto the pig.
    void holdOverPig() {
        t.h.touchBegan(L->removerIcon->position());
        t.h.step();
        t.h.touchMoved(L->removerFingerFor(t.pig()));
        t.h.step();
    }
    void tipAt(Vec2 design) {
        t.h.touchMoved(L->removerFingerFor(t.at(design)));
        t.h.step();
    }
    int gone() const {
        int n = 0;
        for (int v : L->removerDirtGone) n += v;
        return n;
    }
};

TEST_F(Level4Remover, TheHandHangsBelowTheFingerWithItsTipAtTheProbe) {
    t.h.touchBegan(L->removerIcon->position());
    EXPECT_TRUE(L->pigArrow->isVisible());
    EXPECT_EQ(L->removerIcon->runningActionCount(), 0u);
    const Vec2 finger = t.at({250, 800});
    t.h.touchMoved(finger);
    EXPECT_FALSE(L->removerIcon->isVisible());
    EXPECT_TRUE(L->removerHand->isVisible());
    EXPECT_EQ(L->removerHand->localZOrder(), 120);
    // Crossed units: (240 W/1024, -340 H/768) and (-150 W/1024, 10 H/768) screen points.
    const engine::Size v = L->scaling().visible;
    EXPECT_NEAR(L->removerHand->position().x, finger.x + 240 * v.width / 1024, 1e-3);
    EXPECT_NEAR(L->removerHand->position().y, finger.y - 340 * v.height / 768, 1e-3);
    EXPECT_NEAR(L->removerProbe->position().x, finger.x - 150 * v.width / 1024, 1e-3);
    EXPECT_NEAR(L->removerProbe->position().y, finger.y + 10 * v.height / 768, 1e-3);
    // The scraper's drawn tip, in the hand picture's top-left corner, lies on the probe.
    const engine::Rect hand = L->removerHand->boundingBox();
    const engine::Rect tip = L->removerProbe->boundingBox();
    EXPECT_NEAR(hand.minX(), tip.midX(), 30.0f);
    EXPECT_NEAR(hand.maxY(), tip.midY(), 30.0f);
    t.h.touchEnded(finger);
    EXPECT_EQ(L->removerIcon->runningActionCount(), 1u) << "pulses again";
    EXPECT_FALSE(L->pigArrow->isVisible());
}

TEST_F(Level4Remover, TheTipOnThePigOpensTheCloseUpAndParksTheGelLayer) {
    holdOverPig();
    EXPECT_EQ(L->removerPopupShown, 1);
    EXPECT_FALSE(L->pigArrow->isVisible());
    for (Sprite* s :
         {L->removerPopupBg, L->removerPopupBack, L->removerPopupClose, L->removerArrow})
        EXPECT_TRUE(s->isVisible());
    for (int k = 1; k <= 9; ++k) EXPECT_TRUE(L->removerDirt(k)->isVisible()) << k;
    EXPECT_EQ(L->removerPopupClose->opacity(), 120);
    EXPECT_EQ(L->gelPatch->position(), t.at({2000, 2000}));
    EXPECT_TRUE(t.settingsDisabled());
    EXPECT_TRUE(L->removerStage) << "no flag changes at the opening";
    t.h.touchEnded(L->removerFingerFor(t.pig()));
    holdOverPig();
    EXPECT_FALSE(L->pigArrow->isVisible()) << "the close-up was shown, so no arrow";
}

TEST_F(Level4Remover, EachMoveScrapesOnlyTheFirstPieceItMeetsInTableOrder) {
    holdOverPig();
    // Between pieces 1 and 3 the tip covers both; piece 1 comes first in the table.
    const Vec2 between{336, 457};
    tipAt(between);
    ASSERT_TRUE(game::kit::touches(L->removerProbe, L->removerDirt3))
        << "the tip covers piece 3 too";
    EXPECT_EQ(L->removerDirtGone[0], 1);
    EXPECT_EQ(L->removerDirtGone[2], 0);
    EXPECT_FALSE(L->removerArrow->isVisible());
    t.h.advance(0.5);
    EXPECT_FLOAT_EQ(L->removerDirt1->scaleX(), 0.0f);
    // Piece 1 has shrunk to a point outside the tip, so the next move scrapes piece 3.
    tipAt(between);
    EXPECT_EQ(L->removerDirtGone[2], 1);
}

TEST_F(Level4Remover, AScrapedPieceStillClicksUnderTheTipAndStopsTheMove) {
    holdOverPig();
    tipAt({339, 492});
    t.h.advance(1.1);
    EXPECT_FALSE(L->isScheduled(&LevelScreen4::DirtCmpltParticle));
    // Its zero-size box still lies under the tip at its place.
    const size_t before = t.callCount();
    tipAt({339, 492});
    EXPECT_EQ(t.played("Button Tap.wav", before), 1u);
    EXPECT_TRUE(L->isScheduled(&LevelScreen4::DirtCmpltParticle));
    EXPECT_EQ(gone(), 1);
}

TEST_F(Level4Remover, AnyOrderCleansTheCloseUpAndTheButtonLightsOnlyWhenTheRemoverIsPutDown) {
    const size_t before = t.callCount();
    holdOverPig();
    const Vec2 spots[9] = {{544, 357}, {571, 259}, {196, 369}, {339, 218}, {423, 271},
                           {349, 330}, {334, 422}, {502, 521}, {339, 492}};
    for (const Vec2& p : spots) {
        tipAt(p);
        t.h.advance(0.5);
    }
    EXPECT_EQ(gone(), 9);
    EXPECT_EQ(t.played("Button Tap.wav", before), 1u + 9u) << "the pick-up and a click per piece";
    EXPECT_FALSE(L->removerCloseArmed) << "not on the move that scrapes the last";
    t.h.advance(0.6);
    EXPECT_EQ(t.bursts("White Stars.plist").size(), 1u);
    t.h.touchEnded(t.at({384, 400}));
    EXPECT_TRUE(L->removerCloseArmed);
    EXPECT_FALSE(L->removerStage);
    EXPECT_EQ(L->removerPopupClose->opacity(), 255);
    EXPECT_EQ(L->removerIcon->runningActionCount(), 0u);
}

TEST_F(Level4Remover, APieceCrossedOnTheWayToThePigIsScrapedWhileHidden) {
    t.h.touchBegan(L->removerIcon->position());
    t.h.step();
    tipAt({196, 369});  // piece 7, left of the pig
    EXPECT_EQ(L->removerDirtGone[6], 1);
    EXPECT_FALSE(L->removerDirt7->isVisible());
    EXPECT_EQ(L->removerPopupShown, 0);
    t.h.advance(0.5);
    tipAt({461, 352});
    EXPECT_TRUE(L->removerDirt7->isVisible());
    EXPECT_FLOAT_EQ(L->removerDirt7->scaleX(), 0.0f) << "shown already shrunk to nothing";
}

TEST_F(Level4Remover, LiftedWithPiecesLeftTheStageStaysOpenAndTheArrowStaysAway) {
    holdOverPig();
    tipAt({339, 218});
    t.h.touchEnded(t.at({384, 400}));
    EXPECT_TRUE(L->removerStage);
    EXPECT_FALSE(L->removerCloseArmed);
    EXPECT_EQ(L->removerPopupClose->opacity(), 120);
    EXPECT_EQ(L->removerIcon->runningActionCount(), 1u);
    t.tapClose();
    EXPECT_TRUE(L->removerPopupBack->isVisible());
    t.h.touchBegan(L->removerIcon->position());
    t.h.touchMoved(t.at({250, 800}));
    EXPECT_FALSE(L->removerArrow->isVisible()) << "gone after the first scrape";
    t.h.touchEnded(t.at({250, 800}));
}

TEST_F(Level4Remover, TheLitButtonClosesTheCloseUpBringsTheGelLayerBackAndOffersTheTweezers) {
    t.scrape({1, 2, 3, 4, 5, 6, 7, 8, 9});
    t.h.advance(1.0);
    t.tapClose();
    for (Sprite* s :
         {L->removerPopupBg, L->removerPopupBack, L->removerPopupClose, L->removerArrow})
        EXPECT_FALSE(s->isVisible());
    for (int k = 1; k <= 9; ++k) EXPECT_FALSE(L->removerDirt(k)->isVisible()) << k;
    EXPECT_EQ(L->removerPopupClose->runningActionCount(), 0u);
    EXPECT_EQ(L->gelPatch->position(), t.pig());
    EXPECT_FALSE(L->removerStage);
    EXPECT_FALSE(L->removerCloseArmed);
    EXPECT_TRUE(L->tweezersStage);
    EXPECT_EQ(L->tweezersIcon->runningActionCount(), 1u);
    EXPECT_TRUE(t.settingsEnabled());
}

}  // namespace
