// Level 4 played from its first frame to the level-complete popup through real touches, on two
// frame sizes: every stage hands over to the next, and the sad pig turns happy at the end.
#include <gtest/gtest.h>

#include "engine/director.hpp"
#include "level4_fixture.hpp"

namespace {

using test::Level4;

// Runs the whole level in one test, using the fixture's helpers to play each stage and checking
// the flags at each hand-over. The order is fixed: gel, magnet, remover, tweezers, drier, each
// close button opening the next tool's stage. The level object is kept throughout, so state left
// behind by one stage would show up in a later one.
class Level4Playthrough : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level4Playthrough, EveryStageInTurnThenTheHappyPigAndThePopup) {
    Level4 t(GetParam());
    game::LevelScreen4* L = t.level;

    t.finishGel();
    EXPECT_EQ(L->gelPatch->opacity(), 255);
    EXPECT_TRUE(L->magnetStage);
    EXPECT_FALSE(L->gelStage);

    t.magnetToPig();
    EXPECT_TRUE(L->magnetPopupBack->isVisible());
    t.tapMagnetPieces();
    EXPECT_TRUE(L->magnetCloseArmed);
    t.tapClose();
    EXPECT_TRUE(L->removerStage);
    EXPECT_FALSE(L->magnetPopupBack->isVisible());

    t.scrape({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(L->removerCloseArmed);
    for (int v : L->removerDirtGone) EXPECT_EQ(v, 1);
    // The remover, tweezers and drier stages each get a second to run before their close button is
    // tapped.
    t.h.advance(1.0);
    t.tapClose();
    EXPECT_TRUE(L->tweezersStage);
    EXPECT_EQ(L->gelPatch->position(), t.pig()) << "the pig's target zone is back";

    t.pick({1, 2, 3, 4, 5, 6});
    for (int v : L->tweezersDirtPicked) EXPECT_EQ(v, 1);
    EXPECT_TRUE(L->tweezersCloseArmed);
    t.h.advance(1.0);
    t.tapClose();
    EXPECT_TRUE(L->drierStage);

    t.blowAll();
    for (int v : L->germBlown) EXPECT_EQ(v, 1);
    EXPECT_TRUE(L->drierCloseArmed);
    t.h.advance(1.0);
    EXPECT_TRUE(L->sadPig->isVisible()) << "the pig turns happy only at the close button";
    t.tapClose();
    EXPECT_FALSE(L->sadPig->isVisible());
    EXPECT_TRUE(L->happyPig->isVisible());
    // Completion comes after the tap, not with it: still false here, true one second later.
    EXPECT_FALSE(L->isCompleted());
    t.h.advance(1.0);
    EXPECT_TRUE(L->isCompleted());
    // No starting count is passed, so this covers the whole run and would catch a finish sound
    // played early or twice.
    EXPECT_EQ(t.played("Level_Finish.mp3"), 1u);
    EXPECT_TRUE(t.loopsSounding().empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, Level4Playthrough,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 2400}),
                         test::FrameName());

}  // namespace
