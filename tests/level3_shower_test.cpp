// Level 3, showering and drying: the shower's first pick-up puts the snake under one wave grid;
// every shower move fades the water marks, every move over the snake fills the drops one step
// (stars and a bell at 244, full after 245); the drier then fades them (stars and a bell at 1,
// the first one dry at 0). The shower's loop and spray never outlive the shower.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/events.hpp"
#include "engine/wave_grid.hpp"
#include "game/levels/tool_kit.hpp"
#include "game/sound_flag.hpp"
#include "level3_fixture.hpp"

namespace {

using engine::Vec2;
using game::LevelScreen3;
using test::expectAt;
using test::Level3;

// Counts only the layer's direct children, so a grid nested under another node would not show up
// here. The dynamic_cast gives null for any child that is not a WaveGrid, and the comparison adds
// 0 or 1.
int gridsOn(const engine::Node* layer) {
    int n = 0;
    for (const auto& child : layer->children())
        n += dynamic_cast<const engine::WaveGrid*>(child.get()) != nullptr;
    return n;
}

// Holds all eleven drops to one opacity. It uses EXPECT, so a failure names every drop that is out
// of step and the test carries on.
void expectDrops(const LevelScreen3* L, int opacity) {
    for (int d = 0; d < 11; ++d) EXPECT_EQ(L->drops[d]->opacity(), opacity) << "drop " << d;
}

// The drops are indexed from 0 to 10 but waterMark() counts from 1 to 4, hence the two loop
// styles. Each picture only has to touch the snake, not lie wholly inside it.
TEST(Level3Shower, EveryDropLiesOverTheGrownSnakeOnEveryFrame) {
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        Level3 t(px);
        t.playToShower();
        for (int d = 0; d < 11; ++d)
            EXPECT_TRUE(game::kit::touches(t.level->drops[d], t.level->snake)) << d;
        for (int n = 1; n <= 4; ++n)
            EXPECT_TRUE(game::kit::touches(t.level->waterMark(n), t.level->snake)) << n;
    }
}

// The drops rise by one a move up to 245, and the move after that takes them straight to 255. The
// stage changes one move before they are full, so the shower has to go on working after it has
// asked for the drier.
TEST(Level3Shower, TheDropsAskForTheDrierOnThe244thMoveThenGoTo245And255) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToShower();
    // Passing false keeps the finger down, so the single rubs below continue the same touch and
    // the move count runs on from 243.
    t.shower(243, false);
    expectDrops(L, 243);
    EXPECT_EQ(t.played("Bell.mp3"), 0u);
    EXPECT_TRUE(L->showerStage);
    // Taken just before move 244, so that the bell counts below take in only what sounds from this
    // move on.
    const size_t calls = t.callCount();
    t.rub(t.overSnake(), 1);
    expectDrops(L, 244);
    // Each of the eleven drops that reaches 244 rings and bursts on its own.
    EXPECT_EQ(t.played("Bell.mp3", calls), 11u);
    EXPECT_NE(L->starsEmitter, nullptr);
    EXPECT_FALSE(L->showerStage);
    EXPECT_TRUE(L->drierStage);
    EXPECT_EQ(L->drierIcon->runningActionCount(), 1u) << "the drier pulses";
    EXPECT_EQ(L->activeTool, 11) << "the shower stays in the hand";
    // The drier's stage is already open, yet the shower in the hand still fills: move 245 adds
    // one, and move 246 finds 245 and sets 255.
    t.rub(t.overSnake(), 1);
    expectDrops(L, 245);
    t.rub(t.overSnake(), 1);
    expectDrops(L, 255);
    EXPECT_EQ(t.played("Bell.mp3", calls), 11u) << "no more bells";
    t.h.touchEnded(t.overSnake());
    EXPECT_EQ(L->activeTool, 0);
    EXPECT_TRUE(L->drierStage);
}

