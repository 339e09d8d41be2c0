// Actions: newest writes last, independence, absolute targets, the shorter turn, sequences with
// carried time, fades from the current opacity, frame animations and stop-all.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/action.hpp"
#include "engine/log.hpp"
#include "support/engine_fixture.hpp"

using engine::Vec2;
using test::EngineTest;

using Actions = EngineTest;

// For 20 of the loop's 30 frames both moves run and write the same position. If the older one
// wrote last, the node would follow it towards (100, 0); the expected path starts where the second
// move found the node and ignores the first.
TEST_F(Actions, TheNewestActionWritesLast) {
    auto* s = sprite(10, 10, {0, 0});
    s->runAction(engine::moveTo(0.5f, {100, 0}));
    frames(10);
    s->runAction(engine::moveTo(0.5f, {0, 200}));  // a quick second tap: the newer one decides
    // Taken before the loop because a move starts from the node's position at that moment: after
    // 10 of the first move's 30 frames, x is about 33.3, and from there it must shrink evenly to
    // 0.
    const Vec2 start = s->position();
    for (int i = 1; i <= 30; ++i) {
        frames(1);
        const float t = float(i) / 30.0f;
        EXPECT_NEAR(s->position().x, start.x * (1 - t), 1e-3f) << "frame " << i;
        EXPECT_NEAR(s->position().y, 200 * t, 1e-3f) << "frame " << i;
    }
    EXPECT_EQ(s->position(), Vec2(0, 200));
    // The older move ran out on frame 20 of the loop and the newer on frame 30, so neither is left
    // behind.
    EXPECT_EQ(s->runningActionCount(), 0u);
}

// A move and a fade write different properties, so both can run side by side; starting the fade
// must not end the move that is already a quarter done.
TEST_F(Actions, RunningAnActionNeverStopsTheNodesOtherActions) {
    auto* germ = sprite(10, 10, {0, 0});
    germ->runAction(engine::moveTo(2.0f, {200, 0}));
    frames(30);
    germ->runAction(engine::fadeOut(0.5f));  // the germs keep moving after they fade
    EXPECT_EQ(germ->runningActionCount(), 2u);
    frames(30);
    EXPECT_EQ(germ->opacity(), 0);
    // Frame 60 of the move's 120: half of 200. The fade ended on this very frame, and its end must
    // not take the move with it.
    EXPECT_FLOAT_EQ(germ->position().x, 100);
    frames(60);
    EXPECT_EQ(germ->position(), Vec2(200, 0));
}

// The second hit comes at y = -100, halfway through the fall from 300 to -500. A move stored as a
// distance would add its -800 again and overshoot; an absolute target ends at -500 from wherever
// it starts.
TEST_F(Actions, MovesAreAbsoluteAndNeverStack) {
    auto* rock = sprite(10, 10, {400, 300});
    rock->runAction(engine::moveTo(0.5f, {400, -500}));
    frames(15);
    rock->runAction(engine::moveTo(0.5f, {400, -500}));  // hit again during its fall
    frames(30);
    EXPECT_EQ(rock->position(), Vec2(400, -500));
    frames(60);
    EXPECT_EQ(rock->position(), Vec2(400, -500)) << "it stays there";
}

