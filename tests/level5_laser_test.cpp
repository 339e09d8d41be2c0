// Level 5, stage 3: the laser opening the eye close-up at its touch, its beam burning five spots
// away, the close button armed when the laser is put down, and the owl's new eyes.
#include <gtest/gtest.h>

#include "game/sound_flag.hpp"
#include "level5_fixture.hpp"

namespace {

using engine::Sprite;
using engine::Vec2;
using game::LevelScreen5;
using test::Level5;

// Plays level 5 up to its laser stage and checks what picking up, moving and lifting the laser
// does to the eye close-up. The fixture's constructor does the playing, so a test built on it
// begins with the laser on offer and goes on through real touches. Moves burn the spots, a lift
// after the fifth is gone arms the close button, and a tap on that button swaps the eyes and hands
// over to the tweezers. The restart test starts from the plain fixture, because it has to finish
// the level once before it reaches the laser a second time.
struct LaserStage : Level5 {
    explicit LaserStage(engine::Size frame = {768, 1024}) : Level5(frame) { playToLaser(); }
    // Puts the finger down and leaves it there; the test itself moves or lifts it. The touch goes
    // to the icon's current position, so it holds on any frame shape.
    void pickUp() {
        h.touchBegan(level->laserIcon->position());
        h.step();
    }
    // Includes the arrow, which the first burn hides, so a check that the whole list is visible
    // holds only between a pick-up and that burn.
    std::vector<Sprite*> closeUp() const {
        return {level->eyePopupBg, level->eyePopupBack, level->eyePopupClose,
                level->eyeSpot1,   level->eyeSpot2,     level->eyeSpot3,
                level->eyeSpot4,   level->eyeSpot5,     level->eyePopupArrow};
    }
};

TEST(Level5Laser, TouchingTheLaserOpensTheCloseUpAtOnceAndLocksTheMenu) {
    LaserStage t;
    auto* L = t.level;
    t.h.audio().clearCalls();
    t.pickUp();
    EXPECT_EQ(L->activeTool, 3);
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_EQ(L->laserIcon->runningActionCount(), 0u);
    for (Sprite* s : t.closeUp()) EXPECT_TRUE(s->isVisible()) << s->pictureName();
    // 120 is the dim, unarmed look of the button; arming raises it to 255.
    EXPECT_EQ(L->eyePopupClose->opacity(), 120);
    EXPECT_TRUE(t.settingsDisabled()) << "settings, home, restart and music locked";
    EXPECT_FALSE(L->eyeCloseArmed);

    // Lifted without a move, the close-up stays open, dimmed, and the laser pulses again.
    t.lift(L->laserIcon->position());
    for (Sprite* s : t.closeUp()) EXPECT_TRUE(s->isVisible()) << s->pictureName();
    EXPECT_EQ(L->eyePopupClose->opacity(), 120);
    EXPECT_TRUE(L->laserStage);
    EXPECT_GT(L->laserIcon->runningActionCount(), 0u);
    t.h.tap(L->eyePopupClose->position());
    EXPECT_TRUE(L->eyePopupBack->isVisible()) << "a dim close button does not answer";
}

TEST(Level5Laser, TheHandAndBeamRideAboveTheCloseUpWithTheTipUpAndLeftOfTheFinger) {
    for (engine::Size frame : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(frame.width);
        LaserStage t(frame);
        auto* L = t.level;
        t.pickUp();
        const Vec2 finger = t.at({600, 150});
        t.h.touchMoved(finger);
        EXPECT_FALSE(L->laserIcon->isVisible());
        EXPECT_TRUE(L->laserHand->isVisible());
        EXPECT_TRUE(L->laserBeam->isVisible());
        EXPECT_EQ(L->laserHand->localZOrder(), 120);
        EXPECT_EQ(L->laserBeam->localZOrder(), 121);
        // The offsets below are in units of a 1024 x 768 layout and scale separately on each axis.
        // On a visible width of 512, for example, u.x is 0.5 and the hand's -40 becomes 20 to the
        // left.
        const engine::Size v = engine::director().visibleSize();
        const Vec2 u{v.width / 1024, v.height / 768};
        struct Expect {
            const Sprite* s;
            Vec2 ab;
        };
        // The beam is drawn 15 units left of the probe and 3.4 above it, so the two are checked
        // apart.
        for (const Expect& e : {Expect{L->laserHand, {-40, 1}}, Expect{L->laserProbe, {-130, 120}},
                                Expect{L->laserBeam, {-145, 123.4f}}}) {
            EXPECT_NEAR(e.s->position().x, finger.x + e.ab.x * u.x, 1e-3) << e.s->pictureName();
            EXPECT_NEAR(e.s->position().y, finger.y + e.ab.y * u.y, 1e-3) << e.s->pictureName();
        }
        t.lift(finger);
        EXPECT_FALSE(L->laserHand->isVisible());
        EXPECT_FALSE(L->laserBeam->isVisible());
        EXPECT_TRUE(L->laserIcon->isVisible());
    }
}

TEST(Level5Laser, EachSpotTakes85BurnsAndOnlyTheLastSpotsTimerGivesTheBellAndStars) {
    LaserStage t;
    auto* L = t.level;
    t.pickUp();
    // A burn takes 3 from a spot's opacity: 84 burns take 252 and leave 3, and the 85th brings it
    // to exactly 0.
    t.rub(t.onSpot(1), 84);
    EXPECT_EQ(L->eyeSpot1->opacity(), 3);
    EXPECT_FALSE(L->eyePopupArrow->isVisible()) << "hidden at the first burn";
    // One timer is pending after 84 burns, not one for each burn.
    EXPECT_EQ(t.timersOf(&LevelScreen5::LazerEyeParticle).size(), 1u);
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(L->eyeSpot(k)->opacity(), 255) << "spot " << k;
    t.rub(t.onSpot(1), 1);
    EXPECT_EQ(L->eyeSpot1->opacity(), 0);
    EXPECT_EQ(L->eyeSpotGone[0], 1);

    // Its timer finds four spots left: nothing.
    const size_t before = t.callCount();
    const int stars = t.emitters("Clean Stars.plist");
    t.h.advance(1.0);
    EXPECT_EQ(t.played("Bell.mp3", before), 0u);
    EXPECT_EQ(t.emitters("Clean Stars.plist"), stars);

    // Spot 1 is already gone, so these four finish the eye. The finger stays down throughout,
    // which is why the button is still dim below.
    for (int k = 2; k <= 5; ++k) t.rub(t.onSpot(k), 85);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(L->eyeSpotGone[k - 1], 1) << "spot " << k;
    EXPECT_FALSE(L->eyeCloseArmed) << "not armed on the move";
    EXPECT_EQ(L->eyePopupClose->opacity(), 120);
    t.h.advance(1.0);
    EXPECT_EQ(t.played("Bell.mp3", before), 1u);
    // Stops the test here if no new emitter came, since the next lines read the newest one and
    // would otherwise judge some other effect.
    ASSERT_EQ(t.emitters("Clean Stars.plist"), stars + 1);
    EXPECT_EQ(t.newestEmitter()->position(), t.at({388, 387}));
    EXPECT_EQ(t.newestEmitter()->localZOrder(), 250);

    t.lift(t.onSpot(5));
    EXPECT_TRUE(L->eyeCloseArmed);
    EXPECT_FALSE(L->laserStage);
    EXPECT_EQ(L->eyePopupClose->opacity(), 255);
    EXPECT_GT(L->eyePopupClose->runningActionCount(), 0u) << "the close button pulses";
    EXPECT_EQ(L->laserIcon->runningActionCount(), 0u) << "the laser stands still";
}

TEST(Level5Laser, OneMoveBurnsEverySpotTheTipCovers) {
    LaserStage t;
    auto* L = t.level;
    t.pickUp();
    // Brings the probe onto spot 1 at its normal size first; the wider tip then gets a single move
    // of its own. If burning stopped at the first spot hit, the others would still be at 255.
    t.h.touchMoved(t.onSpot(1));
    L->laserProbe->setScale(8.0f);  // a tip wide enough to cover the whole eye
    t.h.touchMoved(t.onSpot(1));
    for (int k = 1; k <= 5; ++k) EXPECT_LT(L->eyeSpot(k)->opacity(), 255) << "spot " << k;
}

TEST(Level5Laser, EveryPickUpShowsTheArrowAgainUntilTheNextBurn) {
    LaserStage t;
    auto* L = t.level;
    t.pickUp();
    t.rub(t.onSpot(3), 5);
    EXPECT_FALSE(L->eyePopupArrow->isVisible());
    t.lift(t.onSpot(3));
    t.pickUp();
    EXPECT_TRUE(L->eyePopupArrow->isVisible());
    // Five burns of 3 each: a new pick-up resets the arrow but not the spots.
    EXPECT_EQ(L->eyeSpot3->opacity(), 255 - 15) << "the burning so far holds";
}

TEST(Level5Laser, TheArmedCloseButtonGivesTheOwlNewEyesAndOffersTheTweezers) {
    LaserStage t;
    auto* L = t.level;
    t.burnAllSpots();
    ASSERT_TRUE(L->eyeCloseArmed);
    // Drops the sounds of the burning, so the single button sound counted below belongs to this
    // tap.
    t.h.audio().clearCalls();
    t.h.tap(L->eyePopupClose->position());
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    for (Sprite* s : t.closeUp()) EXPECT_FALSE(s->isVisible()) << s->pictureName();
    EXPECT_EQ(L->eyePopupClose->runningActionCount(), 0u);
    EXPECT_FALSE(L->cleanEyes->isVisible());
    EXPECT_TRUE(L->newEyes->isVisible());
    EXPECT_TRUE(t.settingsEnabled());
    for (bool flag : {L->dropperStage, L->spongeStage, L->laserStage, L->eyeCloseArmed})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(L->tweezersStage);
    EXPECT_GT(L->tweezersIcon->runningActionCount(), 0u) << "the tweezers pulse";

    // The laser is put away for good.
    t.h.tap(L->laserIcon->position());
    // With the laser stage over, a tap on the icon neither opens the close-up nor selects a tool.
    EXPECT_FALSE(L->eyePopupBack->isVisible());
    EXPECT_EQ(L->activeTool, 0);
}

// A restart from the finished level brings the close-up back dim and unarmed: its close button
// answers only once the new owl's spots are burnt away.
TEST(Level5Laser, AfterARestartTheCloseButtonWaitsForTheSpotsAgain) {
    Level5 t;
    t.playToTweezers();
    t.pickAllPieces();
    t.blowAllPatches();
    // Completion follows the last patch after a delay, so time has to pass before the popup's
    // restart item can be tapped.
    t.h.advance(1.1);
    ASSERT_TRUE(t.level->isCompleted());
    t.h.tap(t.level->completionRestartItem->position());
    t.h.finishFade();
    auto* fresh = t.h.screen<game::LevelScreen5>();
    ASSERT_NE(fresh, nullptr);
    // The restart built a new screen, so the fixture must point at it before its helpers play on;
    // the old pointer belongs to the replaced level.
    t.level = fresh;
    EXPECT_FALSE(fresh->eyeCloseArmed);

    t.playToLaser();
    t.pickUpAndBring(fresh->laserIcon, t.onSpot(1));
    // 90 rubs are five more than a spot needs, so spot 1 is surely gone and the button stays dim
    // because of the other four.
    t.rub(t.onSpot(1), 90);  // one spot of five
    t.lift(t.onSpot(1));
    EXPECT_TRUE(fresh->eyePopupClose->isVisible());
    EXPECT_EQ(fresh->eyePopupClose->opacity(), 120);
    t.closeEyePopup();
    EXPECT_TRUE(fresh->eyePopupClose->isVisible()) << "the close-up stays open";
    EXPECT_FALSE(fresh->tweezersStage);
    EXPECT_FALSE(fresh->newEyes->isVisible());

    t.burnAllSpots();
    t.h.advance(1.0);
    t.closeEyePopup();
    EXPECT_TRUE(fresh->tweezersStage);
    EXPECT_TRUE(fresh->newEyes->isVisible());
}

}  // namespace
