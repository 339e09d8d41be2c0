// The level-complete popup: what appears and where, on a 3:4 screen and a narrower one; the
// jingle; its three (last level: two) buttons and where they lead; and everything else that
// stops answering once the level is done, while the level's own animations go on underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/director.hpp"
#include "engine/pictures.hpp"
#include "frame_test_level.hpp"
#include "game/level_select.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"

namespace {

using engine::Vec2;
using test::FrameTestLevel;

// Places on the 3:4 screen, where one design unit is one pixel. A tap here reaches the settings
// button.
constexpr Vec2 kSettings{694, 812};
// A spot clear of the buttons, where a touch goes to the level itself and raises its began count.
constexpr Vec2 kEmpty{200, 300};

// Sets up the frame and the picture sizes for the popup tests. The default frame of 768 by 1024
// gives a scale of 1 both ways, so the expected positions can be written in design units; a
// derived fixture passes another frame.
class LevelCompletionTest : public ::testing::Test {
  protected:
    explicit LevelCompletionTest(engine::Size frame = {768, 1024}) : h(frame) {
        test::registerFramePictureSizes();
    }

    // Asks for the popup the way a level does, through a one-second timer, then lets exactly that
    // second pass. The popup is already up when the level is returned, and its jingle is already
    // in the audio log.
    FrameTestLevel* openAndComplete(int number = 1) {
        h.run(FrameTestLevel::makeScene(number));
        auto* level = h.screen<FrameTestLevel>();
        h.advance(0.5);
        level->scheduleOnce(&game::LevelFrame::LevelCompleted, 1.0f);
        h.advance(1.0);
        return level;
    }