// Every timed action moves evenly: a quarter, a half and three quarters of the way at those
// shares of its time, alone and as the second step of a sequence.
TEST_F(Actions, MovesScalesAndFadesAreRightPartWayNotOnlyAtTheirEnds) {
    // `action` is a function and not a ready action, because each case runs twice, alone and as a
    // second step, and each run needs an action of its own. `from` and `to` are the values that
    // `value` should read at the two ends.
    struct Case {
        const char* what;
        std::function<engine::ActionPtr()> action;
        std::function<float(const engine::Node&)> value;
        float from, to;
    };
    const Case cases[] = {
        {"move",
         [] {
             return engine::moveTo(1.0f, {500, 300});
         },
         [](const engine::Node& n) { return n.position().x; }, 100, 500},
        {"move down",
         [] {
             return engine::moveTo(1.0f, {100, -100});
         },
         [](const engine::Node& n) { return n.position().y; }, 300, -100},
        {"scale", [] { return engine::scaleTo(1.0f, 3.0f); },
         [](const engine::Node& n) { return n.scaleX(); }, 1, 3},
        {"fade out", [] { return engine::fadeOut(1.0f); },
         [](const engine::Node& n) { return float(n.opacity()); }, 255, 0},
        {"fade in", [] { return engine::fadeIn(1.0f); },
         [](const engine::Node& n) { return float(n.opacity()); }, 0, 255},
    };
    for (const Case& c : cases) {
        for (const bool second : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (second ? ", second in a sequence" : ""));
            auto* s = sprite(10, 10, {100, 300});
            // Sprites start opaque, as the fade-out case relies on, so a fade-in needs its start
            // set by hand or there would be nothing to see.
            if (std::string(c.what) == "fade in") s->setOpacity(0);
            // The first step moves the sprite to where it already stands, so it takes 0.5 s
            // without changing a measured value. The step under test must then take its start when
            // it begins and not count the time already spent.
            s->runAction(second ? engine::sequence({engine::moveTo(0.5f, {100, 300}), c.action()})
                                : c.action());
            // Lets the 30 frames of the standstill pass, so that the shares below count from the
            // start of the tested step.
            if (second) frames(30);
            for (const float share : {0.25f, 0.5f, 0.75f, 1.0f}) {
                frames(15);
                const float expected = c.from + (c.to - c.from) * share;
                // The slack is one percent of the range plus a half, which leaves room for opacity
                // being a whole number: a quarter into the fade-out, 191.25 is expected and about
                // 3 either way is allowed.
                EXPECT_NEAR(c.value(*s), expected, std::abs(c.to - c.from) * 0.01f + 0.5f)
                    << share << " of the way";
            }
        }
    }
}

TEST_F(Actions, SetPositionDuringAMoveIsOverwrittenOnTheNextStep) {
    auto* s = sprite(10, 10, {0, 0});
    s->runAction(engine::moveTo(1.0f, {60, 0}));
    frames(30);
    s->setPosition({1000, 1000});
    frames(1);
    // Frame 31 of 60 on the way from 0 to 60. The move works its place out from its own start and
    // elapsed time, so the jump to (1000, 1000) neither shifts the path nor lasts.
    EXPECT_FLOAT_EQ(s->position().x, 31.0f);
    EXPECT_FLOAT_EQ(s->position().y, 0.0f);
}

// Called with one number, scaleTo sets both axes. From (0.75, 1) a factor of 1 applied to the
// current scale would leave x at 0.75; as a target it brings both axes to 1.
TEST_F(Actions, UniformScaleToIsAbsolute) {
    auto* snake = sprite(10, 10);
    snake->setScale(0.75f, 1.0f);
    snake->runAction(engine::scaleTo(0.5f, 1.0f));
    frames(30);
    EXPECT_EQ(snake->scaleX(), 1.0f);
    EXPECT_EQ(snake->scaleY(), 1.0f);
    // Zero is a proper target too and must be reached exactly, on the 12th frame of 0.2 s.
    snake->runAction(engine::scaleTo(0.2f, 0.0f));
    frames(12);
    EXPECT_EQ(snake->scaleX(), 0.0f);
    EXPECT_EQ(snake->scaleY(), 0.0f);
}

// All angles are in degrees. `halfway` and `end` are the values the node holds, which may lie
// outside a single turn: a node can end on 190 although it was sent to -170.
struct TurnCase {
    const char* name;
    float from, to;
    float halfway, end;
};

TEST_F(Actions, RotateToTakesTheShorterWay) {
    // The turn is the difference brought into half a circle either way and added to the start.
    // From 170 to -170 the difference is -340, which becomes +20, so the node passes 180 and ends
    // on 190. From -50 to 360 it is 410, which becomes +50 and ends on 0. An exact half turn keeps
    // its plus sign.
    const TurnCase cases[] = {
        {"310 from 0 tips -50", 0, 310, -25, -50},
        {"360 from -50 comes back to 0", -50, 360, -25, 0},
        {"90 from 0 turns +90", 0, 90, 45, 90},
        {"180 from 0 is +180, not -180", 0, 180, 90, 180},
        {"-170 from 170 turns +20", 170, -170, 180, 190},
        {"720 from 0 stays", 0, 720, 0, 0},
    };
    for (const auto& c : cases) {
        auto* hammer = sprite(10, 10);
        hammer->setRotation(c.from);
        hammer->runAction(engine::rotateTo(0.2f, c.to));
        // Six frames are half of the 0.2 s turn; the next six finish it.
        frames(6);
        EXPECT_NEAR(hammer->rotation(), c.halfway, 1e-3f) << c.name;
        frames(6);
        EXPECT_NEAR(hammer->rotation(), c.end, 1e-3f) << c.name;
    }
}

