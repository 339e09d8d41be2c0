// Level 4, stage 4: the tweezers' tip opens their close-up at the pig and picks six pieces in
// their fixed order into a row at the bottom, each at half its picture's size; a picked piece's
// arrow is parked for good; the close button lights when the tweezers are put down with all six.
#include <gtest/gtest.h>

#include "level4_fixture.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen4;
using test::Level4;

// Steers the tweezers by the position of their tip and checks the picks, the row, the arrows and
// the hand-over to the drier. A test takes the tweezers, moves the tip onto the pig to open the
// close-up, then onto the pieces, and lifts the finger to put the tool down. Picks happen on
// moves, while the close button is armed only by the lift. The table holds each piece's place in
// the row in design coordinates, piece k at index k - 1.
const Vec2 kRow[6] = {{376, 166}, {396, 166}, {370, 166}, {360, 166}, {400, 166}, {410, 166}};

class Level4Tweezers : public ::testing::TestWithParam<engine::Size> {
  protected:
    // Must stay declared before L, which is initialised from it.
    Level4 t{GetParam()};
    LevelScreen4* L = t.level;
    void SetUp() override { t.playToTweezers(); }

    // Leaves the finger down, as the tip helpers only send moves and need this touch to be under
    // way.
    void take() {
        t.h.touchBegan(L->tweezersIcon->position());
        t.h.step();
    }
    // The tip rides up and left of the finger, so the finger spot is worked back from where the
    // tip should be.
    void tipOn(Vec2 layerPoint) {
        t.h.touchMoved(L->tweezersFingerFor(layerPoint));
        t.h.step();
    }
    void tipOnPig() { tipOn(t.pig()); }
    // Reads the piece's current position: once picked, that is its place in the row, not where it
    // first lay.
    void tipOnPiece(int k) { tipOn(L->tweezersDirt(k)->position()); }
};

TEST_P(Level4Tweezers, TheHandRidesJustAboveTheFingerWithTheTipUpAndLeft) {
    take();
    EXPECT_TRUE(L->pigArrow->isVisible());
    const Vec2 finger = t.at({250, 800});
    t.h.touchMoved(finger);
    const engine::Size v = L->scaling().visible;
    EXPECT_TRUE(L->tweezersHand->isVisible());
    EXPECT_FALSE(L->tweezersIcon->isVisible());
    EXPECT_EQ(L->tweezersHand->localZOrder(), 120);
    // Horizontal offsets count in 1/1024 of the visible width and vertical ones in 1/768 of its
    // height. With 768 by 1024 visible, the tip's (-60, 50) becomes -60 * 0.75 = -45 across and 50
    // * 1.333 = 66.7 up.
    EXPECT_NEAR(L->tweezersHand->position().x, finger.x + v.width / 1024, 1e-3);
    EXPECT_NEAR(L->tweezersHand->position().y, finger.y + v.height / 768, 1e-3);
    EXPECT_NEAR(L->tweezersProbe->position().x, finger.x - 60 * v.width / 1024, 1e-3);
    EXPECT_NEAR(L->tweezersProbe->position().y, finger.y + 50 * v.height / 768, 1e-3);
    t.h.touchEnded(finger);
    EXPECT_EQ(L->tweezersIcon->runningActionCount(), 1u);
    EXPECT_FALSE(L->pigArrow->isVisible());
}

TEST_P(Level4Tweezers, TheTipOnThePigOpensTheCloseUpWithTheFirstArrow) {
    take();
    tipOnPig();
    EXPECT_EQ(L->tweezersPopupShown, 1);
    for (Sprite* s :
         {L->tweezersPopupBg, L->tweezersPopupBack, L->tweezersPopupClose, L->tweezersArrow1})
        EXPECT_TRUE(s->isVisible());
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(L->tweezersDirt(k)->isVisible()) << k;
    for (int k = 2; k <= 6; ++k) EXPECT_FALSE(L->tweezersArrow(k)->isVisible()) << k;
    EXPECT_EQ(L->tweezersPopupClose->opacity(), 120);
    EXPECT_EQ(L->gelPatch->position(), t.at({2000, 2000}));
    EXPECT_TRUE(t.settingsDisabled());
}

