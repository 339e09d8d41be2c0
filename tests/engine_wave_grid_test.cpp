// The wave grid: a pure-translation container whose wave is only drawn, never felt by boxes.
#include <gtest/gtest.h>

#include "engine/action.hpp"
#include "engine/wave_grid.hpp"
#include "support/engine_fixture.hpp"

using engine::Vec2;
using test::EngineTest;

using WaveGrids = EngineTest;

// A round of 10 s is 600 frames, so frame 300 is progress 0.5, frame 900 is 0.5 again, and frame
// 1200 must read 0.0: the end of a round wraps to the start and does not rest at 1.
TEST_F(WaveGrids, TheWaveKeepsItsParametersAndRepeatsForEver) {
    auto* grid = layer->addChild(engine::WaveGrid::create(), 3);
    EXPECT_FALSE(grid->hasWave());
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    frames(300);
    ASSERT_TRUE(grid->hasWave());
    EXPECT_EQ(grid->gridSize(), engine::Size(10, 10));
    EXPECT_EQ(grid->waves(), 10);
    EXPECT_EQ(grid->amplitude(), 10.0f);
    EXPECT_NEAR(grid->progress(), 0.5, 1e-9);
    frames(600);  // a full round later: the same point of the round
    EXPECT_NEAR(grid->progress(), 0.5, 1e-9);
    frames(300);  // the end of the second round is the start of the third
    EXPECT_NEAR(grid->progress(), 0.0, 1e-9);
    // The repeat counts as one action however many rounds it has done; rounds do not pile up.
    EXPECT_EQ(grid->runningActionCount(), 1u);
}

TEST_F(WaveGrids, TheWaveMovesTheMeshByAtMostItsAmplitude) {
    auto* grid = layer->addChild(engine::WaveGrid::create(), 3);
    EXPECT_EQ(grid->vertexOffset(3, 4), Vec2(0, 0)) << "no wave: no offset";
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    float most = 0;
    for (int f = 0; f < 120; ++f) {
        frames(1);
        // A grid of 10 x 10 cells has 11 x 11 corners, so both loops include 10.
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j)
                most = std::max(most, std::abs(grid->vertexOffset(i, j).y));
    }
    EXPECT_LE(most, 10.0f + 1e-4f);
    // The upper bound alone would also pass for a wave that never moves; this one requires nearly
    // the full amplitude within two seconds.
    EXPECT_GT(most, 9.0f);
}

// The position is the sprite's centre: 400 - 60 = 340 and 300 - 20 = 280. The box stays exactly
// there in mid-wave, so hit tests need not know about the grid.
TEST_F(WaveGrids, BoxesInsideTheGridIgnoreTheWaveAndMatchTheLayer) {
    auto* grid = layer->addChild(engine::WaveGrid::create(), 3);
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    auto* snake = grid->addChild(engine::Sprite::create(picture(120, 40)), 3);
    snake->setPosition({400, 300});
    frames(77);
    EXPECT_EQ(snake->boundingBox(), engine::Rect(340, 280, 120, 40));
    EXPECT_EQ(snake->convertToWorldSpace({0, 0}), Vec2(340, 280));
}

TEST_F(WaveGrids, ASpriteMovedIntoAGridKeepsItsRunningActionsAndItsBoxInTheLayersSpace) {
    auto* snake = sprite(440, 520, {442, 481}, 2);
    snake->setScale(0.0f);
    snake->runAction(engine::scaleTo(1.0f, 1.0f));
    frames(30);
    const float halfway = snake->scaleX();
    auto* grid = layer->addChild(engine::WaveGrid::create(), 3);
    // The owner passes directly from the layer to the grid, so the sprite survives with its
    // action, and no frame runs between the two reads of the scale.
    grid->addChild(snake->removeFromParent(), 3);
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    EXPECT_EQ(snake->parent(), grid);
    EXPECT_EQ(snake->scaleX(), halfway) << "moved as it was";
    frames(30);
    EXPECT_FLOAT_EQ(snake->scaleX(), 1.0f) << "its scale went on in the grid";
    // The grid adds no offset of its own: 442 - 220 = 222 and 481 - 260 = 221, as directly under
    // the layer.
    EXPECT_EQ(snake->boundingBox(), engine::Rect(222, 221, 440, 520));
    EXPECT_EQ(snake->convertToWorldSpace({0, 0}), Vec2(222, 221));
}

TEST_F(WaveGrids, SeveralGridsRunAtOnceAndEmptyOnesGoOn) {
    auto* g1 = layer->addChild(engine::WaveGrid::create(), 3);
    auto* snake = g1->addChild(engine::Sprite::create(picture(10, 10)), 3);
    g1->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    frames(10);
    auto* g2 = layer->addChild(engine::WaveGrid::create(), 3);
    g2->addChild(snake->removeFromParent(), 3);
    g2->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    frames(10);
    EXPECT_TRUE(g1->children().empty());
    // Each wave keeps its own clock. The first grid has run 20 of its 600 frames, and losing its
    // only child did not stop it; the second has run 10.
    EXPECT_NEAR(g1->progress(), 20.0 / 600.0, 1e-9);
    EXPECT_NEAR(g2->progress(), 10.0 / 600.0, 1e-9);
}

TEST_F(WaveGrids, AWaveOnANodeThatIsNotAGridLogsOneLineAndDoesNothing) {
    auto* s = sprite(10, 10, {5, 5});
    h.clearLog();
    // The line is logged by this call itself, before any frame has run.
    s->runAction(engine::waves3D(1.0f, {10, 10}, 1, 1.0f));
    EXPECT_EQ(h.log().size(), 1u);
    // Longer than the 60 frames of the one-second wave, so its start, course and end are all shown
    // to leave the sprite alone.
    frames(70);
    EXPECT_EQ(s->position(), Vec2(5, 5));
}