// The second step has to start from the -50 that the first one really left. From there 360 is 50
// degrees away, whereas from a stored 310 the hammer would end on 360 and not on 0.
TEST_F(Actions, RotateToTipsFiftyDegreesAndComesBackInASequence) {
    auto* hammer = sprite(10, 10);
    hammer->runAction(engine::sequence({engine::rotateTo(0.2f, 310), engine::rotateTo(0.2f, 360)}));
    float lowest = 0;
    for (int i = 0; i < 24; ++i) {
        frames(1);
        lowest = std::min(lowest, hammer->rotation());
        // Checked on every frame, since the end values alone can't tell the two ways apart: going
        // back from -50 the long way would run down towards -360.
        EXPECT_GE(hammer->rotation(), -50.0f - 1e-3f) << "swung the long way round";
    }
    // Catches a long first swing: climbing to 310 would leave `lowest` at 0.
    EXPECT_NEAR(lowest, -50.0f, 1e-3f);
    EXPECT_NEAR(hammer->rotation(), 0.0f, 1e-3f);
}

// A hammer anchored at the middle of its lower edge tips about that point: the point stays put
// and the head swings to the left (a negative rotation turns counter-clockwise).
TEST_F(Actions, ATipAboutTheLowerEdgeKeepsThatPointAndSwingsTheHeadLeft) {
    auto* hammer = sprite(100, 130, {570, 675});
    // The anchor is a share of the size, so on this 100 by 130 sprite (0.5, 0) is the local point
    // (50, 0), the one checked as the pivot below.
    hammer->setAnchorPoint({0.5f, 0.0f});
    hammer->runAction(engine::sequence({engine::rotateTo(0.2f, 310), engine::rotateTo(0.2f, 360)}));
    frames(12);
    EXPECT_NEAR(hammer->rotation(), -50.0f, 1e-3f);
    // Rotation turns about the anchor, and the anchor sits at the node's position, so this point
    // must still be at (570, 675) while the hammer is tipped.
    const Vec2 pivot = hammer->convertToWorldSpace({50, 0});
    EXPECT_NEAR(pivot.x, 570, 1e-3f);
    EXPECT_NEAR(pivot.y, 675, 1e-3f);
    const Vec2 head = hammer->convertToWorldSpace({50, 130});
    // The head is 130 above the pivot. Tipped by 50 degrees it lies 130 * sin 50, about 99.6, to
    // the left and about 83.6 above, so x is near 470 and well under 480.
    EXPECT_LT(head.x, 570 - 90) << "tipped 50 degrees to the left";
    EXPECT_GT(head.y, 675);
    frames(12);
    EXPECT_NEAR(hammer->rotation(), 0.0f, 1e-3f);
    // Upright again, the box hangs on the anchor: 570 less half the width gives 520, and the lower
    // edge is the node's own y.
    EXPECT_EQ(hammer->boundingBox(), engine::Rect(520, 675, 100, 130));
}

TEST_F(Actions, SequencesCarryLeftoverTimeIntoTheNextStep) {
    auto* s = sprite(10, 10, {0, 0});
    s->runAction(
        engine::sequence({engine::moveTo(0.25f, {100, 0}), engine::moveTo(0.25f, {100, 100})}));
    // Steps the clock by an uneven 0.2 s on purpose, so that the boundary at 0.25 s falls inside a
    // step. The first move is then at 0.2 / 0.25 of 100, which is 80.
    h.step(0.2);
    EXPECT_FLOAT_EQ(s->position().x, 80);
    h.step(0.2);  // 0.05 s ends the first step, 0.15 s goes on into the second
    EXPECT_FLOAT_EQ(s->position().x, 100);
    // 0.15 s of the second move's 0.25 s is 60 of 100. If the sequence dropped the leftover, y
    // would still be 0 here.
    EXPECT_FLOAT_EQ(s->position().y, 60);
    h.step(0.2);
    // 0.35 s would have gone into a step of 0.25 s; the surplus must stop at the target and not
    // push past it.
    EXPECT_EQ(s->position(), Vec2(100, 100));
    EXPECT_EQ(s->runningActionCount(), 0u);
}