TEST_P(Level4Tweezers, PiecesArePickedOnlyInTheirOrderIntoTheRowAtHalfSize) {
    // Earlier stages can have left star bursts of the same kind, so the later check counts from
    // this number.
    const size_t earlierBursts = t.bursts("White Stars.plist").size();
    take();
    tipOnPig();
    for (int k : {3, 6, 2}) {
        const size_t before = t.callCount();
        tipOnPiece(k);
        EXPECT_EQ(t.played("Bell.mp3", before), 0u) << "piece " << k << " out of turn";
        EXPECT_EQ(L->tweezersDirtPicked[k - 1], 0);
    }
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const size_t before = t.callCount();
        tipOnPiece(k);
        EXPECT_EQ(t.played("Bell.mp3", before), 1u);
        EXPECT_EQ(L->tweezersDirtPicked[k - 1], 1);
        EXPECT_EQ(L->tweezersDirt(k)->position(), t.at(kRow[k - 1])) << "laid in the row at once";
        EXPECT_TRUE(L->isScheduled(&LevelScreen4::TwzrCmpltParticle));
        EXPECT_FALSE(L->tweezersArrow(k)->isVisible());
        // This parking spot is a plain layer position, the same on both frames, unlike the gel's,
        // which goes through t.at.
        EXPECT_EQ(L->tweezersArrow(k)->position(), (Vec2{2000, 2000}));
        // The sixth piece has no next arrow to ask for.
        if (k < 6) {
            EXPECT_TRUE(L->tweezersArrow(k + 1)->isVisible());
        }
        // Stops the test here if no animation was made, since the next line dereferences it.
        ASSERT_NE(L->tweezersAnimate, nullptr);
        EXPECT_EQ(L->tweezersAnimate->target(), L->tweezersHand) << "the pinch";
        t.h.advance(0.5);
        // Half the picture's size on every screen, not half the screen's scale.
        EXPECT_FLOAT_EQ(L->tweezersDirt(k)->scaleX(), 0.5f);
        EXPECT_FLOAT_EQ(L->tweezersDirt(k)->scaleY(), 0.5f);
    }
    EXPECT_FALSE(L->tweezersCloseArmed) << "not before the tweezers are put down";
    t.h.advance(0.6);
    const auto stars = t.bursts("White Stars.plist");
    // Every pick leaves the burst scheduled, yet 1.1 seconds after the last one (0.5 in the loop,
    // 0.6 here) exactly one new burst exists.
    ASSERT_EQ(stars.size(), earlierBursts + 1);
    EXPECT_EQ(stars.back()->position(), t.at({407, 366}));
    EXPECT_EQ(stars.back()->localZOrder(), 250);
    t.h.touchEnded(t.at({384, 400}));
    EXPECT_TRUE(L->tweezersCloseArmed);
    EXPECT_FALSE(L->tweezersStage);
    EXPECT_EQ(L->tweezersPopupClose->opacity(), 255);
    EXPECT_EQ(L->tweezersIcon->runningActionCount(), 0u);
}

TEST_P(Level4Tweezers, ThePieceCrossedOnTheWayIsPickedWhileHiddenAndItsNextArrowShows) {
    take();
    tipOnPiece(1);  // above the pig, before the close-up opens
    EXPECT_EQ(L->tweezersDirtPicked[0], 1);
    // The pick did not wait for the close-up, so a pick can come before the opening.
    EXPECT_EQ(L->tweezersPopupShown, 0);
    EXPECT_FALSE(L->tweezersDirt1->isVisible());
    EXPECT_TRUE(L->tweezersArrow2->isVisible())
        << "the next arrow over the pig, before the close-up";
    tipOnPig();
    EXPECT_TRUE(L->tweezersDirt1->isVisible());
    // Gives an arrow movement started by the opening time to show, had it carried the arrow off
    // its parking spot.
    t.h.advance(1.0);
    EXPECT_EQ(L->tweezersArrow1->position(), (Vec2{2000, 2000}))
        << "the close-up shows its first arrow, which stays parked off screen";
    t.h.touchEnded(t.at({384, 400}));
}

TEST_P(Level4Tweezers, APickedPieceInTheRowIsPickedAgainAndItsParkedArrowsStayParked) {
    take();
    tipOnPig();
    tipOnPiece(1);
    tipOnPiece(2);
    t.h.advance(2.0);
    // Parked for good: no bob walks them back on screen.
    for (int k : {1, 2}) {
        EXPECT_EQ(L->tweezersArrow(k)->position(), (Vec2{2000, 2000})) << k;
        EXPECT_EQ(L->tweezersArrow(k)->runningActionCount(), 0u) << k;
    }
    const size_t before = t.callCount();
    tipOn(t.at(kRow[0]));
    // Pieces 1 and 2 lie only 20 design units apart, at 376 and 396, so the check asks for at
    // least one bell, not exactly one.
    EXPECT_GE(t.played("Bell.mp3", before), 1u) << "picked again where it lies";
    EXPECT_EQ(L->tweezersDirt1->position(), t.at(kRow[0]));
    EXPECT_TRUE(L->isScheduled(&LevelScreen4::TwzrCmpltParticle));
    // Picking piece 1 again shows arrow 2 again, so its position, not its visibility, tells that
    // it stays out of sight.
    EXPECT_EQ(L->tweezersArrow2->position(), (Vec2{2000, 2000})) << "shown again, off screen";
    EXPECT_TRUE(L->tweezersArrow3->isVisible());
    t.h.touchEnded(t.at({384, 400}));
}

TEST_P(Level4Tweezers, TheLitButtonClosesTheCloseUpAndOffersTheDrier) {
    t.pick({1, 2, 3, 4, 5, 6});
    t.h.advance(1.0);
    t.tapClose();
    for (Sprite* s : {L->tweezersPopupBg, L->tweezersPopupBack, L->tweezersPopupClose})
        EXPECT_FALSE(s->isVisible());
    for (int k = 1; k <= 6; ++k) {
        EXPECT_FALSE(L->tweezersDirt(k)->isVisible()) << k;
        EXPECT_FALSE(L->tweezersArrow(k)->isVisible()) << k;
    }
    // Opening the close-up moved the gel away; it has to be back on the pig as the target for the
    // next tool.
    EXPECT_EQ(L->gelPatch->position(), t.pig());
    EXPECT_FALSE(L->tweezersStage);
    EXPECT_FALSE(L->tweezersCloseArmed);
    EXPECT_TRUE(L->drierStage);
    EXPECT_EQ(L->drierIcon->runningActionCount(), 1u);
    EXPECT_TRUE(t.settingsEnabled());
}

// The two frames differ in shape as well as size, width to height 0.75 and 0.45, so mixing up the
// horizontal and vertical units cannot pass on both.
INSTANTIATE_TEST_SUITE_P(Frames, Level4Tweezers,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 2400}));

}  // namespace
