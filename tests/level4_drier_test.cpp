// Level 4, stage 5: touching the drier opens the throat close-up at once; the air at the drier's
// nozzle blows at every germ whose box holds its point on a move; faded germs wander on; the lit
// close button closes the close-up with its germs and splashes, the pig turns happy and the
// level-complete popup follows a second later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "level4_fixture.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen4;
using test::Level4;

class Level4Drier : public ::testing::Test {
  protected:
    Level4 t;
    LevelScreen4* L = t.level;
    void SetUp() override { t.playToDrier(); }

    void airAt(Vec2 layerPoint) {
        t.h.touchMoved(L->drierFingerFor(layerPoint));
        t.h.step();
    }
};

TEST_F(Level4Drier, TouchingTheDrierOpensTheThroatAtOnceAndLiftingLeavesItOpen) {
    t.takeDrier();
    EXPECT_EQ(L->activeTool, 13);
    EXPECT_EQ(L->drierIcon->runningActionCount(), 0u);
    for (Sprite* s : {L->drierPopupBg, L->drierPopupBack, L->drierPopupClose})
        EXPECT_TRUE(s->isVisible());
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(L->germ(k)->isVisible()) << k;
    EXPECT_EQ(L->drierPopupClose->opacity(), 120);
    EXPECT_EQ(L->gelPatch->position(), t.at({2000, 2000}));
    EXPECT_FALSE(L->pigArrow->isVisible()) << "no hint arrow in the throat";
    EXPECT_TRUE(t.settingsDisabled());
    t.h.touchEnded(L->drierIcon->position());
    EXPECT_EQ(L->drierIcon->runningActionCount(), 1u) << "pulses again";
    EXPECT_TRUE(L->drierPopupBack->isVisible());
    EXPECT_FALSE(L->drierCloseArmed);
    t.tapClose();
    EXPECT_TRUE(L->drierPopupBack->isVisible()) << "the dim button does nothing";
}

TEST_F(Level4Drier, TheAirFollowsTheNozzleEverywhereAndIsParkedWhenTheDrierIsPutDown) {
    t.takeDrier();
    for (Vec2 design : {Vec2{300, 400}, Vec2{650, 950}}) {
        const Vec2 finger = t.at(design);
        t.h.touchMoved(finger);
        EXPECT_EQ(L->drierHand->position(), finger + t.at({-1, 1}));
        EXPECT_EQ(L->airEmitter->position(), finger + t.at({-70, 68}));
    }
    EXPECT_EQ(L->drierHand->localZOrder(), 500);
    EXPECT_EQ(L->airEmitter->localZOrder(), 550);
    EXPECT_FALSE(L->drierIcon->isVisible());
    t.h.touchEnded(t.at({650, 950}));
    EXPECT_EQ(L->airEmitter->position(), (Vec2{2000, 2000}));
    EXPECT_FALSE(L->drierHand->isVisible());
    EXPECT_TRUE(L->drierIcon->isVisible());
}