// The fifth step scales to the values the fourth one left. A sequence that skipped such a step
// would finish after 30 frames and not 36, and the wobble would be a sixth shorter than it was
// written.
TEST_F(Actions, SequencesKeepAZeroChangeStepsFullTimeTheSixTenthSecondWobble) {
    auto* button = sprite(10, 10);
    const float sx = 1.0f, sy = 1.0f;
    button->runAction(engine::sequence({
        engine::scaleTo(0.1f, sx * 1.1f, sy * 0.9f),
        engine::scaleTo(0.1f, sx * 0.9f, sy * 1.1f),
        engine::scaleTo(0.1f, sx * 1.05f, sy * 0.95f),
        engine::scaleTo(0.1f, sx * 0.95f, sy * 1.05f),
        engine::scaleTo(0.1f, sx * 0.95f, sy * 1.05f),  // the hold
        engine::scaleTo(0.1f, sx, sy * 1.02f),
    }));
    // Four steps of six frames, so the button has just reached the shape that the fifth step
    // holds.
    frames(24);
    EXPECT_FLOAT_EQ(button->scaleX(), 0.95f);
    frames(6);  // the held step: no change, full 0.1 s
    EXPECT_FLOAT_EQ(button->scaleX(), 0.95f);
    EXPECT_FLOAT_EQ(button->scaleY(), 1.05f);
    // All 30 frames are used and the last step is still to come; a skipped hold would show up here
    // as 0.
    EXPECT_EQ(button->runningActionCount(), 1u);
    frames(5);
    EXPECT_EQ(button->runningActionCount(), 1u) << "the wobble ended before 0.6 s";
    frames(1);
    EXPECT_EQ(button->runningActionCount(), 0u) << "the wobble outlived 0.6 s";
    EXPECT_FLOAT_EQ(button->scaleX(), sx);
    EXPECT_FLOAT_EQ(button->scaleY(), sy * 1.02f);
}

TEST_F(Actions, SequencesStepsReadTheirStartValuesWhenTheyBegin) {
    // A standstill first step (a move to where it already is) keeps the node still for its time.
    auto* arrow = sprite(10, 10, {50, 50});
    arrow->runAction(
        engine::sequence({engine::moveTo(0.4f, {50, 50}), engine::moveTo(0.4f, {50, 90})}));
    // Half of the first step's 24 frames, so the hand move below falls in the middle of the
    // standstill.
    frames(12);
    arrow->setPosition({60, 60});  // moved by hand during the standstill
    // Ends the first step. It writes its own place on the way, which undoes the hand-set (60, 60).
    frames(12);
    EXPECT_EQ(arrow->position(), Vec2(50, 50)) << "the standstill's own target";
    frames(12);
    // Halfway from 50 to 90. The second move read its start only now, after the standstill had put
    // the node back; a start of 60 would give 75.
    EXPECT_FLOAT_EQ(arrow->position().y, 70);
}

TEST_F(Actions, AOneStepSequenceWorks) {
    auto* drop = sprite(10, 10);
    drop->runAction(engine::sequence({engine::fadeOut(1.0f)}));
    frames(30);
    // Half of 255 is 127.5, and opacity rounds to the nearest whole number, upwards here.
    EXPECT_EQ(drop->opacity(), 128);
    frames(30);
    EXPECT_EQ(drop->opacity(), 0);
    EXPECT_EQ(drop->runningActionCount(), 0u);
}

// `start`, `halfway` and `end` are opacities from 0 to 255, read before the fade, after 30 of its
// 60 frames and at its end. `visible` is the flag set before the fade and expected unchanged after
// it.
struct FadeCase {
    const char* name;
    bool fadeIn;
    int start;
    bool visible;
    int halfway, end;
};

