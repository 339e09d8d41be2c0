// The shared tool mechanics, on a bare level with a few sprites: offsets, pulse, bob, falling
// away, picking up and putting down, the stars of a success, the fade and fill steps, the
// looping scrub sound, flip-books, and a tool dragged onto a target that opens a close-up whose
// close button is armed and tapped.
#include "game/levels/tool_kit.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/pictures.hpp"
#include "game/levels/level_frame.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"

namespace {

using engine::Vec2;
using game::kit::Step;

// The level under test. Its touch handlers hand real touches to the kit, and the kit reports back
// by writing the plain members below through pointers to members or references, so the tests read
// the outcome straight from the level.
class KitLevel : public game::LevelFrame {
  public:
    KitLevel() : LevelFrame(game::LevelTraits{1, true, true}) {}
    engine::Sprite* icon = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* probe = nullptr;
    engine::Sprite* hint = nullptr;
    engine::Sprite* target = nullptr;
    engine::Sprite* closeButton = nullptr;

    // Played by the tool-onto-a-close-up row below, through real touches.
    int activeTool = 0;
    // Stays 0 when the tool is dropped short and becomes 1 at the target; further moves over the
    // target leave it at 1.
    int reached = 0;
    // The gate for picking the tool up: levelTouchBegan offers the touch to the tool only while
    // this is true, and reaching the target turns it false.
    bool stage = true;
    bool closeArmed = false;
    // Counters rather than flags, so that a callback run twice for one gesture shows up as 2.
    int opened = 0;
    int closed = 0;
    void Open(float) { ++opened; }
    void Close(float) { ++closed; }