TEST_F(Level4Drier, TheAirPointBlowsAtAGermOnAMoveAndTheGermFadesWhileItsSplashFlashes) {
    t.takeDrier();
    const size_t before = t.callCount();
    airAt(L->germ3->position());
    EXPECT_EQ(L->germBlown[2], 1);
    EXPECT_EQ(t.played("Button Tap.wav", before), 1u);
    EXPECT_TRUE(L->isScheduled(&LevelScreen4::DrayerCmpltParticle));
    // The germ fades evenly over a second, the splash in over half of it and out over the rest.
    t.h.advance(0.25);
    EXPECT_NEAR(L->germ3->opacity(), 191, 6) << "a quarter faded";
    EXPECT_NEAR(L->germSplash3->opacity(), 128, 12) << "the splash half in";
    t.h.advance(0.25);
    EXPECT_NEAR(L->germSplash3->opacity(), 255, 12) << "the splash flashes in";
    EXPECT_NEAR(L->germ3->opacity(), 128, 6) << "half faded";
    t.h.advance(0.25);
    EXPECT_NEAR(L->germ3->opacity(), 64, 6) << "three quarters faded";
    EXPECT_NEAR(L->germSplash3->opacity(), 128, 12) << "the splash half out";
    t.h.advance(0.25);
    EXPECT_EQ(L->germ3->opacity(), 0);
    EXPECT_EQ(L->germSplash3->opacity(), 0);
    // Gone from sight, still wandering, its splash still over it.
    const Vec2 was = L->germ3->position();
    t.h.advance(0.3);
    EXPECT_NE(L->germ3->position(), was);
    EXPECT_EQ(L->germSplash3->position(), L->germ3->position());
    EXPECT_TRUE(L->germ3->isVisible());
    // The air over the faded germ clicks and flashes again.
    t.h.advance(0.8);
    const size_t again = t.callCount();
    airAt(L->germ3->position());
    EXPECT_EQ(t.played("Button Tap.wav", again), 1u);
    t.h.advance(0.25);
    EXPECT_GT(L->germSplash3->opacity(), 0);
    EXPECT_TRUE(L->isScheduled(&LevelScreen4::DrayerCmpltParticle));
    t.h.touchEnded(t.at({384, 400}));
}

TEST_F(Level4Drier, AGermWanderingUnderAStillAirPointIsNotBlownWithoutAMove) {
    t.takeDrier();
    // Germ 1 turns at (200, 210) once a loop (6.2 s); the air waits there, with no move after it
    // is placed.
    const Vec2 corner = t.at({200, 210});
    while (L->germ1->boundingBox().containsPoint(corner)) t.h.step();
    airAt(corner);
    ASSERT_EQ(L->germBlown[0], 0);
    bool crossed = false;
    for (int i = 0; i < 7 * 60; ++i) {
        t.h.step();
        crossed = crossed || L->germ1->boundingBox().containsPoint(corner);
    }
    ASSERT_TRUE(crossed) << "germ 1 passed under the air";
    EXPECT_EQ(L->germBlown[0], 0);
    airAt(L->germ1->position());
    EXPECT_EQ(L->germBlown[0], 1) << "the next move blows";
    t.h.touchEnded(t.at({384, 400}));
}

TEST_F(Level4Drier, OneMoveBlowsAtEveryGermWhoseBoxHoldsTheAirPoint) {
    t.takeDrier();
    // Wait for two wandering germs to overlap, then put the air where both are.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        for (int i = 1; i <= 5; ++i) {
            for (int j = i + 1; j <= 5; ++j) {
                const engine::Rect a = L->germ(i)->boundingBox();
                const engine::Rect b = L->germ(j)->boundingBox();
                if (!a.intersectsRect(b)) continue;
                const Vec2 both{(std::max(a.minX(), b.minX()) + std::min(a.maxX(), b.maxX())) / 2,
                                (std::max(a.minY(), b.minY()) + std::min(a.maxY(), b.maxY())) / 2};
                const size_t before = t.callCount();
                t.h.touchMoved(L->drierFingerFor(both));
                EXPECT_EQ(L->germBlown[i - 1], 1) << i;
                EXPECT_EQ(L->germBlown[j - 1], 1) << j;
                EXPECT_EQ(t.played("Button Tap.wav", before), 2u) << "a click for each";
                t.h.touchEnded(both);
                return;
            }
        }
        t.h.step();
    }
    FAIL() << "no two germs met in twenty seconds";
}