TEST_F(Actions, FadesStartFromTheCurrentOpacityAndNeverTouchVisibility) {
    // The fade covers what is left between the current opacity and its end over its full time.
    // From 200 a fade-in has 55 to go and is at 227.5, rounded to 228, halfway; a fade-out from
    // 100 is at 50. Starting at 255 or 0 instead would make the node jump on the first frame.
    const FadeCase cases[] = {
        {"fade-out from full", false, 255, true, 128, 0},
        {"fade-out from 100", false, 100, true, 50, 0},
        {"a faded germ stays at 0", false, 0, true, 0, 0},
        {"fade-out of a hidden node", false, 255, false, 128, 0},
        {"fade-in from 0", true, 0, true, 128, 255},
        {"fade-in from 200", true, 200, true, 228, 255},
        {"fade-in of a hidden node stays hidden", true, 0, false, 128, 255},
    };
    for (const auto& c : cases) {
        auto* s = sprite(10, 10);
        s->setOpacity(c.start);
        s->setVisible(c.visible);
        s->runAction(c.fadeIn ? engine::fadeIn(1.0f) : engine::fadeOut(1.0f));
        frames(30);
        EXPECT_EQ(s->opacity(), c.halfway) << c.name;
        frames(30);
        EXPECT_EQ(s->opacity(), c.end) << c.name;
        // Opacity and visibility are separate switches: fading to 0 does not hide the node, and
        // fading in does not show a hidden one.
        EXPECT_EQ(s->isVisible(), c.visible) << c.name << ": visibility changed";
    }
}

// If a fade-out hid its node at the end, the second fade-in would raise the opacity to 255 on a
// node that still draws nothing. The visibility check after the fade-out catches that at its
// source.
TEST_F(Actions, AReplayedFadeShowsAgainBecauseVisibilityWasNeverTouched) {
    auto* splash = sprite(10, 10);
    splash->setOpacity(0);
    splash->runAction(engine::sequence({engine::fadeIn(0.5f)}));
    frames(30);
    splash->runAction(engine::sequence({engine::fadeOut(0.5f)}));
    frames(30);
    EXPECT_TRUE(splash->isVisible());
    splash->runAction(engine::sequence({engine::fadeIn(0.5f)}));
    frames(30);
    EXPECT_EQ(splash->opacity(), 255);
    EXPECT_TRUE(splash->isVisible());
}

// Being hidden only stops the drawing. The box follows the move: centred on (200, 100) with a size
// of 20 by 10, its corner is at (190, 95).
TEST_F(Actions, HiddenNodesStillRunActionsAndKeepTheirBox) {
    auto* louse = sprite(20, 10, {100, 100});
    louse->setVisible(false);
    louse->runAction(engine::moveTo(0.5f, {200, 100}));
    frames(30);
    EXPECT_EQ(louse->position(), Vec2(200, 100));
    EXPECT_EQ(louse->boundingBox(), engine::Rect(190, 95, 20, 10));
}

// A frame change swaps the picture and the size together. The box stays centred on (100, 100), so
// the 20 by 50 picture moves its corner to (90, 75).
TEST_F(Actions, FrameAnimationChangesTheContentSizeAndBox) {
    const std::string open = picture(40, 30), closed = picture(20, 50);
    auto* tool = sprite(40, 30, {100, 100});
    tool->runAction(engine::animate(engine::makeAnimation({closed.c_str(), open.c_str()}, 0.1f)));
    // The first picture of the list shows from the first frame on, not after its 0.1 s has passed.
    frames(1);
    EXPECT_EQ(tool->pictureName(), closed);
    EXPECT_EQ(tool->contentSize(), engine::Size(20, 50));
    EXPECT_EQ(tool->boundingBox(), engine::Rect(90, 75, 20, 50));
    // Frame 7 is one past the first picture's six, so the second is up; six more pass the total of
    // 0.2 s.
    frames(6);
    EXPECT_EQ(tool->pictureName(), open);
    EXPECT_EQ(tool->contentSize(), engine::Size(40, 30));
    frames(6);
    EXPECT_EQ(tool->runningActionCount(), 0u);
    EXPECT_EQ(tool->pictureName(), open) << "ends on the last frame";
}

TEST_F(Actions, ARepeatedTwoFrameAnimationChangesPictureEveryEightTenthsOfASecond) {
    const std::string a = picture(30, 30), b = picture(31, 30);
    auto* eyes = sprite(30, 30);
    eyes->runAction(engine::repeatForever(
        engine::animate(engine::makeAnimation({a.c_str(), b.c_str()}, 0.8f, 2))));
    std::vector<int> changes;
    // Read after the action starts. The expected list has nothing at frame 1, so this name must
    // already be that of the first picture.
    std::string last = eyes->pictureName();
    // Six spells of 0.8 s, 48 frames each, are three rounds of the two pictures. The changes at 96
    // and 192 are the seams between rounds, where a repeat that lost or added a frame would shift
    // the rest.
    for (int f = 1; f <= 48 * 6; ++f) {
        frames(1);
        if (eyes->pictureName() != last) changes.push_back(f);
        last = eyes->pictureName();
    }
    // Compares the whole list, so a missing, extra or late change fails the test as well as a
    // wrong first one.
    EXPECT_EQ(changes, (std::vector<int>{48, 96, 144, 192, 240, 288}));
}