// Each move takes 3 off a mark's opacity: 84 moves take 252 from 255 and leave 3, and the 85th
// brings it to 0 and sets the gone flag. The fading counts moves alone, while the drops also need
// the finger over the snake.
TEST(Level3Shower, TheMarksFadeInEightyFiveMovesEvenWithTheFingerOffTheSnake) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToShower();
    const Vec2 off = t.at({720, 960});
    // Guards the premise: if this point fell on the snake, the drops would fill and the test would
    // no longer separate the two rules.
    ASSERT_FALSE(L->snake->boundingBox().containsPoint(off));
    t.h.touchBegan(L->showerIcon->position());
    t.rub(off, 84);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(L->waterMark(n)->opacity(), 3);
    for (int g : L->waterMarkGone) EXPECT_EQ(g, 0);
    t.rub(off, 1);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(L->waterMark(n)->opacity(), 0);
    for (int g : L->waterMarkGone) EXPECT_EQ(g, 1);
    expectDrops(L, 0);  // the finger never was over the snake
    t.h.touchEnded(off);
    EXPECT_EQ(L->showerIcon->runningActionCount(), 0u) << "marks gone: it stays still";
    EXPECT_TRUE(L->showerStage) << "the drops are not full yet";
}

// Forty moves take 120 off the marks, leaving them at 135, so the shower still has work to do.
// Lifting then restores the icon at its own place and restarts its pulse, unlike the case where
// the marks are gone.
TEST(Level3Shower, PutDownEarlyTheShowerPulsesAgainWhileAMarkRemains) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToShower();
    t.shower(40);
    EXPECT_TRUE(L->showerStage);
    EXPECT_EQ(L->showerIcon->runningActionCount(), 1u);
    EXPECT_TRUE(L->showerIcon->isVisible());
    EXPECT_FALSE(L->showerHand->isVisible());
    EXPECT_EQ(L->showerSpray->position(), game::kit::kParkedEmitter);
    EXPECT_EQ(L->showerIcon->position(), t.at({101, 467}));
}

// Both tools carry their hand and their emitter above everything, at their own offsets.
struct Carried {
    const char* name;
    bool drier;
    // Offsets from the finger in design units; t.at() scales them to the frame under test.
    Vec2 hand, emitter;
};

TEST(Level3Shower, TheShowerAndTheDrierCarryTheirHandsAndEmittersAboveEverything) {
    const Carried tools[] = {{"shower", false, {-30, 35}, {-80, 68}},
                             {"drier", true, {-1, 1}, {-70, 68}}};
    for (engine::Size px : {engine::Size{768, 1024}, engine::Size{1080, 1920}}) {
        for (const Carried& c : tools) {
            SCOPED_TRACE(c.name);
            Level3 t(px);
            LevelScreen3* L = t.level;
            c.drier ? t.playToDrier() : t.playToShower();
            c.drier ? t.dry(1, false) : t.shower(1, false);
            engine::Sprite* hand = c.drier ? L->drierHand : L->showerHand;
            // The casts give both arms of the conditional the one type engine::Node*, which is all
            // the position and z-order checks need.
            engine::Node* emitter = c.drier ? static_cast<engine::Node*>(L->drierAir)
                                            : static_cast<engine::Node*>(L->showerSpray);
            // Read back from the level rather than worked out again, so the offsets are measured
            // from the last point the level itself took in.
            const Vec2 finger = L->touchPoint;
            expectAt(hand, finger + t.at(c.hand));
            expectAt(emitter, finger + t.at(c.emitter));
            EXPECT_EQ(hand->localZOrder(), 500);
            EXPECT_EQ(emitter->localZOrder(), 550);
            EXPECT_FALSE((c.drier ? L->drierIcon : L->showerIcon)->isVisible());
            t.h.touchEnded(finger);
            EXPECT_EQ(emitter->position(), game::kit::kParkedEmitter);
        }
    }
}

