// Level 2 played from the closed face to the level-complete popup through real touches, with the
// real pictures' sizes, on the four frames the game is checked on.
#include <gtest/gtest.h>

#include "level2_fixture.hpp"

namespace {

using test::Level2;

class Level2Playthrough : public ::testing::TestWithParam<engine::Size> {};

TEST_P(Level2Playthrough, EveryStageInTurnThenTheCompletePopup) {
    Level2 t(GetParam());
    auto* L = t.level;
    t.openMouth();
    ASSERT_TRUE(L->tartarStage);
    t.brushTartar();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(L->tartarCleaned[k], 1) << "tartar " << k;
    ASSERT_TRUE(L->foodStage);
    t.removeFood();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(L->foodRemoved[k], 1) << "food " << k;
    ASSERT_TRUE(L->forcepsStage);
    t.pullTeeth();
    for (int k = 0; k < 2; ++k) EXPECT_EQ(L->badToothPulled[k], 1) << "bad tooth " << k;
    ASSERT_TRUE(L->plateStage);
    t.placeNewTeeth();
    ASSERT_TRUE(L->fillingStage1);
    t.fill(1);
    ASSERT_TRUE(L->fillingStage2);
    t.fill(2);
    ASSERT_TRUE(L->whiteningStage);
    t.whiten();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(L->stainCleaned[k], 1) << "stain " << k;
    EXPECT_FALSE(L->whiteningStage);
    t.h.advance(1.0);
    EXPECT_TRUE(L->isCompleted());
}

INSTANTIATE_TEST_SUITE_P(Frames, Level2Playthrough,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 2048}, engine::Size{1080, 2400}));

}  // namespace