TEST_F(Actions, StopAllActionsLeavesPropertiesWhereTheyAreAndSparesChildrenAndTimers) {
    auto* grid = layer->addChild(engine::Node::create());
    auto* tooth = grid->addChild(engine::Sprite::create(picture(10, 10)));
    grid->runAction(engine::repeatForever(
        engine::sequence({engine::scaleTo(0.3f, 1.2f, 1.2f), engine::scaleTo(0.3f, 1.0f, 1.0f)})));
    tooth->runAction(engine::moveTo(1.0f, {60, 0}));
    // The layer gets an action of its own so that stopping its actions has something to stop; its
    // timer, started next, must survive that.
    layer->runAction(engine::moveTo(1.0f, {0, 0}));
    layer->scheduleOnce(&test::TimerLayer::First, 1.0f);
    // Half of the 0.3 s growth, which leaves the grid at a scale of about 1.1, clear of both ends
    // of the pulse.
    frames(9);
    const float reached = grid->scaleX();
    EXPECT_GT(reached, 1.0f);
    grid->stopAllActions();
    layer->stopAllActions();
    frames(30);
    EXPECT_EQ(grid->scaleX(), reached) << "its pulse ends and it keeps the size it had reached";
    EXPECT_EQ(grid->runningActionCount(), 0u);
    EXPECT_EQ(tooth->runningActionCount(), 1u) << "the child's action was stopped too";
    // The tooth moves 60 in 60 frames, so after 9 + 30 frames it is at 39: it did not lose a frame
    // when its parent was stopped.
    EXPECT_FLOAT_EQ(tooth->position().x, 39);
    // Only 39 of the timer's 60 frames have passed, so it must still be waiting.
    EXPECT_TRUE(layer->isScheduled(&test::TimerLayer::First)) << "timers are not actions";
    // A new pulse starts from the size reached.
    grid->runAction(engine::scaleTo(0.3f, 1.0f, 1.0f));
    frames(1);
    // One of 18 frames on the way from about 1.1 to 1. Below the reached size but above 1 means
    // that it started there and did not jump.
    EXPECT_LT(grid->scaleX(), reached);
    EXPECT_GT(grid->scaleX(), 1.0f);
}

// One round is 0.8 s, 48 frames. The start at 734 belongs to the first round only; later rounds
// begin at the 735 where the second move ends.
TEST_F(Actions, RepeatForeverCarriesLeftoverTimeAndStaysExactForever) {
    auto* hint = sprite(10, 10, {295, 734});
    hint->runAction(engine::repeatForever(
        engine::sequence({engine::moveTo(0.4f, {295, 725}), engine::moveTo(0.4f, {295, 735})})));
    // The first step ends at 0.4 s, inside the second call, and the other 0.2 s goes on into the
    // way back: 725 plus half of 10 is 730.
    h.step(0.3);
    h.step(0.3);  // 0.2 s into the way back
    EXPECT_FLOAT_EQ(hint->position().y, 730.0f);
    // 960 frames of 1/60 s. Time lost or rounded away at each restart would add up and shift the
    // point.
    frames(20 * 48);  // twenty whole rounds later: the same point of the round
    EXPECT_FLOAT_EQ(hint->position().y, 730.0f);
    EXPECT_EQ(hint->runningActionCount(), 1u);
}

// The curve first runs below zero, so the node goes the wrong way by roughly 10 of its 100 before
// it heads for the target.
TEST_F(Actions, EaseBackInPullsBackFirstAndEndsExactlyOnTheTarget) {
    auto* shell = sprite(10, 10, {0, 0});
    shell->runAction(engine::easeBackIn(engine::moveTo(0.5f, {100, 0})));
    float least = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        least = std::min(least, shell->position().x);
    }
    EXPECT_LT(least, -5.0f);
    EXPECT_GT(least, -15.0f) << "about a tenth of the way back";
    EXPECT_EQ(shell->position(), Vec2(100, 0));
    // The curve itself must give exactly 0 and 1 at its ends, or the eased move would start with a
    // jump or stop beside its target.
    EXPECT_DOUBLE_EQ(engine::backIn(0.0), 0.0);
    EXPECT_DOUBLE_EQ(engine::backIn(1.0), 1.0);
}