    test::Harness h;
};

// A null sprite ends only this helper, because a fatal assertion returns from the function it
// stands in; the calling test carries on with its next check.
void expectSprite(const engine::Sprite* s, const char* picture, Vec2 at, float sx, float sy,
                  int z) {
    ASSERT_NE(s, nullptr) << picture;
    EXPECT_EQ(s->pictureName(), picture);
    EXPECT_NEAR(s->position().x, at.x, 0.01f) << picture;
    EXPECT_NEAR(s->position().y, at.y, 0.01f) << picture;
    EXPECT_FLOAT_EQ(s->scaleX(), sx) << picture;
    EXPECT_FLOAT_EQ(s->scaleY(), sy) << picture;
    EXPECT_EQ(s->localZOrder(), z) << picture;
}

// Expects the same picture for the normal and the pressed state. The z is the button's order
// within the popup's menu (home 0, restart 1, next 2), not its height above the level.
void expectButton(const engine::ImageButton* b, const char* picture, Vec2 at, int z) {
    ASSERT_NE(b, nullptr) << picture;
    EXPECT_EQ(b->normalPicture()->name, picture);
    EXPECT_EQ(b->pressedPicture()->name, picture);
    EXPECT_NEAR(b->position().x, at.x, 0.01f) << picture;
    EXPECT_NEAR(b->position().y, at.y, 0.01f) << picture;
    // Natural size: not scaled with the screen.
    EXPECT_FLOAT_EQ(b->scaleX(), 1.0f) << picture;
    EXPECT_FLOAT_EQ(b->scaleY(), 1.0f) << picture;
    EXPECT_EQ(b->contentSize(), b->normalPicture()->size);
    EXPECT_EQ(b->localZOrder(), z) << picture;
    EXPECT_TRUE(b->isEnabled());
}

// The popup opens over a running level; a window decodes its pictures ahead because the level
// names them when it is built. Every picture the popup shows must be among them, or its first
// frame stalls on a decode.
TEST_F(LevelCompletionTest, TheLevelNamesThePopupsPicturesAheadOfIt) {
    for (const int number : {1, 5}) {  // with a next button, and the last level without one
        SCOPED_TRACE(number);
        std::vector<std::string> named;
        // Set before the level is built, so that it records each picture the level names while it
        // is being set up.
        engine::setPicturePreparer([&](const engine::Picture* p) { named.push_back(p->name); });
        FrameTestLevel* level = openAndComplete(number);
        // The callback holds a reference to the local list, so it must be taken out before the
        // list goes out of scope at the end of this round.
        engine::setPicturePreparer({});
        ASSERT_TRUE(level->isCompleted());
        std::vector<std::string> shown = {level->completionBackdrop->pictureName(),
                                          level->completionPanel->pictureName(),
                                          level->completionTitle->pictureName()};
        // The last level has no next button; its entry is null and is skipped.
        for (const engine::ImageButton* b :
             {level->completionNextItem, level->completionHomeItem, level->completionRestartItem})
            if (b) shown.insert(shown.end(), {b->normalPicture()->name, b->pressedPicture()->name});
        for (const std::string& picture : shown)
            EXPECT_NE(std::find(named.begin(), named.end(), picture), named.end()) << picture;
    }
}

// The popup must come on the very frame the second is complete, so the wait stops one frame short,
// checks that nothing is there, and then takes that one frame.
TEST_F(LevelCompletionTest, PopupAppearsOneSecondAfterTheLastStageWithTheJingle) {
    h.run(FrameTestLevel::makeScene(1));
    auto* level = h.screen<FrameTestLevel>();
    // Music is started first to show that the jingle does not stop it. The log is cleared after
    // that, so the jingle is the only effect left to find.
    h.audio().playBackgroundMusic("news_intro.mp3", true);
    h.advance(0.5);
    h.audio().clearCalls();
    level->scheduleOnce(&game::LevelFrame::LevelCompleted, 1.0f);
    h.advance(1.0 - test::kFrame);
    EXPECT_FALSE(level->isCompleted());
    EXPECT_EQ(level->completionMenu, nullptr);
    h.step();
    EXPECT_TRUE(level->isCompleted());
    EXPECT_EQ(h.audio().effectsPlayed(), std::vector<std::string>{"Level_Finish.mp3"});
    EXPECT_TRUE(h.audio().musicPlaying());  // the jingle plays over the title music
    // The jingle has to be the last audio call made, played once through at normal pitch, centre
    // and full gain.
    const auto& play = h.audio().calls().back();
    EXPECT_FALSE(play.loop);
    EXPECT_FLOAT_EQ(play.pitch, 1.0f);
    EXPECT_FLOAT_EQ(play.pan, 0.0f);
    EXPECT_FLOAT_EQ(play.gain, 1.0f);
}

// Expected button centres in design units. With next, the three stand 132 apart at 252, 384 and
// 516; without it, the remaining two stand 84 to either side of the centre, at 300 and 468.
struct PopupRow {
    int level;
    bool hasNext;
    Vec2 home, restart;
};

// The fixture is already a test class, so only the parameter interface is added; deriving from
// TestWithParam as well would bring in a second Test base.
class PopupByLevel : public LevelCompletionTest, public ::testing::WithParamInterface<PopupRow> {};

TEST_P(PopupByLevel, PicturesAndButtonsOnAThreeByFourScreen) {
    const PopupRow row = GetParam();
    FrameTestLevel* level = openAndComplete(row.level);
    expectSprite(level->completionBackdrop, "popup_bg.png", {384, 512}, 1, 1, 550);
    expectSprite(level->completionPanel, "LevelCmplt_Popup.png", {384, 512}, 1, 1, 551);
    expectSprite(level->completionTitle, "levelcomplete.png", {384, 550}, 1, 1, 552);
    for (auto* s : {level->completionBackdrop, level->completionPanel, level->completionTitle})
        EXPECT_EQ(s->parent(), level);

    ASSERT_NE(level->completionMenu, nullptr);
    EXPECT_EQ(level->completionMenu->parent(), level);
    EXPECT_EQ(level->completionMenu->position(), Vec2(0, 0));
    EXPECT_EQ(level->completionMenu->localZOrder(), 552);
    expectButton(level->completionHomeItem, "Button_home.png", row.home, 0);
    expectButton(level->completionRestartItem, "Button_refresh.png", row.restart, 1);
    if (row.hasNext) {
        expectButton(level->completionNextItem, "Button_next_screen.png", {252, 425}, 2);
        EXPECT_EQ(level->completionMenu->children().size(), 3u);
    } else {
        EXPECT_EQ(level->completionNextItem, nullptr);
        EXPECT_EQ(level->completionMenu->children().size(), 2u);
    }
    // Items that a level does not have are null and are passed over; those it has must all be
    // disabled.
    for (auto* item : {level->settingsItem, level->homeItem, level->musicItem, level->restartItem,
                       level->nextItem}) {
        if (item) {
            EXPECT_FALSE(item->isEnabled());
        }
    }
    // The pause must cover the level's own listeners without reaching the menus that are its
    // children; otherwise the popup's buttons would go dead too.
    EXPECT_TRUE(engine::events().isPaused(level));
    EXPECT_FALSE(engine::events().isPaused(level->completionMenu));
    EXPECT_FALSE(
        engine::events().isPaused(level->settingsMenu));  // disabled items, not a paused menu
}

// Levels 1 to 4 expect the same layout and only level 5 differs. The rows are still listed one by
// one, so that a failure names its level.
INSTANTIATE_TEST_SUITE_P(AllLevels, PopupByLevel,
                         ::testing::Values(PopupRow{1, true, {384, 425}, {516, 425}},
                                           PopupRow{2, true, {384, 425}, {516, 425}},
                                           PopupRow{3, true, {384, 425}, {516, 425}},
                                           PopupRow{4, true, {384, 425}, {516, 425}},
                                           PopupRow{5, false, {300, 425}, {468, 425}}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// A phone taller than 3:4: 1080 x 1920 shows 576 x 1024 design units.
class NarrowCompletionTest : public LevelCompletionTest {
  protected:
    NarrowCompletionTest() : LevelCompletionTest({1080, 1920}) {}
};

TEST_F(NarrowCompletionTest, ButtonsComeCloserAndKeepTheirSizeWhileThePicturesShrink) {
    FrameTestLevel* level = openAndComplete(1);
    // 1920 / 1024 = 1.875 pixels to a unit, so the width shows 1080 / 1.875 = 576 units, and 576 /
    // 768 gives the 0.75.
    ASSERT_FLOAT_EQ(level->scaleX, 0.75f);
    ASSERT_FLOAT_EQ(level->scaleY, 1.0f);
    expectSprite(level->completionBackdrop, "popup_bg.png", {288, 512}, 0.75f, 1, 550);
    expectSprite(level->completionPanel, "LevelCmplt_Popup.png", {288, 512}, 0.75f, 1, 551);
    expectSprite(level->completionTitle, "levelcomplete.png", {288, 550}, 0.75f, 1, 552);
    // Only x is scaled: 384, 516 and 252 times 0.75 give 288, 387 and 189, while y stays 425. The
    // buttons move closer together but keep a scale of 1, unlike the pictures above.
    expectButton(level->completionHomeItem, "Button_home.png", {288, 425}, 0);
    expectButton(level->completionRestartItem, "Button_refresh.png", {387, 425}, 1);
    expectButton(level->completionNextItem, "Button_next_screen.png", {189, 425}, 2);

    // The buttons still answer at their narrower places.
    h.tap({387, 425});
    h.finishFade();
    auto* fresh = h.screen<FrameTestLevel>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, level);
}

// The two-button layout shrinks in the same way: 300 * 0.75 = 225 and 468 * 0.75 = 351.
TEST_F(NarrowCompletionTest, LastLevelButtonsOnANarrowScreen) {
    FrameTestLevel* level = openAndComplete(5);
    expectButton(level->completionHomeItem, "Button_home.png", {225, 425}, 0);
    expectButton(level->completionRestartItem, "Button_refresh.png", {351, 425}, 1);
}

// ---- after the popup appeared -------------------------------------------------------------------

TEST_F(LevelCompletionTest, OnlyThePopupsButtonsAnswer) {
    FrameTestLevel* level = openAndComplete(1);
    h.clearLog();
    h.audio().clearCalls();
    // Kept to show that the touches below do not even update the stored point, besides leaving the
    // three counters at 0.
    const Vec2 before = level->touchPoint;
    for (Vec2 spot : {kEmpty, kSettings, Vec2{694, 702}, Vec2{384, 600}, Vec2{100, 900}}) {
        h.touchBegan(spot);
        h.touchMoved(spot + Vec2{5, 5});
        h.touchEnded(spot + Vec2{5, 5});
    }
    EXPECT_EQ(level->began, 0);
    EXPECT_EQ(level->moved, 0);
    EXPECT_EQ(level->ended, 0);
    EXPECT_EQ(level->touchPoint, before);
    EXPECT_TRUE(h.log().empty());  // neither the touch-end line nor the settings button's
    EXPECT_TRUE(h.audio().effectsPlayed().empty());
    EXPECT_TRUE(level->menuClosed);

    // The back key normally leaves the level, as the restart test shows. Here the wait gives a
    // fade time to start, and none may.
    h.backKey();
    h.advance(0.6);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_EQ(h.screen<FrameTestLevel>(), level);

    // A close-up closing late does not bring the settings back.
    level->unlockSettingsMenu();
    EXPECT_FALSE(level->settingsItem->isEnabled());
    h.tap(kSettings);
    EXPECT_TRUE(level->menuClosed);
}

// Completion stops the input, not the clock: actions, particles and timers must keep running.
TEST_F(LevelCompletionTest, TheLevelGoesOnMovingUnderThePopup) {
    h.run(FrameTestLevel::makeScene(2));
    auto* level = h.screen<FrameTestLevel>();
    h.advance(0.5);
    // Set before the popup opens and due after 2 s. The two waits below add up to 2.2 s, so it has
    // to fire exactly once underneath the popup.
    level->scheduleOnce(&FrameTestLevel::tick, 2.0f);
    level->LevelCompleted(0);
    const float rotation = level->spinner->rotation();
    h.advance(0.2);
    EXPECT_NE(level->spinner->rotation(), rotation);
    EXPECT_GT(level->spinner->runningActionCount(), 0u);
    EXPECT_TRUE(level->stars->isEmitting());
    EXPECT_GT(level->stars->liveCount(), 0);
    h.advance(2.0);
    EXPECT_EQ(level->ticks, 1);
}

// The same menu pointer and an unchanged number of children show that no second popup is laid over
// the first, and the empty log shows that the jingle is not repeated.
TEST_F(LevelCompletionTest, ASecondCallChangesNothing) {
    FrameTestLevel* level = openAndComplete(1);
    auto* menu = level->completionMenu;
    const size_t children = level->children().size();
    h.audio().clearCalls();
    level->LevelCompleted(0);
    EXPECT_EQ(level->completionMenu, menu);
    EXPECT_EQ(level->children().size(), children);
    EXPECT_TRUE(h.audio().effectsPlayed().empty());
}

// Level 3 is used, yet the select screen must open on page 1. The jingle is cleared from the log
// first, so that the click is the only sound left.
TEST_F(LevelCompletionTest, NextOpensTheLevelSelectOnPageOneWithAClick) {
    openAndComplete(3);
    h.audio().clearCalls();
    h.tap({252, 425});
    EXPECT_EQ(h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    EXPECT_TRUE(engine::director().isFading());
    h.finishFade();
    auto* select = h.screen<game::LevelScreen>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->page, 1);
}

TEST_F(LevelCompletionTest, HomeOpensTheMainMenu) {
    openAndComplete(4);
    h.audio().clearCalls();
    h.tap({384, 425});
    // Only the first sound is checked here, the click of the button.
    EXPECT_EQ(h.audio().effectsPlayed().front(), "Button Tap.wav");
    h.finishFade();
    EXPECT_NE(h.screen<game::HelloWorld>(), nullptr);
}

// Completion paused the old level's listeners, and the new level must not inherit that. Settings,
// a plain touch and the back key are tried in turn; the back key comes last because it leaves the
// level.
TEST_F(LevelCompletionTest, RestartBuildsALevelWhoseListenersWorkAgain) {
    FrameTestLevel* level = openAndComplete(2);
    h.tap({516, 425});
    h.finishFade();
    auto* fresh = h.screen<FrameTestLevel>();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, level);
    EXPECT_FALSE(fresh->isCompleted());
    EXPECT_FALSE(engine::events().isPaused(fresh));
    h.tap(kSettings);
    EXPECT_FALSE(fresh->menuClosed);
    h.tap(kEmpty);
    EXPECT_EQ(fresh->began, 1);
    h.backKey();
    h.finishFade();
    EXPECT_NE(h.screen<game::LevelScreen>(), nullptr);
}

// Sound is turned off before the level opens, so the silence covers the jingle as well as the
// click.
TEST_F(LevelCompletionTest, WithSoundOffThePopupIsSilentAndItsButtonsStillWork) {
    game::MUSIC = 0;
    openAndComplete(1);
    EXPECT_TRUE(h.audio().effectsPlayed().empty());
    h.tap({384, 425});
    EXPECT_TRUE(h.audio().effectsPlayed().empty());
    h.finishFade();
    EXPECT_NE(h.screen<game::HelloWorld>(), nullptr);
}

TEST_F(LevelCompletionTest, LastLevelPopupHasNoNext) {
    FrameTestLevel* level = openAndComplete(5);
    // The tap must find nothing: no fade begins and the same level stays on screen. Restart is
    // then tapped at its two-button place to show that the popup still answers.
    h.tap({252, 425});  // where next stands in the other levels
    h.advance(0.1);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_EQ(h.screen<FrameTestLevel>(), level);
    h.tap({468, 425});
    h.finishFade();
    auto* fresh = h.screen<FrameTestLevel>();
    ASSERT_NE(fresh, nullptr);
    // Restart has to build the level that was finished, not the first one.
    EXPECT_EQ(fresh->traits().number, 5);
}

// The loop is started with the popup already up, and it must be silent straight after the tap,
// without waiting for the fade to finish.
TEST_F(LevelCompletionTest, LoopsStopWhenThePopupLeadsAway) {
    FrameTestLevel* level = openAndComplete(1);
    level->playLoop("Mask.mp3");
    h.tap({384, 425});
    EXPECT_TRUE(h.audio().loopsSounding().empty());
}

// Only play finishes a level: a level left alone, tapped beside its tools and shown its column
// never shows the popup, nor asks for it.
TEST_F(LevelCompletionTest, NoLevelShowsItsPopupWithoutBeingPlayed) {
    // Runs the game's real levels here, not the test level, each in a scene of its own.
    for (int n = 1; n <= game::kLevelCount; ++n) {
        SCOPED_TRACE(n);
        h.run(game::makeLevelScene(n));
        auto* level = h.screen<game::LevelFrame>();
        ASSERT_NE(level, nullptr);
        h.advance(5.0);
        h.tap({384, 512});
        h.tap({384, 100});
        h.tap({694, 812});  // the settings button unfolds the column
        h.advance(5.0);
        // Looks for a waiting request as well as for the popup itself: one made within the last
        // second would not have shown yet and would otherwise go unnoticed.
        EXPECT_FALSE(level->isScheduled(&game::LevelFrame::LevelCompleted));
        EXPECT_FALSE(level->isCompleted());
        EXPECT_EQ(level->completionMenu, nullptr);
    }
}

}  // namespace