  protected:
    void initLevelState() override {}
    void buildContent() override {
        const auto s = scaling();
        icon = game::kit::addScaled(this, s, "kit_icon.png", {100, 300}, 60);
        hand = game::kit::addScaled(this, s, "kit_hand.png", {100, 300}, 160, true);
        probe = game::kit::addProbe(this, s, "kit_dot.png");
        hint = game::kit::addScaled(this, s, "kit_dot.png", {400, 600}, 15, true);
        target = game::kit::addScaled(this, s, "kit_icon.png", {500, 600}, 10);
        // The close button sits at (623, 698), well away from the icon at (100, 300), so a tap on
        // one cannot land on the other.
        closeButton = game::kit::addCloseButton(this, s, {623, 698}, 102);
    }
    void levelTouchBegan() override;
    void levelTouchMoved() override;
    void levelTouchEnded() override;
    std::unique_ptr<engine::Scene> makeSameLevel() const override {
        return game::makeScreenScene<KitLevel>();
    }
};

const game::kit::ToolSpec kKitTool{.name = "kit tool", .panel = {100, 300}};
// Ties the kit's generic tool-to-close-up steps to this level's members. While the tool is held,
// activeTool carries the code 5, and Open is due 0.5 seconds after the hand meets the target.
const game::kit::ToolToCloseUp<KitLevel> kKitToTarget{.tool = &kKitTool,
                                                      .code = 5,
                                                      .icon = &KitLevel::icon,
                                                      .hand = &KitLevel::hand,
                                                      .hint = &KitLevel::hint,
                                                      .target = &KitLevel::target,
                                                      .open = &KitLevel::Open,
                                                      .delay = 0.5f,
                                                      .reached = &KitLevel::reached,
                                                      .stage = &KitLevel::stage};

// The two checks are independent, so one touch goes through both when the stage is open and the
// button is armed. closeArmed is handed over by reference because tapClose clears it when the
// button is hit.
void KitLevel::levelTouchBegan() {
    if (stage) game::kit::closeUpToolBegan(*this, kKitToTarget);
    if (closeArmed) game::kit::tapClose(*this, closeButton, &KitLevel::Close, closeArmed);
}
// Moves and releases reach the kit only while activeTool holds this tool's code. It is 0 when
// nothing is held, so a finger that picked nothing up drags nothing.
void KitLevel::levelTouchMoved() {
    if (activeTool == kKitToTarget.code) game::kit::closeUpToolMoved(*this, kKitToTarget);
}
void KitLevel::levelTouchEnded() {
    if (activeTool == kKitToTarget.code) game::kit::closeUpToolEnded(*this, kKitToTarget);
}

// A running KitLevel on a frame of the given pixel size. The order matters: the harness comes
// first because setting it up forgets picture sizes, then the sizes, then the scene, whose sprites
// are built from them. The level belongs to the running scene, so the pointer is good only while
// that scene lives.
struct Kit {
    explicit Kit(engine::Size px = {768, 1024}) : h(px) {
        engine::pictures().setSize("kit_icon.png", {100, 100});
        engine::pictures().setSize("kit_hand.png", {60, 40});
        engine::pictures().setSize("kit_dot.png", {10, 10});
        h.run(game::makeScreenScene<KitLevel>());
        level = h.screen<KitLevel>();
        s = level->scaling();
    }
    test::Harness h;
    KitLevel* level = nullptr;
    game::kit::Scaling s;
};

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

// The design screen is 768 x 1024. A 1080 x 1920 frame shows 576 x 1024 units, so sx is 576 / 768
// = 0.75 while sy stays 1.
TEST(ToolKitScaling, DesignPointsAndCrossedOffsetsFollowTheFrame) {
    struct Case {
        engine::Size px;
        float sx;
        // Crossed offsets divide by the other side of the design screen: x is scaled by the
        // visible width / 1024 and y by the visible height / 768. On the design frame that gives
        // 0.75 and 4/3, not 1 and 1.
        Vec2 crossedOne;  // what the offset (1, 1) is on this frame
    };
    for (const Case& c : {Case{{768, 1024}, 1.0f, {0.75f, 4.0f / 3.0f}},
                          Case{{1080, 1920}, 0.75f, {576.0f / 1024.0f, 4.0f / 3.0f}}}) {
        Kit k(c.px);
        EXPECT_FLOAT_EQ(k.s.sx, c.sx);
        EXPECT_FLOAT_EQ(k.s.sy, 1.0f);
        expectNear(k.s.at({100, 200}), {100 * c.sx, 200});
        expectNear(k.s.crossed({1, 1}), c.crossedOne);
        // The nail tool's tip on the design screen: 135 left and 1.33 up of the finger.
        if (c.sx == 1.0f) expectNear(k.s.crossed({-180, 1}), {-135, 4.0f / 3.0f});
    }
}

// The narrow frame shows that the pulse multiplies the sprite's own scale instead of replacing it:
// at the peak x is 1.1 * 0.75 = 0.825 and y is 1.1.
TEST(ToolKitPulse, GrowsToOnePointOneAndBackEveryPointSixSecondsForEver) {
    Kit k({1080, 1920});
    game::kit::pulse(k.level->icon, k.s);
    k.h.advance(0.3);
    EXPECT_NEAR(k.level->icon->scaleX(), 1.1f * 0.75f, 1e-4);
    EXPECT_NEAR(k.level->icon->scaleY(), 1.1f, 1e-4);
    k.h.advance(0.3);
    EXPECT_NEAR(k.level->icon->scaleX(), 0.75f, 1e-4);
    EXPECT_NEAR(k.level->icon->scaleY(), 1.0f, 1e-4);
    // The clock goes from 0.6 to 6.9 seconds, which is eleven and a half rounds of 0.6, so the
    // icon is at its peak again.
    k.h.advance(6.0 + 0.3);
    EXPECT_NEAR(k.level->icon->scaleY(), 1.1f, 1e-4) << "still pulsing after many rounds";
    EXPECT_EQ(k.level->icon->runningActionCount(), 1u);
}

// The first point given to bob is the far one and the second is home, where the icon is placed
// beforehand. The last advance ends at 2.8 seconds, three and a half rounds of 0.8, so the icon is
// at the far point.
TEST(ToolKitBob, MovesToTheFarPointAndBackEveryPointEightSeconds) {
    Kit k;
    k.level->icon->setPosition(k.s.at({584, 746}));
    game::kit::bob(k.level->icon, k.s, {574, 746}, {584, 746});
    k.h.advance(0.4);
    expectNear(k.level->icon->position(), {574, 746});
    k.h.advance(0.4);
    expectNear(k.level->icon->position(), {584, 746});
    k.h.advance(0.4 + 1.6);
    expectNear(k.level->icon->position(), {574, 746});
}

TEST(ToolKitFallAway, ReachesTheDesignPointBelowTheScreenInHalfASecondAndStays) {
    Kit k({1080, 2400});
    game::kit::fallAway(k.level->icon, k.s, 287);
    k.h.advance(0.25);
    // Half way through the time the icon must still be above its end point, so a jump straight to
    // -500 would fail here.
    EXPECT_GT(k.level->icon->position().y, -500.0f);
    k.h.advance(0.25);
    expectNear(k.level->icon->position(), k.s.at({287, -500}));
    k.h.advance(2.0);
    expectNear(k.level->icon->position(), k.s.at({287, -500}));
}

TEST(ToolKitTool, PickUpFollowPutDown) {
    Kit k({1080, 1920});
    // The offsets are crossed units, so on this 576-unit-wide frame -50 becomes -50 * 0.5625 =
    // -28.125 and -180 becomes -101.25. With the finger at (300, 400) the hand is at x 271.875 and
    // the probe at x 198.75, both 1.33 above the finger.
    const game::kit::ToolSpec row{.name = "test tool",
                                  .panel = {100, 300},
                                  .hand = game::kit::crossedUnits(-50, 1),
                                  .probe = game::kit::crossedUnits(-180, 1)};
    const game::kit::Tool tool{&row, k.level->icon, k.level->hand, k.level->probe, nullptr};
    game::kit::pulse(k.level->icon, k.s);
    int activeTool = 0;
    k.h.audio().clearCalls();

    game::kit::pickUp(*k.level, tool, activeTool, 8);
    EXPECT_EQ(activeTool, 8);
    EXPECT_EQ(k.level->icon->runningActionCount(), 0u) << "the pulse stops";
    EXPECT_EQ(k.h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    EXPECT_TRUE(k.level->icon->isVisible()) << "the icon stays until the first move";
    // The probe stays parked until the first move, so picking a tool up cannot by itself touch a
    // target.
    expectNear(k.level->probe->position(), game::kit::kParkedProbe);

    const Vec2 finger{300, 400};
    game::kit::followFinger(tool, finger, k.s);
    EXPECT_FALSE(k.level->icon->isVisible());
    EXPECT_TRUE(k.level->hand->isVisible());
    expectNear(k.level->hand->position(), finger + k.s.crossed({-50, 1}));
    expectNear(k.level->probe->position(), finger + k.s.crossed({-180, 1}));

    // Moved off its slot first, so the check below proves that putDown sets the position and does
    // not merely show the icon again.
    k.level->icon->setPosition({1, 1});
    game::kit::putDown(tool, k.s);
    EXPECT_FALSE(k.level->hand->isVisible());
    EXPECT_TRUE(k.level->icon->isVisible());
    expectNear(k.level->icon->position(), k.s.at({100, 300}));  // back on its panel slot
    expectNear(k.level->probe->position(), finger + k.s.crossed({-180, 1}));  // probe stays

    // This row names no hand offset, so the hand lands exactly on the finger, and the tool is
    // built without a probe or an emitter. With iconBackToPanel off, putDown leaves the icon where
    // it was, here (5, 5).
    const game::kit::ToolSpec stays{.name = "stays", .panel = {100, 300}, .iconBackToPanel = false};
    k.level->icon->setPosition({5, 5});
    game::kit::followFinger({&stays, k.level->icon, k.level->hand}, finger, k.s);
    expectNear(k.level->hand->position(), finger);
    game::kit::putDown({&stays, k.level->icon, k.level->hand}, k.s);
    expectNear(k.level->icon->position(), {5, 5});
}

// Hidden sprites still count, so a caller that cares about visibility has to check it itself.
// Edges belong to the box: the icon covers x 50 to 150, so 150 hits and 151 misses. The hand at x
// 181 starts at 151 and misses in the same way.
TEST(ToolKitHits, TapsAndDragsUseTheBoxAsItIsNowVisibleOrNot) {
    Kit k;
    auto* icon = k.level->icon;  // 100 x 100 at (100, 300)
    icon->setVisible(false);
    EXPECT_TRUE(game::kit::tapped(icon, {50, 250}));
    EXPECT_TRUE(game::kit::tapped(icon, {150, 350}));
    EXPECT_FALSE(game::kit::tapped(icon, {151, 300}));
    k.level->hand->setPosition({180, 300});  // 60 wide: 150..210
    EXPECT_TRUE(game::kit::touches(k.level->hand, icon));
    k.level->hand->setPosition({181, 300});
    EXPECT_FALSE(game::kit::touches(k.level->hand, icon));
}

TEST(ToolKitStars, BellAndEmitterAtTheDesignPointWithSoundOnAndOff) {
    for (int music : {1, 0}) {
        Kit k({1080, 1920});
        game::MUSIC = music;
        k.h.audio().clearCalls();
        const game::kit::StarsSpec scaled{"Clean Stars.plist", 200, true};
        auto* e = game::kit::reward(k.level, k.s, scaled, {500, 413}, game::kit::Bell::Ring);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->fileName(), "Clean Stars.plist");
        EXPECT_EQ(e->localZOrder(), 200);
        expectNear(e->position(), k.s.at({500, 413}));
        // On this frame sx is 0.75 and sy is 1, so an emitter left at the first of the two scales
        // would show 0.75 here.
        EXPECT_FLOAT_EQ(e->scaleX(), k.s.sy) << "uniform scale sx, then sy";
        EXPECT_EQ(e->parent(), k.level);
        EXPECT_EQ(k.h.audio().effectsPlayed(),
                  music == 1 ? std::vector<std::string>{"Bell.mp3"} : std::vector<std::string>{});

        k.h.audio().clearCalls();
        const game::kit::StarsSpec plain{"Clean Stars.plist", 250, false};
        auto* burst = game::kit::reward(k.level, k.s, plain, {640, 481}, game::kit::Bell::Silent);
        EXPECT_TRUE(k.h.audio().effectsPlayed().empty()) << "a silent reward rings nothing";
        EXPECT_FLOAT_EQ(burst->scaleX(), 1.0f);
        game::kit::parkEmitter(burst);
        expectNear(burst->position(), game::kit::kParkedEmitter);
    }
}

// A full opacity of 255 less 84 hits of 3 leaves 3, so no hit in the loop may report Done and
// exactly one reports the Reward. The 85th hit reaches 0, and hits after that keep answering Done
// without going below it.
TEST(ToolKitFade, EightyFourStepsToTheRewardAndOneMoreToDone) {
    Kit k;
    auto* dirt = k.level->icon;
    const game::kit::FadeSpec fade{3, 3, 3};
    int rewards = 0;
    for (int i = 1; i <= 84; ++i) {
        const Step step = game::kit::fadeStep(dirt, fade);
        if (step == Step::Reward) ++rewards;
        ASSERT_NE(step, Step::Done) << "hit " << i;
    }
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(dirt->opacity(), 3);
    EXPECT_EQ(game::kit::fadeStep(dirt, fade), Step::Done);
    EXPECT_EQ(dirt->opacity(), 0);
    EXPECT_EQ(game::kit::fadeStep(dirt, fade), Step::Done) << "a clean patch is done again";
    EXPECT_EQ(dirt->opacity(), 0);
}

// From 0, the first 243 hits are plain steps and the 244th is the reward. The hit after it still
// adds one, to 245; only the next one finds the value past 244 and jumps to 255, so Done comes two
// hits after the Reward.
TEST(ToolKitFill, RisesByOneToTheRewardThenJumpsToFull) {
    Kit k;
    auto* gel = k.level->icon;
    gel->setOpacity(0);
    const game::kit::FillSpec fill{1, 244, 244};
    for (int i = 1; i < 244; ++i) ASSERT_EQ(game::kit::fillStep(gel, fill), Step::Stepped);
    EXPECT_EQ(game::kit::fillStep(gel, fill), Step::Reward);
    EXPECT_EQ(gel->opacity(), 244);
    EXPECT_EQ(game::kit::fillStep(gel, fill), Step::Stepped);
    EXPECT_EQ(gel->opacity(), 245);
    EXPECT_EQ(game::kit::fillStep(gel, fill), Step::Done);
    EXPECT_EQ(gel->opacity(), 255);
}

// The on flag is what makes both calls repeatable: a second start finds it at 1 and starts no
// second loop, and a second stop finds it at 0 and does nothing.
TEST(ToolKitLoop, StartsOnceWithSoundOnNeverWithSoundOffAndStopsWhenPutDown) {
    Kit k;
    int on = 0;
    engine::EffectId id = 0;
    game::kit::startLoopOnce(*k.level, "Mask.mp3", on, id);
    game::kit::startLoopOnce(*k.level, "Mask.mp3", on, id);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(k.h.audio().loopsSounding(), std::vector<std::string>{"Mask.mp3"});
    game::kit::stopLoopIfOn(*k.level, on, id);
    EXPECT_EQ(on, 0);
    EXPECT_TRUE(k.h.audio().loopsSounding().empty());
    game::kit::stopLoopIfOn(*k.level, on, id);  // nothing to stop

    game::MUSIC = 0;
    k.h.audio().clearCalls();
    game::kit::startLoopOnce(*k.level, "Mask.mp3", on, id);
    // With sound off the flag must stay 0, since no loop was started and a later stopLoopIfOn has
    // nothing to stop.
    EXPECT_EQ(on, 0);
    EXPECT_TRUE(k.h.audio().effectsPlayed().empty());
}

// Nothing here calls stopLoopIfOn, so leaving by the back key has to silence the loop on its own.
TEST(ToolKitLoop, ALoopStillSoundingStopsWhenTheLevelIsLeft) {
    Kit k;
    int on = 0;
    engine::EffectId id = 0;
    game::kit::startLoopOnce(*k.level, "Mask.mp3", on, id);
    ASSERT_EQ(k.h.audio().loopsSounding().size(), 1u);
    k.h.backKey();
    EXPECT_TRUE(k.h.audio().loopsSounding().empty());
}

// On this frame the target's centre is at (375, 600) and its box spans y 550 to 650. The hand
// dropped at (300, 300) is far below it, so the first drag counts as short.
TEST(ToolKitCloseUpTool, DroppedShortItPulsesAgainOntoTheTargetItOpensTheCloseUpOnce) {
    Kit k({1080, 1920});
    KitLevel* l = k.level;
    game::kit::pulse(l->icon, k.s);
    const Vec2 panel = l->icon->position();
    k.h.audio().clearCalls();

    // Picked up at the icon: the click, the pulse stops, the hint shows.
    k.h.touchBegan(panel);
    EXPECT_EQ(l->activeTool, 5);
    EXPECT_EQ(l->icon->runningActionCount(), 0u);
    EXPECT_TRUE(l->hint->isVisible());
    EXPECT_EQ(k.h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    // Dropped short of the target: back on the panel, pulsing again, the stage still open.
    k.h.touchMoved({300, 300});
    expectNear(l->hand->position(), {300, 300});
    k.h.touchEnded({300, 300});
    EXPECT_EQ(l->activeTool, 0);
    EXPECT_FALSE(l->hint->isVisible());
    EXPECT_FALSE(l->hand->isVisible());
    EXPECT_TRUE(l->icon->isVisible());
    expectNear(l->icon->position(), panel);
    EXPECT_EQ(l->icon->runningActionCount(), 1u);
    EXPECT_TRUE(l->stage);
    EXPECT_EQ(l->reached, 0);

    // Onto the target, three moves over it: the hint hides, the stage closes, the close-up's
    // timer is asked for at each move but opens it once, half a second after the first contact.
    k.h.touchBegan(panel);
    // The moves are one unit apart, so the hand stays over the target throughout, and a frame runs
    // after each so the timer is already counting.
    for (int i = 0; i < 3; ++i) {
        k.h.touchMoved(l->target->position() + Vec2{float(i), 0});
        k.h.step();
    }
    EXPECT_EQ(l->reached, 1);
    EXPECT_FALSE(l->stage);
    EXPECT_FALSE(l->hint->isVisible());
    EXPECT_TRUE(l->isScheduled(&KitLevel::Open));
    k.h.touchEnded(l->target->position());
    EXPECT_EQ(l->icon->runningActionCount(), 0u) << "once the target was reached it stays still";
    // The frames stepped during the drag have used up part of the delay, so this advance goes past
    // the due moment. One opening from three requests shows that repeated requests do not add up.
    k.h.advance(0.5);
    EXPECT_EQ(l->opened, 1);

    // The stage is closed: a new touch on the icon picks nothing up.
    k.h.touchBegan(panel);
    EXPECT_EQ(l->activeTool, 0);
    k.h.touchEnded(panel);
}

// Walks the close button through its whole cycle. The stage stays true here, so each tap also
// passes the tool's pick-up check, but both tap points lie outside the icon's box (x 50 to 150, y
// 250 to 350) and only the button can answer.
TEST(ToolKitCloseUp, OpensLockedArmsTapsClosesAndDimsAgain) {
    Kit k;
    KitLevel* l = k.level;
    auto* button = l->closeButton;
    EXPECT_EQ(button->pictureName(), "closeBtn.png");
    EXPECT_EQ(button->opacity(), game::kit::kCloseDim);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->localZOrder(), 102);

    // Opening shows every listed node and disables the settings item, but does not arm the button:
    // that is the separate armClose call below.
    game::kit::openCloseUp(*l, {button, l->hint});
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(l->hint->isVisible());
    EXPECT_FALSE(l->settingsItem->isEnabled());

    game::kit::armClose(button, l->closeArmed, k.s);
    EXPECT_TRUE(l->closeArmed);
    EXPECT_EQ(button->opacity(), 255);
    EXPECT_EQ(button->runningActionCount(), 1u);

    k.h.audio().clearCalls();
    k.h.tap({100, 900});  // beside the button: nothing
    EXPECT_TRUE(l->closeArmed);
    EXPECT_TRUE(k.h.audio().effectsPlayed().empty());
    k.h.tap(button->position());
    // Disarmed at the tap itself, before Close is seen to run, so a second tap in between could
    // not ask for it again.
    EXPECT_FALSE(l->closeArmed);
    EXPECT_EQ(k.h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    k.h.advance(0.1);
    EXPECT_EQ(l->closed, 1);
    k.h.tap(button->position());  // disarmed: a second tap asks for nothing
    k.h.advance(0.1);
    EXPECT_EQ(l->closed, 1);

    game::kit::closeCloseUp(*l, {button, l->hint});
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(l->hint->isVisible());
    EXPECT_TRUE(l->settingsItem->isEnabled());
    // Hiding and dimming are separate calls. closeCloseUp hides the nodes and enables the settings
    // item, while dimClose restores the starting opacity and ends the action that arming began.
    game::kit::dimClose(button);
    EXPECT_EQ(button->opacity(), game::kit::kCloseDim);
    EXPECT_EQ(button->runningActionCount(), 0u);
}

// flipOnce hands back its animation and action through the last two arguments, replacing what they
// held, but does not stop the action already running on the sprite.
TEST(ToolKitFlipBook, EachHitStartsANewOneAndItsSoundPlaysOnlyWithSoundOn) {
    for (int music : {1, 0}) {
        Kit k;
        game::MUSIC = music;
        engine::AnimationPtr animation;
        engine::ActionPtr animate;
        game::kit::flipOnce(k.level->hand, "kit_hand.png", "kit_icon.png", animation, animate);
        ASSERT_TRUE(animation && animate);
        const engine::ActionPtr first = animate;
        game::kit::flipOnce(k.level->hand, "kit_hand.png", "kit_icon.png", animation, animate);
        EXPECT_NE(animate, first);
        EXPECT_EQ(k.level->hand->runningActionCount(), 2u) << "the earlier one still runs";
        k.h.audio().clearCalls();
        // The sound is a call of its own beside the flip-book, and it is playEffect that heeds
        // game::MUSIC.
        game::playEffect("Twizzer.mp3");
        EXPECT_EQ(k.h.audio().effectsPlayed().size(), music == 1 ? 1u : 0u);
    }
}

// An entry counts only when it is exactly 1, so 2 is not done. No length is passed: arrays of
// different sizes go in as they are.
TEST(ToolKitDone, EveryEntryMustBeOne) {
    const int none[3] = {0, 0, 0};
    const int some[3] = {1, 0, 1};
    const int all[3] = {1, 1, 1};
    const int overDone[2] = {1, 2};
    EXPECT_FALSE(game::kit::allDone(none));
    EXPECT_FALSE(game::kit::allDone(some));
    EXPECT_TRUE(game::kit::allDone(all));
    EXPECT_FALSE(game::kit::allDone(overDone));
}

}  // namespace