// The loop depends on a move, not on touching the snake, so the first three moves are made off it.
// With sound off, showerSoundOn has to stay 0 as well, which is why it is compared with music
// itself.
TEST(Level3Shower, TheLoopStartsOnTheFirstMoveOnlyWithSoundOnAndStopsWhenPutDown) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        Level3 t;
        game::MUSIC = music;
        t.playToShower();
        t.h.touchBegan(t.level->showerIcon->position());
        EXPECT_EQ(t.loopsOf("Shower.mp3"), 0u) << "nothing before a move";
        t.rub(t.at({720, 960}), 3);  // off the snake
        EXPECT_EQ(t.loopsOf("Shower.mp3"), music == 1 ? 1u : 0u);
        EXPECT_EQ(t.level->showerSoundOn, music);
        t.rub(t.overSnake(), 20);
        EXPECT_EQ(t.loopsOf("Shower.mp3"), music == 1 ? 1u : 0u) << "one loop, not one a move";
        t.h.touchEnded(t.overSnake());
        EXPECT_EQ(t.loopsOf("Shower.mp3"), 0u);
        EXPECT_EQ(t.level->showerSoundOn, 0);
    }
    // MUSIC is a global that outlives the fixture; left at 0 by the last round, it would silence
    // the tests that run after this one.
    game::MUSIC = 1;
}

// The first pick-up moves the snake from the layer into the grid. Later ones must find that grid
// and leave it alone, or the snake would be nested again and a second wave would start.
TEST(Level3Shower, OneWaveGridHoweverOftenTheShowerIsPickedUp) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToShower();
    // Taken while the snake is still the layer's own child, to compare with its box once the grid
    // is its parent.
    const engine::Rect snakeBox = L->snake->boundingBox();
    t.h.touchBegan(L->showerIcon->position());
    engine::WaveGrid* grid = L->waveGrid;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(L->snake->parent(), grid);
    EXPECT_EQ(L->snake->localZOrder(), 3);
    EXPECT_EQ(grid->localZOrder(), 3);
    EXPECT_EQ(L->snake->boundingBox(), snakeBox) << "its box is still in the layer's space";
    t.h.touchEnded(L->showerIcon->position());
    // Each round picks the shower up twice, once to rub and once with a bare tap. Fifteen moves in
    // all leave the marks well short of gone, so the shower's stage stays open throughout.
    for (int i = 0; i < 5; ++i) {
        t.shower(3);
        t.h.tap(L->showerIcon->position());
    }
    EXPECT_EQ(L->waveGrid, grid);
    EXPECT_EQ(gridsOn(L), 1);
    EXPECT_EQ(L->snake->parent(), grid);
    EXPECT_EQ(grid->runningActionCount(), 1u) << "one wave, for ever";
    const double before = grid->progress();
    t.h.advance(5.0);
    EXPECT_TRUE(grid->hasWave());
    // Progress wraps at 1, so adding 1 before fmod keeps the difference positive: from 0.7 to 0.2
    // gives -0.5 + 1 = 0.5, and from 0.3 to 0.8 gives 1.5, which also comes to 0.5.
    EXPECT_NEAR(std::fmod(grid->progress() - before + 1.0, 1.0), 0.5, 1e-6) << "half a round";
}

// After a cancelled touch the shower is still in the hand; picking up the drier puts it down:
// its loop stops, its spray parks and its hand hides, so nothing of it lingers.
TEST(Level3Shower, TheDrierPickedUpAfterACancelPutsTheShowerDown) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToShower();
    // Move 244 is the earliest at which the drier can be taken, and the finger is kept down so
    // that the touch can be cancelled instead of ended.
    t.shower(244, false);
    ASSERT_TRUE(L->drierStage);
    t.h.touchCancelled(t.overSnake());
    EXPECT_EQ(L->activeTool, 11);
    EXPECT_EQ(t.loopsOf("Shower.mp3"), 1u);
    t.h.touchBegan(L->drierIcon->position());
    EXPECT_EQ(L->activeTool, 12);
    EXPECT_EQ(t.loopsOf("Shower.mp3"), 0u);
    EXPECT_EQ(L->showerSoundOn, 0);
    EXPECT_EQ(L->showerSpray->position(), game::kit::kParkedEmitter);
    EXPECT_FALSE(L->showerHand->isVisible());
    EXPECT_TRUE(L->showerIcon->isVisible());
    // A move is what places the hand and the emitter of the tool in use, so the shower's are
    // checked again after some. The drops going from 244 to 239 shows that only the drier acts on
    // them.
    t.rub(t.overSnake(), 5);
    EXPECT_TRUE(L->drierHand->isVisible());
    EXPECT_FALSE(L->showerHand->isVisible());
    EXPECT_EQ(L->showerSpray->position(), game::kit::kParkedEmitter);
    expectDrops(L, 239);
    t.h.touchEnded(t.overSnake());
    EXPECT_EQ(L->drierAir->position(), game::kit::kParkedEmitter);
}