TEST_F(Level4Drier, TheButtonLightsWhenTheTouchThatBlewTheLastGermEndsAndThePigTurnsHappyAtItsTap) {
    t.takeDrier();
    for (int k = 1; k <= 5; ++k) ASSERT_TRUE(t.chase(k)) << k;
    EXPECT_FALSE(L->drierCloseArmed);
    t.h.advance(1.05);
    EXPECT_EQ(t.bursts("White Stars.plist").size(), 3u) << "the remover's, the tweezers' and this";
    t.h.touchEnded(t.at({384, 400}));
    EXPECT_TRUE(L->drierCloseArmed);
    EXPECT_FALSE(L->drierStage);
    EXPECT_EQ(L->drierPopupClose->opacity(), 255);
    EXPECT_EQ(L->drierPopupClose->runningActionCount(), 1u);
    EXPECT_EQ(L->drierIcon->runningActionCount(), 0u);
    EXPECT_TRUE(L->sadPig->isVisible());
    EXPECT_FALSE(L->happyPig->isVisible());
    const size_t before = t.callCount();
    t.tapClose();
    EXPECT_EQ(t.played("Button Tap.wav", before), 1u);
    for (Sprite* s : {L->drierPopupBg, L->drierPopupBack, L->drierPopupClose})
        EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(L->drierPopupClose->runningActionCount(), 0u);
    EXPECT_FALSE(L->sadPig->isVisible());
    EXPECT_TRUE(L->happyPig->isVisible());
    EXPECT_EQ(L->gelPatch->position(), t.at({2000, 2000})) << "the gel layer stays parked";
    for (bool flag :
         {L->gelStage, L->magnetStage, L->magnetCloseArmed, L->removerStage, L->removerCloseArmed,
          L->tweezersStage, L->tweezersCloseArmed, L->drierStage, L->drierCloseArmed})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(L->isScheduled(&game::LevelFrame::LevelCompleted));
    t.h.advance(0.9);
    EXPECT_FALSE(L->isCompleted());
    t.h.advance(0.15);
    EXPECT_TRUE(L->isCompleted());
    EXPECT_TRUE(t.settingsDisabled());
}

TEST_F(Level4Drier, ClosingTheThroatHidesTheGermsAndASplashStillFlashing) {
    t.blowAll(false);
    airAt(L->germ2->position());  // the last flash starts
    t.h.touchEnded(t.at({384, 400}));
    t.h.advance(0.2);
    ASSERT_GT(L->germSplash2->opacity(), 0) << "still flashing";
    t.tapClose();
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(L->germ(k)->isVisible()) << k;
        EXPECT_FALSE(L->germSplash(k)->isVisible()) << "no splash over the happy pig " << k;
    }
    t.h.advance(0.5);
    EXPECT_FALSE(L->germSplash2->isVisible());
}

// A child does not aim at each germ: they sweep the drier to and fro over the throat. The sweep
// below runs at about 600 design units a second; all five germs are blown well within half a
// minute on every frame.
class Level4DrierSweep : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level4DrierSweep, SweepingTheThroatBlowsAllFiveWithinHalfAMinute) {
    Level4 t(GetParam());
    LevelScreen4* L = t.level;
    t.playToDrier();
    t.takeDrier();
    auto allBlown = [&] {
        for (int b : L->germBlown)
            if (b != 1) return false;
        return true;
    };
    int frames = 0;
    for (; frames < 30 * 60 && !allBlown(); ++frames) {
        // Rows 60 units apart, 200 to 560 across, 210 to 645 up and down again.
        const float across = std::fmod(frames * 10.0f, 720.0f);
        const float x = 200 + (across < 360 ? across : 720 - across);
        const float rowPhase = std::fmod(frames * 10.0f / 720.0f, 14.0f);
        const float y =
            210 + 62 * (rowPhase < 7 ? std::floor(rowPhase) : 13 - std::floor(rowPhase));
        t.h.touchMoved(L->drierFingerFor(t.at({x, y})));
        t.h.step();
    }
    EXPECT_TRUE(allBlown());
    EXPECT_LT(frames / 60.0, 30.0);
    RecordProperty("seconds", std::to_string(frames / 60.0));
    t.h.touchEnded(t.at({384, 400}));
}

INSTANTIATE_TEST_SUITE_P(Frames, Level4DrierSweep,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 2048}, engine::Size{1080, 2400}),
                         test::FrameName());

}  // namespace