// The odd times add up to 2.9 s, or 174 frames, so 600 frames cover three whole rounds and part of
// a fourth. The two positions are compared with == and without slack, since twins that drift even
// slightly would no longer cover each other.
TEST_F(Actions, TwinsGivenIdenticalActionsInTheSameFrameStayEqual) {
    auto* live = sprite(10, 10, {13, 17});
    auto* dead = sprite(10, 10, {13, 17});
    for (auto* n : {live, dead})
        n->runAction(engine::repeatForever(
            engine::sequence({engine::moveTo(0.7f, {301, 211}), engine::moveTo(1.3f, {29, 405}),
                              engine::moveTo(0.9f, {13, 17})})));
    for (int i = 0; i < 600; ++i) {
        frames(1);
        ASSERT_EQ(live->position(), dead->position()) << "frame " << i;
    }
}

// 0.1f is a hair more than a tenth, so six frames of 1/60 s fall just short of it. A plain
// comparison would need a seventh frame; the action has to count as done on the sixth.
TEST_F(Actions, AFloatTenthOfASecondTakesExactlySixFrames) {
    auto* s = sprite(10, 10);
    s->runAction(engine::scaleTo(0.1f, 2.0f));
    frames(5);
    EXPECT_EQ(s->runningActionCount(), 1u);
    frames(1);
    EXPECT_EQ(s->runningActionCount(), 0u) << "ran a frame late";
    EXPECT_EQ(s->scaleX(), 2.0f);
}

// Running it again takes the move out of its old place and puts it last with its full time ahead.
// With its old time and place, both moves would end on frame 60 together and the node would stand
// at (0, 60).
TEST_F(Actions, RunningTheSameActionAgainRestartsItAsTheNewest) {
    auto* s = sprite(10, 10, {0, 0});
    auto move = engine::moveTo(1.0f, {60, 0});
    s->runAction(move);
    s->runAction(engine::moveTo(1.0f, {0, 60}));
    frames(30);
    s->runAction(move);  // now newest: it writes last
    // Two and not three: the same action is not entered twice.
    EXPECT_EQ(s->runningActionCount(), 2u);
    frames(60);
    EXPECT_EQ(s->position(), Vec2(60, 0));
}

TEST_F(Actions, AnActionAlreadyRunningElsewhereMovesWithOneLogLineAndTheOtherActionsGoOn) {
    auto* a = sprite(10, 10, {0, 0});
    auto* b = sprite(10, 10, {0, 0});
    auto fade = engine::fadeOut(1.0f);
    a->runAction(fade);
    a->runAction(engine::moveTo(1.0f, {60, 0}));
    frames(30);
    // Emptied here so that the single line counted below can only come from the handover.
    h.clearLog();
    b->runAction(fade);
    EXPECT_EQ(h.log().size(), 1u);
    // Only the fade left the first node; its move runs on to the end.
    EXPECT_EQ(a->runningActionCount(), 1u);
    EXPECT_EQ(fade->target(), b);
    frames(60);
    EXPECT_EQ(a->position(), Vec2(60, 0));
    // The fade had done 30 of its 60 frames, from 255 to 127.5, and that value stays when the
    // action leaves.
    EXPECT_EQ(a->opacity(), 128) << "the moved fade no longer drives the first node";
    EXPECT_EQ(b->opacity(), 0);
}

TEST_F(Actions, NoActionLogsOneLineAndRunsNothing) {
    auto* s = sprite(10, 10);
    h.clearLog();
    // A null action is handed back as null, so a caller that keeps the result gets nothing to hold
    // rather than a dead handle.
    EXPECT_EQ(s->runAction(nullptr), nullptr);
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_EQ(s->runningActionCount(), 0u);
}

// The action is held through `pulse`, so it lives on when the node goes. Its target must be
// cleared by then, since it would otherwise point at a destroyed node.
TEST_F(Actions, AnActionHeldByTheGameOutlivesItsDestroyedNode) {
    auto* s = sprite(10, 10);
    auto pulse = s->runAction(engine::repeatForever(engine::scaleTo(0.3f, 1.1f)));
    s->removeFromParent();  // destroyed here
    EXPECT_EQ(pulse->target(), nullptr);
    // Runs the clock on with the action still held, so that stepping an action without a node
    // would show up here.
    frames(5);
}