// A cancel does not put the tool down, so the loop is still sounding when the back key is pressed
// and leaving has to stop it.
TEST(Level3Shower, LeavingTheLevelWithTheShowerStillInTheHandStopsItsLoop) {
    Level3 t;
    t.playToShower();
    t.shower(10, false);
    t.h.touchCancelled(t.overSnake());
    ASSERT_EQ(t.loopsOf("Shower.mp3"), 1u);
    t.h.backKey();
    EXPECT_EQ(t.loopsOf("Shower.mp3"), 0u);
}

// The drier takes one off a move: 253 moves bring 255 to 2, and the 254th brings every drop to 1
// and opens the injection stage. On the next move drop 0 reaches 0 and the pass ends there, so the
// other ten stay at 1 for good.
TEST(Level3Drier, From255ItTakes254MovesToTheStarsAndTheFirstDropDriesOnTheNext) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToShower();
    // It takes 246 moves, not 245, to start from 255, because the last one makes the jump from
    // 245.
    t.shower(246);
    expectDrops(L, 255);
    t.dry(253, false);
    expectDrops(L, 2);
    EXPECT_TRUE(L->drierStage);
    const size_t calls = t.callCount();
    t.rub(t.overSnake(), 1);
    expectDrops(L, 1);
    EXPECT_EQ(t.played("Bell.mp3", calls), 11u) << "each drop at 1 rings and bursts";
    EXPECT_FALSE(L->drierStage);
    EXPECT_TRUE(L->injectionStage);
    EXPECT_EQ(L->injectionIcon->runningActionCount(), 1u) << "the syringe pulses";
    EXPECT_EQ(L->dropsDried, 0);
    t.rub(t.overSnake(), 1);
    EXPECT_EQ(L->drops[0]->opacity(), 0);
    EXPECT_EQ(L->dropsDried, 1);
    for (int d = 1; d < 11; ++d) EXPECT_EQ(L->drops[d]->opacity(), 1) << d;
    t.rub(t.overSnake(), 10);
    for (int d = 1; d < 11; ++d)
        EXPECT_EQ(L->drops[d]->opacity(), 1) << "each move stops at drop 0";
    t.h.touchEnded(t.overSnake());
    EXPECT_EQ(L->drierIcon->runningActionCount(), 0u) << "dried: it stays still";
    EXPECT_EQ(L->drierAir->position(), game::kit::kParkedEmitter);
    EXPECT_EQ(L->activeTool, 0);
}

// The 225 after twenty moves shows that playToDrier() leaves the drops at 245, one move before the
// jump to 255.
TEST(Level3Drier, AnEarlyLiftLeavesItPulsingAndSilent) {
    Level3 t;
    LevelScreen3* L = t.level;
    t.playToDrier();
    t.dry(20, false);
    EXPECT_EQ(t.loopsOf("Shower.mp3"), 0u) << "the drier makes no sound";
    t.h.touchEnded(L->touchPoint);
    EXPECT_EQ(L->drierIcon->runningActionCount(), 1u);
    EXPECT_TRUE(L->drierStage);
    expectDrops(L, 225);
}

}  // namespace
