// Level 3, hatching: the hammer's first tap flies it over the egg, a second tap a second later
// strikes (it tips 50 degrees the short way and comes back), and a chain of timers breaks the
// egg into nine pieces, brings the hammer home, grows the snake and drops the shell, and opens
// the tweezers three seconds after the strike.
#include <gtest/gtest.h>

#include "engine/scheduler.hpp"
#include "level3_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen3;
using test::expectAt;
using test::Level3;

TEST(Level3Hatch, TheFirstTapFliesTheHammerOverTheEggAndASecondLaterItCanStrike) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.tapHammer();
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_FALSE(L->hammerStage);
    EXPECT_FALSE(L->swingStage);
    EXPECT_EQ(L->hammer->localZOrder(), 200);
    EXPECT_EQ(L->hammer->runningActionCount(), 1u) << "the pulse stopped; only the flight runs";
    EXPECT_TRUE(L->hammerArrow->isVisible());
    t.h.advance(0.5);
    expectAt(L->hammer, t.at({570, 675}));
    // A tap while the second is not over is ignored: no strike, no sound.
    t.tapHammer();
    EXPECT_EQ(t.played("Button Tap.wav"), 1u);
    EXPECT_FALSE(L->isScheduled(&LevelScreen3::EggPart1Show));
    t.h.advance(0.2);
    EXPECT_EQ(L->hammer->rotation(), 0.0f);
    t.h.advance(0.3);  // 1.0 s after the first tap
    EXPECT_TRUE(L->swingStage);
}

TEST(Level3Hatch, TheStrikeTipsTheHammerFiftyDegreesTheShortWayAndBackWithoutAClick) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.tapHammer();
    t.h.advance(1.0);
    const size_t clicks = t.played("Button Tap.wav");
    t.tapHammer();
    EXPECT_EQ(t.played("Button Tap.wav"), clicks) << "no click for the strike";
    EXPECT_FALSE(L->swingStage);
    EXPECT_FALSE(L->hammerStage);
    EXPECT_FALSE(L->hammerArrow->isVisible());
    float lowest = 0, highest = 0;
    for (int f = 0; f < 24; ++f) {
        t.h.step();
        lowest = std::min(lowest, L->hammer->rotation());
        highest = std::max(highest, L->hammer->rotation());
    }
    EXPECT_NEAR(lowest, -50.0f, 1e-3f) << "it tips 50 degrees";
    EXPECT_LE(highest, 1e-3f) << "never the long way round";
    EXPECT_NEAR(L->hammer->rotation(), 0.0f, 1e-3f);
    // Turning about the middle of its lower edge, that point never moves.
    expectAt(L->hammer, t.at({570, 675}));
    // Another tap on the hammer now does nothing.
    t.tapHammer();
    EXPECT_EQ(t.played("Button Tap.wav"), clicks);
}

TEST(Level3Hatch, NineTimersHalfASecondAfterTheStrikeBreakTheEggAndSendTheHammerHome) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.strike();
    // The nine are asked for in order, all for the same moment.
    std::vector<engine::Ticks> due;
    for (const auto& timer : engine::scheduler().pending())
        if (timer.key.target == L) due.push_back(timer.dueAt);
    ASSERT_EQ(due.size(), 9u);
    for (engine::Ticks d : due) EXPECT_EQ(d, due.front());
    t.h.advance(0.45);
    EXPECT_TRUE(L->egg->isVisible());
    for (int n = 1; n <= 9; ++n) EXPECT_FALSE(L->eggPart(n)->isVisible());
    t.h.advance(0.05);
    EXPECT_FALSE(L->egg->isVisible());
    for (int n = 1; n <= 9; ++n) EXPECT_TRUE(L->eggPart(n)->isVisible()) << n;
    // EggPart6Show asks for EggPartsMove; nothing else is left waiting.
    EXPECT_TRUE(L->isScheduled(&LevelScreen3::EggPartsMove));
    EXPECT_FALSE(L->isScheduled(&LevelScreen3::EggPart9Show));
    t.h.advance(0.5);
    expectAt(L->hammer, t.at({97, 710}));
    EXPECT_EQ(L->hammer->localZOrder(), 200) << "it stays raised until the pieces move";
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(L->eggPart(n)->scaleX(), L->scaleX) << "not yet";
}

TEST(Level3Hatch, TheSnakeGrowsTheShellDropsAndTheTweezersOpenThreeSecondsAfterTheStrike) {
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 1920}}) {
        SCOPED_TRACE(px.width);
        Level3 t(px);
        LevelScreen3* L = t.level;
        t.strike();
        t.h.advance(1.5);  // EggPartsMove
        EXPECT_EQ(L->hammer->localZOrder(), 52);
        EXPECT_GT(L->eggPart1->runningActionCount(), 0u);
        t.h.advance(1.0);
        // Absolute scales, whatever the frame: the snake and its marks 1, the pieces 0.5.
        for (const engine::Node* n :
             {static_cast<engine::Node*>(L->snake), static_cast<engine::Node*>(L->waterMark1),
              static_cast<engine::Node*>(L->waterMark4)}) {
            EXPECT_FLOAT_EQ(n->scaleX(), 1.0f);
            EXPECT_FLOAT_EQ(n->scaleY(), 1.0f);
        }
        for (int n = 1; n <= 9; ++n) EXPECT_FLOAT_EQ(L->eggPart(n)->scaleX(), 0.5f) << n;
        t.h.advance(0.5);  // 3.0 s after the strike, with the longest fall (1.5 s) over
        const Vec2 fell[9] = {{500, 100}, {425, 125}, {550, 125}, {375, 150}, {425, 150},
                              {500, 180}, {350, 150}, {425, 140}, {500, 200}};
        for (int n = 1; n <= 9; ++n) expectAt(L->eggPart(n), t.at(fell[n - 1]), 1e-2f);
        EXPECT_TRUE(L->pickStage[0]);
        EXPECT_EQ(L->tweezersIcon->runningActionCount(), 1u) << "the tweezers pulse";
    }
}

TEST(Level3Hatch, TheTweezersCannotBeTakenBeforeTheyPulse) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.strike();
    t.h.advance(2.9);  // the pieces lie still, but the stage is not open yet
    ASSERT_FALSE(L->pickStage[0]);
    const size_t clicks = t.played("Button Tap.wav");
    t.dragPath({L->tweezersIcon->position(), t.fingerOnPiece(1)});
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_EQ(t.played("Button Tap.wav"), clicks);
    EXPECT_FALSE(L->tweezersHand->isVisible());
    EXPECT_EQ(L->tweezersPlate->position(), t.at({1482, 408}));
}

}  // namespace
