// The level frame as a child meets it: the settings column folding in as the level opens, the
// settings button, the music button, home, restart, next, the back key, the menu lock of the
// close-up popups, and the looping effects that must fall silent when the level is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "frame_test_level.hpp"
#include "game/level_select.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"

namespace {

using engine::RecordingAudio;
using engine::Vec2;
using test::FrameTestLevel;

// Where the column's buttons stand on a 3:4 screen, open.
constexpr Vec2 kSettings{694, 812};
// Column places are the menu's centre plus the button's offset. The centre is (384, 512) and
// home's offset is (310, 190), which gives (694, 702). The buttons below follow at steps of 110.
constexpr Vec2 kHome{694, 702};
constexpr Vec2 kMusic{694, 592};
constexpr Vec2 kRestart{694, 482};
constexpr Vec2 kNext{694, 372};
// A spot no button covers.
constexpr Vec2 kEmpty{200, 300};

// Default slack for buttons at rest, enough for float rounding. Checks made in the middle of a
// move pass 0.5 instead.
constexpr float kNear = 0.01f;

// A button's place in layer (design) coordinates.
Vec2 placeOf(const engine::Node* item) {
    // A button's own position is relative to the settings menu, so the parent has to do the
    // conversion before the result can be compared with a tap place such as kHome.
    return item->parent()->convertToWorldSpace(item->position());
}

// Compares the axes separately, so a failure tells whether the button is off sideways or along the
// column.
void expectAt(const engine::Node* item, Vec2 design, float tolerance = kNear) {
    const Vec2 at = placeOf(item);
    EXPECT_NEAR(at.x, design.x, tolerance);
    EXPECT_NEAR(at.y, design.y, tolerance);
}

// Shared setup for the level tests. GoogleTest constructs a new fixture for each test, so each one
// gets its own harness. The open helpers differ in how far the column's moves have run when they
// return.
class LevelFrameTest : public ::testing::Test {
  protected:
    // The default frame is 3:4, where both scales are 1 and the places above hold as written. The
    // picture sizes are registered here so that they are known before a test builds its first
    // level.
    explicit LevelFrameTest(engine::Size frame = {768, 1024}) : h(frame) {
        test::registerFramePictureSizes();
    }

    // Returns before any time has passed: the column is already marked closed and its buttons are
    // disabled, but they still stand at their open places. The pointer belongs to the running
    // scene, so fetch it again after a restart or another run.
    FrameTestLevel* open(int number = 1) {
        h.run(FrameTestLevel::makeScene(number));
        return h.screen<FrameTestLevel>();
    }
    // Builds the level and lets the column finish folding.
    FrameTestLevel* openFolded(int number = 1) {
        FrameTestLevel* level = open(number);
        // The fold lasts half a second, so this brings the buttons to rest under the settings
        // button.
        h.advance(0.5);
        return level;
    }
    // Starts from the finished fold, because a tap on settings toggles the column. The second wait
    // lets the unfolding move end, so that taps on kHome and the other places find their buttons.
    FrameTestLevel* openUnfolded(int number = 1) {
        FrameTestLevel* level = openFolded(number);
        h.tap(kSettings);
        h.advance(0.5);
        return level;
    }

    test::Harness h;
};

// ---- the build ----------------------------------------------------------------------------------

TEST_F(LevelFrameTest, BuildRunsTheLevelPartsOnceWithTheScaleAlreadySet) {
    // The test level counts calls to its own parts and notes what it saw while its content was
    // being built. That shows the order of the build, which the finished level alone could not.
    FrameTestLevel* level = open();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->stateInits, 1);
    EXPECT_EQ(level->contentBuilds, 1);
    // Recorded inside the content step. A level that places pictures there multiplies by scaleX,
    // so the scale has to be set by then.
    EXPECT_FLOAT_EQ(level->scaleXAtContent, 1.0f);
    // The settings menu is built after the level's content, so it lies over it.
    EXPECT_FALSE(level->menuExistedAtContent);
    EXPECT_FLOAT_EQ(level->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(level->scaleY, 1.0f);
    // Its own key listener and touch listener.
    EXPECT_EQ(engine::events().listenerCountFor(level), 2u);
    // The settings button logs this tag rather than its own 1001, which is why later tests look
    // for "tag=-1" to know that the button fired.
    EXPECT_EQ(level->tag(), -1);
}

// Follows the opening fold at its start, middle and end. The buttons are disabled from the first
// moment, so a tap during the move cannot trigger one of them.
TEST_F(LevelFrameTest, ColumnFoldsUnderTheSettingsButtonInHalfASecondAsTheLevelOpens) {
    FrameTestLevel* level = open();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->menuClosed);
    EXPECT_TRUE(level->settingsItem->isEnabled());
    expectAt(level->settingsItem, kSettings);

    // The settings button is left out because it stays enabled and in place while these four move
    // under it.
    const std::vector<std::pair<engine::ImageButton*, Vec2>> column = {
        {level->homeItem, kHome},
        {level->musicItem, kMusic},
        {level->restartItem, kRestart},
        {level->nextItem, kNext}};
    for (const auto& [item, place] : column) {
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isEnabled());
        expectAt(item, place);  // the move has not advanced yet
    }
    h.advance(0.25);
    // Halfway in time is halfway in distance, so the move runs at an even speed. Home, for
    // example, goes from 702 to 812 and is expected at 757. The wider tolerance allows for the
    // frame steps.
    for (const auto& [item, place] : column)
        expectAt(item, {694, (place.y + kSettings.y) / 2}, 0.5f);
    h.advance(0.25);
    for (const auto& [item, place] : column) {
        expectAt(item, kSettings);
        EXPECT_FALSE(item->isEnabled());
        // No action may remain on a button once it has arrived, or it could pull against the next
        // unfold.
        EXPECT_EQ(item->runningActionCount(), 0u);
    }
}

// What differs between levels: whether there is a next button, and the settings button's z order,
// which is one above the highest of the others. That is 4 over next's 3, or 3 over home's 2.
struct ColumnRow {
    int level;
    bool hasNext;
    int settingsZ;
};

// Joins the level fixture with GoogleTest's parameter interface, so the test body runs once per
// row with a fresh harness.
class ColumnByLevel : public LevelFrameTest, public ::testing::WithParamInterface<ColumnRow> {};

TEST_P(ColumnByLevel, ButtonsTagsPicturesAndOrderInTheMenu) {
    const ColumnRow row = GetParam();
    // Goes through the game's own factory instead of FrameTestLevel, so the real levels are
    // checked. They are reached through their shared base, LevelFrame.
    h.run(game::makeLevelScene(row.level));
    auto* level = h.screen<game::LevelFrame>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->traits().number, row.level);

    ASSERT_NE(level->settingsMenu, nullptr);
    EXPECT_EQ(level->settingsMenu->parent(), level);
    EXPECT_EQ(level->settingsMenu->localZOrder(), 90);
    EXPECT_EQ(level->settingsMenu->position(), Vec2(384, 512));

    // One expected button. The y is the offset from the menu's centre, not a place on the screen.
    struct Expect {
        engine::ImageButton* item;
        const char* picture;
        int tag;
        int z;
        float y;
    };
    std::vector<Expect> rows = {
        {level->settingsItem, "Button_setting.png", 1001, row.settingsZ, 300},
        {level->homeItem, "Button_home.png", 1002, 2, 190},
        {level->musicItem, "Button_music_on.png", 1003, 1, 80},
        {level->restartItem, "Button_refresh.png", 1004, 0, -30}};
    // Without a next button the pointer must be null, so code that walks the column has to allow
    // for that on level 5.
    if (row.hasNext) {
        rows.push_back({level->nextItem, "Button_next_screen.png", 1005, 3, -140});
    } else {
        EXPECT_EQ(level->nextItem, nullptr);
    }
    // The rows only prove that the listed buttons exist. The count proves that the menu holds
    // nothing else.
    EXPECT_EQ(level->settingsMenu->children().size(), rows.size());
    for (const Expect& e : rows) {
        ASSERT_NE(e.item, nullptr) << e.picture;
        EXPECT_EQ(e.item->parent(), level->settingsMenu);
        EXPECT_EQ(e.item->normalPicture()->name, e.picture);
        // Both pictures match right after the build, the music button's too while the sound is on.
        // They differ for that button once the sound is off.
        EXPECT_EQ(e.item->pressedPicture()->name, e.picture);
        EXPECT_EQ(e.item->tag(), e.tag);
        EXPECT_EQ(e.item->localZOrder(), e.z) << e.picture;
        EXPECT_FLOAT_EQ(e.item->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(e.item->scaleY(), 1.0f);
    }
    // The settings button itself is drawn on top of the folded column.
    EXPECT_EQ(level->settingsMenu->children().back().get(), level->settingsItem);

    h.advance(0.5);
    h.tap(kSettings);
    h.advance(0.5);
    for (const Expect& e : rows) {
        // Turns the offset back into a screen place. Next, for example, is expected at 512 - 140 =
        // 372.
        expectAt(e.item, {694, 512 + e.y});
        EXPECT_TRUE(e.item->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ColumnByLevel,
                         ::testing::Values(ColumnRow{1, true, 4}, ColumnRow{2, true, 4},
                                           ColumnRow{3, true, 4}, ColumnRow{4, true, 4},
                                           ColumnRow{5, false, 3}),
                         [](const auto& info) {
                             // Names each case after its level, as in "Level5", so a failing run
                             // shows the level without counting parameters.
                             return "Level" + std::to_string(info.param.level);
                         });

// A phone taller than 3:4: 1080 x 1920 shows 576 x 1024 design units, so the menu's centre and
// the column's x shrink with the screen, and the buttons are squeezed by scaleX.
class NarrowFrameTest : public LevelFrameTest {
  protected:
    // The scale follows from the visible width: 576 / 768 = 0.75. The height still shows 1024
    // units, so scaleY stays 1.
    NarrowFrameTest() : LevelFrameTest({1080, 1920}) {}
};

TEST_F(NarrowFrameTest, ColumnFollowsTheNarrowScreen) {
    FrameTestLevel* level = open(1);
    ASSERT_FLOAT_EQ(level->scaleX, 0.75f);
    ASSERT_FLOAT_EQ(level->scaleY, 1.0f);
    EXPECT_EQ(level->settingsMenu->position(), Vec2(288, 512));
    // The offset from the centre shrinks with scaleX while the y stays as on a 3:4 screen: 288 +
    // 310 * 0.75 = 520.5. The remaining buttons share this x.
    const Vec2 settings{288 + 310 * 0.75f, 812};
    expectAt(level->settingsItem, settings);
    for (auto* item : {level->settingsItem, level->homeItem, level->musicItem, level->restartItem,
                       level->nextItem}) {
        EXPECT_FLOAT_EQ(item->scaleX(), 0.75f);
        EXPECT_FLOAT_EQ(item->scaleY(), 1.0f);
    }
    h.advance(0.5);
    // Folded right under the settings button, wherever it stands.
    expectAt(level->nextItem, settings);
    // Taps the computed place rather than kSettings, whose x of 694 lies outside a screen 576
    // units wide.
    h.tap(settings);
    EXPECT_FALSE(level->menuClosed);
    h.advance(0.5);
    expectAt(level->homeItem, {settings.x, 702});
    expectAt(level->nextItem, {settings.x, 372});
}

TEST_F(LevelFrameTest, FailedBaseInitYieldsNoSceneAndTheNextBuildWorks) {
    // Makes the next layer init fail and no more than that one. The build on the following line
    // must succeed, which shows that a failed build leaves nothing behind that blocks a later one.
    engine::Layer::failNextInits(1);
    EXPECT_EQ(game::makeLevelScene(1), nullptr);
    EXPECT_EQ(FrameTestLevel::makeScene(2) != nullptr, true);
    // The same failure again, this time through the test level's own factory.
    engine::Layer::failNextInits(1);
    EXPECT_EQ(FrameTestLevel::makeScene(2), nullptr);
    EXPECT_NE(game::makeLevelScene(3), nullptr);
}

TEST_F(LevelFrameTest, UnknownLevelNumbersYieldNoSceneWithOneLogLine) {
    // 0 and 6 are the nearest numbers outside the valid 1 to 5, and -1 covers negative input. The
    // log is emptied on each pass, so the expected count stays at one line.
    for (int n : {0, 6, -1}) {
        h.clearLog();
        EXPECT_EQ(game::makeLevelScene(n), nullptr);
        EXPECT_EQ(h.log().size(), 1u);
    }
}

// ---- the settings button ------------------------------------------------------------------------

TEST_F(LevelFrameTest, SettingsButtonUnfoldsTheColumnAndLogsTheLayersTag) {
    FrameTestLevel* level = openFolded();
    // Drops what the build recorded, so the effect list below holds just the tap's click.
    h.audio().clearCalls();
    h.tap(kSettings);
    EXPECT_TRUE(h.logged("tag=-1"));
    EXPECT_EQ(h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    EXPECT_FALSE(level->menuClosed);
    // Each button is enabled as its move starts.
    for (auto* item : {level->homeItem, level->musicItem, level->restartItem, level->nextItem}) {
        EXPECT_TRUE(item->isEnabled());
        // The tap itself moves no button. The column still stands folded here and spreads as time
        // advances.
        expectAt(item, kSettings);
    }
    // The tap went to the button, not to the level.
    EXPECT_EQ(level->began, 0);
    EXPECT_EQ(level->ended, 0);
    h.advance(0.5);
    expectAt(level->homeItem, kHome);
    expectAt(level->musicItem, kMusic);
    expectAt(level->restartItem, kRestart);
    expectAt(level->nextItem, kNext);
}

// Closing by tap takes the four column buttons out of use at once, before they have moved, and
// keeps the settings button enabled so that the column can be opened again.
TEST_F(LevelFrameTest, SecondTapFoldsTheColumnAgain) {
    FrameTestLevel* level = openUnfolded();
    h.tap(kSettings);
    EXPECT_TRUE(level->menuClosed);
    for (auto* item : {level->homeItem, level->musicItem, level->restartItem, level->nextItem})
        EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(level->settingsItem->isEnabled());
    h.advance(0.5);
    for (auto* item : {level->homeItem, level->musicItem, level->restartItem, level->nextItem})
        expectAt(item, kSettings);
    // Folded buttons no longer answer: a tap on home's old place reaches the level.
    h.tap(kHome);
    EXPECT_EQ(h.screen<FrameTestLevel>(), level);
    // Exactly one touch has reached the level. The two settings taps before it were taken by the
    // button and do not count.
    EXPECT_EQ(level->began, 1);
}

TEST_F(LevelFrameTest, ALevelFoldsAnOpenColumnSilentlyAndLeavesAFoldedOneAlone) {
    FrameTestLevel* level = openUnfolded();
    h.audio().clearCalls();
    h.clearLog();
    // Called directly, as a level would do it. The fold is the same as after a settings tap, but
    // without the click and the log line, and both records were cleared above to prove it.
    level->foldSettingsColumn();
    EXPECT_TRUE(level->menuClosed);
    EXPECT_TRUE(h.audio().effectsPlayed().empty()) << "no click";
    EXPECT_FALSE(h.logged("tag=-1")) << "not the settings button's doing";
    for (auto* item : {level->homeItem, level->musicItem, level->restartItem, level->nextItem})
        EXPECT_FALSE(item->isEnabled());
    h.advance(0.5);
    for (auto* item : {level->homeItem, level->musicItem, level->restartItem, level->nextItem})
        expectAt(item, kSettings);
    // The second call finds menuClosed already true and must start no new move. Otherwise an
    // action would be running on the home button in the check below.
    level->foldSettingsColumn();
    EXPECT_TRUE(level->menuClosed);
    EXPECT_EQ(level->homeItem->runningActionCount(), 0u) << "a folded column is left as it is";
    h.tap(kSettings);
    EXPECT_FALSE(level->menuClosed) << "the next settings tap unfolds it";
}

// Interrupts an unfold halfway. The fold has to start from where the buttons are and replace the
// running move, or the two moves would fight over the position.
TEST_F(LevelFrameTest, TwoQuickTapsFoldFromWhereTheUnfoldHadBroughtTheButtons) {
    FrameTestLevel* level = openFolded();
    h.tap(kSettings);
    h.advance(0.25);
    // Kept as a value because the button moves on. For home this is about (812 + 702) / 2 = 757.
    const Vec2 midway = placeOf(level->homeItem);
    EXPECT_NEAR(midway.y, (kSettings.y + kHome.y) / 2, 0.5f);
    h.tap(kSettings);
    EXPECT_TRUE(level->menuClosed);
    // Half of the fold takes home from 757 to about 784.5. A fold that started from the open place
    // would be at 757 now, so the check tells the two apart.
    h.advance(0.25);
    // Half of the fold's way from the midway point, not from the open place.
    expectAt(level->homeItem, {694, (midway.y + kSettings.y) / 2}, 0.5f);
    h.advance(0.25);
    expectAt(level->homeItem, kSettings);
    expectAt(level->nextItem, kSettings);
    // Waits past the time at which the interrupted unfold would have ended, to show that it was
    // dropped and does not carry the buttons out again.
    h.advance(0.5);
    expectAt(level->homeItem, kSettings);
    EXPECT_FALSE(level->homeItem->isEnabled());
}

TEST_F(LevelFrameTest, UnfoldedColumnPausesNothingAndMissedTouchesReachTheLevel) {
    FrameTestLevel* level = openUnfolded();
    // The spinner turns by itself, so a changed angle later on shows that the level keeps running
    // while the column is open.
    const float before = level->spinner->rotation();
    h.clearLog();
    h.touchBegan(kEmpty);
    h.touchMoved({210, 310});
    h.touchEnded({220, 320});
    EXPECT_EQ(level->began, 1);
    EXPECT_EQ(level->moved, 1);
    EXPECT_EQ(level->ended, 1);
    // The level keeps the latest point of the touch, so the end overwrites the point from the
    // move.
    EXPECT_EQ(level->touchPoint, Vec2(220, 320));
    EXPECT_TRUE(h.logged("x==>220.000000,y==>320.000000"));
    h.advance(0.2);
    EXPECT_NE(level->spinner->rotation(), before);
}

TEST_F(LevelFrameTest, CancelledTouchOnlyLogs) {
    FrameTestLevel* level = openFolded();
    h.clearLog();
    h.touchBegan(kEmpty);
    h.touchCancelled(kEmpty);
    // Compares the whole log, so the start of the touch must not write a line either. The cancel
    // does not count as an end, so nothing that a level does on release is triggered.
    EXPECT_EQ(h.log(), std::vector<std::string>{"touch cancelled"});
    EXPECT_EQ(level->began, 1);
    EXPECT_EQ(level->ended, 0);
}

// ---- the music button ---------------------------------------------------------------------------

TEST_F(LevelFrameTest, MusicButtonMutesThenUnmutesFromWhereTheMusicStopped) {
    h.audio().playBackgroundMusic("news_intro.mp3",
                                  true);  // the title music, as the main menu left it
    FrameTestLevel* level = openUnfolded();
    // Building with the sound on already resumes the music and sets the volume, so those calls are
    // dropped before the button is tried.
    h.audio().clearCalls();

    h.tap(kMusic);
    EXPECT_EQ(game::MUSIC, 0);
    // The click comes before the toggle, so it sounds once, on the way to silence.
    EXPECT_EQ(h.audio().effectsPlayed(), std::vector<std::string>{"Button Tap.wav"});
    EXPECT_FALSE(h.audio().musicPlaying());
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.0f);
    // While muted, the normal picture shows the present state and the pressed picture shows what a
    // release will bring.
    EXPECT_EQ(level->musicItem->normalPicture()->name, "Button_music_off.png");
    EXPECT_EQ(level->musicItem->pressedPicture()->name, "Button_music_on.png");
    EXPECT_EQ(level->musicItem->shownPicture()->name, "Button_music_off.png");

    // While a finger holds it down, the button shows the "on" picture.
    h.touchBegan(kMusic);
    EXPECT_EQ(level->musicItem->shownPicture()->name, "Button_music_on.png");
    h.clearLog();
    h.audio().clearCalls();
    // The button fires on release, not on press, so the flag changes here. The calls were cleared
    // just before and now hold the release alone.
    h.touchEnded(kMusic);
    EXPECT_EQ(game::MUSIC, 1);
    EXPECT_TRUE(h.audio().effectsPlayed().empty());  // sound was off when the button fired
    EXPECT_TRUE(h.audio().musicPlaying());
    EXPECT_EQ(h.audio().musicFile(), "news_intro.mp3");
    const auto& calls = h.audio().calls();
    // Starting the file anew would also make music sound, but from its beginning. No PlayMusic
    // call means that the paused music was resumed.
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const auto& c) {
        return c.call == RecordingAudio::Call::PlayMusic;
    }));
    ASSERT_FALSE(calls.empty());
    // The volume has to be raised when the sound returns, since muting had set it to 0 and later
    // effects would stay unheard. The record keeps the raw 5.0 as it was passed.
    EXPECT_EQ(calls.back().call, RecordingAudio::Call::Volume);
    EXPECT_FLOAT_EQ(calls.back().volume, 5.0f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);  // 5.0 is heard as full
    EXPECT_EQ(level->musicItem->normalPicture()->name, "Button_music_on.png");
    EXPECT_EQ(level->musicItem->pressedPicture()->name, "Button_music_on.png");
}

TEST_F(LevelFrameTest, ClicksAndTheBellFollowTheSoundFlag) {
    // Whether BellSound is heard in this level. It stays silent in levels 2 and 3 even with the
    // sound on, so a level that calls it there gets nothing.
    struct Row {
        int level;
        bool bell;
    };
    for (const Row row : {Row{1, true}, Row{2, false}, Row{3, false}, Row{4, true}, Row{5, true}}) {
        for (int music : {1, 0}) {
            // Set before the level is built, because the build applies the flag to the music and
            // the volume.
            game::MUSIC = music;
            FrameTestLevel* level = open(row.level);
            h.audio().clearCalls();
            level->BellSound();
            level->clickedSound();
            std::vector<std::string> heard;
            // The order follows the two calls above, bell first. With the flag at 0 the list stays
            // empty, so neither sound may even be requested.
            if (music == 1 && row.bell) heard.push_back("Bell.mp3");
            if (music == 1) heard.push_back("Button Tap.wav");
            EXPECT_EQ(h.audio().effectsPlayed(), heard)
                << "level " << row.level << " MUSIC " << music;
            // Both sounds use plain playback. A loop here would go on until something stopped it.
            for (const auto& c : h.audio().calls()) {
                EXPECT_FALSE(c.loop);
                EXPECT_FLOAT_EQ(c.pitch, 1.0f);
                EXPECT_FLOAT_EQ(c.pan, 0.0f);
                EXPECT_FLOAT_EQ(c.gain, 1.0f);
            }
        }
    }
}

TEST_F(LevelFrameTest, BuildWithSoundOnResumesTheMusicAtFullEffectsVolume) {
    h.audio().playBackgroundMusic("news_intro.mp3", true);
    h.audio().pauseBackgroundMusic();
    h.audio().clearCalls();
    FrameTestLevel* level = open();
    const auto& calls = h.audio().calls();
    // Two calls and no more: the build resumes what was playing and sets the volume, and it does
    // not start a piece of its own.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, RecordingAudio::Call::ResumeMusic);
    EXPECT_EQ(calls[1].call, RecordingAudio::Call::Volume);
    EXPECT_FLOAT_EQ(calls[1].volume, 5.0f);
    EXPECT_TRUE(h.audio().musicPlaying());
    EXPECT_EQ(level->musicItem->normalPicture()->name, "Button_music_on.png");
}

TEST_F(LevelFrameTest, BuildWithSoundOffKeepsTheMusicPausedAndEverythingSilent) {
    h.audio().playBackgroundMusic("news_intro.mp3", true);
    // The music is playing while the flag is off, so the build itself has to pause it. Taking over
    // the state it finds would not be enough.
    game::MUSIC = 0;
    h.audio().clearCalls();
    FrameTestLevel* level = open();
    const auto& calls = h.audio().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, RecordingAudio::Call::PauseMusic);
    EXPECT_EQ(calls[1].call, RecordingAudio::Call::Volume);
    EXPECT_FLOAT_EQ(calls[1].volume, 0.0f);
    EXPECT_FALSE(h.audio().musicPlaying());
    EXPECT_EQ(level->musicItem->normalPicture()->name, "Button_music_off.png");
    EXPECT_EQ(level->musicItem->pressedPicture()->name, "Button_music_on.png");

    h.advance(0.5);
    h.tap(kSettings);
    h.advance(0.5);
    EXPECT_TRUE(h.audio().effectsPlayed().empty());
    // With the sound off no loop is started and the id is 0. A level may keep that id and hand it
    // to stopLoop later.
    EXPECT_EQ(level->playLoop("Mask.mp3"), 0u);
    EXPECT_TRUE(h.audio().effectsPlayed().empty());

    // The music button turns it all back on.
    h.tap(kMusic);
    EXPECT_EQ(game::MUSIC, 1);
    EXPECT_TRUE(h.audio().musicPlaying());
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);
    EXPECT_EQ(level->musicItem->normalPicture()->name, "Button_music_on.png");
}

// The flag outlives the screens, so a choice made in one level has to show on the main menu and in
// another level.
TEST_F(LevelFrameTest, MutedChoiceHoldsOnTheMainMenuAndInTheNextLevel) {
    h.audio().playBackgroundMusic("news_intro.mp3", true);
    openUnfolded();
    h.tap(kMusic);
    ASSERT_EQ(game::MUSIC, 0);
    h.audio().clearCalls();

    h.tap(kHome);
    h.finishFade();
    ASSERT_NE(h.screen<game::HelloWorld>(), nullptr);
    EXPECT_EQ(game::MUSIC, 0);
    EXPECT_FALSE(h.audio().musicPlaying());
    EXPECT_TRUE(h.audio().effectsPlayed().empty());  // no click, no title music

    // Passes through the level select on the way, as a child would, so that screen too gets its
    // chance to disturb the muted state.
    h.run(game::makeLevelSelectScene());
    h.run(game::makeLevelScene(2));
    auto* next = h.screen<game::LevelFrame>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->musicItem->normalPicture()->name, "Button_music_off.png");
    EXPECT_FALSE(h.audio().musicPlaying());
    // The new level sets the volume to 0 again from the flag, which keeps its effects silent as
    // well.
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.0f);
}

// ---- leaving the level --------------------------------------------------------------------------

TEST_F(LevelFrameTest, HomeGoesToTheMainMenuWithAClickThroughAHalfSecondFade) {
    openUnfolded();
    h.audio().clearCalls();
    h.tap(kHome);
    // Looks at the first effect alone, so sounds that the opening menu may add after the click do
    // not matter.
    EXPECT_EQ(h.audio().effectsPlayed().front(), "Button Tap.wav");
    EXPECT_TRUE(engine::director().isFading());
    EXPECT_NE(h.screen<game::HelloWorld>(), nullptr);
    // Stops one frame short of half a second to pin the length of the fade from both sides: still
    // running here, finished after one more step.
    h.advance(0.5 - test::kFrame);
    EXPECT_TRUE(engine::director().isFading());
    h.step();
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_NE(h.screen<game::HelloWorld>(), nullptr);
}

TEST_F(LevelFrameTest, NextGoesToTheLevelSelectOnPageOne) {
    // Level 5 is left out because it has no next button.
    for (int n : {1, 2, 3, 4}) {
        h.run(game::makeLevelScene(n));
        h.advance(0.5);
        h.tap(kSettings);
        h.advance(0.5);
        h.audio().clearCalls();
        h.tap(kNext);
        EXPECT_EQ(h.audio().effectsPlayed().front(), "Button Tap.wav");
        h.finishFade();
        auto* select = h.screen<game::LevelScreen>();
        ASSERT_NE(select, nullptr) << "level " << n;
        // Page 1 is expected whichever level was left, so the level select does not open at the
        // level just played.
        EXPECT_EQ(select->page, 1);
        EXPECT_EQ(select->levelPicture(1)->position(), game::LevelScreen::kShown);
    }
}

TEST_F(LevelFrameTest, LastLevelHasNoNextButtonToTap) {
    h.run(game::makeLevelScene(5));
    h.advance(0.5);
    h.tap(kSettings);
    h.advance(0.5);
    auto* level = h.screen<game::LevelFrame>();
    // Taps the place where the other levels have their next button. The short wait gives a wrongly
    // started change of screen time to show.
    h.tap(kNext);
    h.advance(0.1);
    EXPECT_EQ(h.screen<game::LevelFrame>(), level);
    EXPECT_FALSE(engine::director().isFading());
}

TEST_F(LevelFrameTest, RestartBuildsAFreshLevelThatFoldsAndAppliesTheSoundAgain) {
    // Level 3 rather than the default 1, so a restart that fell back to the first level would be
    // noticed. The old pointer is used just for comparison once the level has been replaced.
    FrameTestLevel* old = openUnfolded(3);
    h.tap(kMusic);  // sound off
    h.tap(kRestart);
    auto* fresh = h.screen<FrameTestLevel>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->traits().number, 3);
    EXPECT_EQ(fresh->stateInits, 1);
    EXPECT_TRUE(fresh->menuClosed);
    EXPECT_FALSE(fresh->homeItem->isEnabled());
    // The one action is the opening fold, which a restarted level runs like a newly opened one.
    EXPECT_EQ(fresh->homeItem->runningActionCount(), 1u);
    EXPECT_EQ(fresh->musicItem->normalPicture()->name, "Button_music_off.png");
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.0f);
    h.finishFade();
    // The fold runs during the fade, so the column is already at rest when the screen has settled.
    expectAt(fresh->homeItem, kSettings);
    h.tap(kSettings);
    EXPECT_FALSE(fresh->menuClosed);
}

TEST_F(LevelFrameTest, RestartBuildsTheSameLevelAnew) {
    // Repeats the restart with the real level classes, since the test above covers the test level
    // alone.
    for (int n = 1; n <= 5; ++n) {
        h.run(game::makeLevelScene(n));
        h.advance(0.5);
        h.tap(kSettings);
        h.advance(0.5);
        auto* old = h.screen<game::LevelFrame>();
        h.tap(kRestart);
        h.finishFade();
        auto* fresh = h.screen<game::LevelFrame>();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh->traits().number, n);
    }
}

TEST_F(LevelFrameTest, BackKeyGoesToTheLevelSelectWithoutAClick) {
    // The back key has to work in each state of the column, even while a popup has locked the
    // buttons, because it reaches the level through its key listener and not through the menu.
    enum class Column { Folded, Unfolded, Locked };
    for (Column state : {Column::Folded, Column::Unfolded, Column::Locked}) {
        FrameTestLevel* level = state == Column::Folded ? openFolded() : openUnfolded();
        if (state == Column::Locked) level->lockSettingsMenu();
        h.audio().clearCalls();
        h.backKey();
        EXPECT_TRUE(h.audio().effectsPlayed().empty());
        EXPECT_TRUE(engine::director().isFading());
        h.finishFade();
        auto* select = h.screen<game::LevelScreen>();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->page, 1);
    }
}

TEST_F(LevelFrameTest, OtherKeysAreLoggedAndIgnored) {
    FrameTestLevel* level = openFolded();
    h.clearLog();
    h.keyReleased(42);
    // One line and no change of screen: the key is noted and then dropped.
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_EQ(h.screen<FrameTestLevel>(), level);
}

// ---- the menu lock ------------------------------------------------------------------------------

TEST_F(LevelFrameTest, LockedMenuIgnoresTapsAndTheTouchGoesToThePopup) {
    FrameTestLevel* level = openUnfolded();
    // The lock covers the settings button as well, which an ordinary fold leaves enabled.
    level->lockSettingsMenu();
    for (auto* item : {level->settingsItem, level->homeItem, level->musicItem, level->restartItem,
                       level->nextItem})
        EXPECT_FALSE(item->isEnabled());
    h.clearLog();
    h.audio().clearCalls();
    // One tap on each button's open place. A button that still answered would click, change the
    // flag, fold the column or begin a fade, and the checks below look for each of these.
    for (Vec2 spot : {kSettings, kHome, kMusic, kRestart, kNext}) h.tap(spot);
    EXPECT_FALSE(h.logged("tag=-1"));
    EXPECT_TRUE(h.audio().effectsPlayed().empty());
    EXPECT_EQ(game::MUSIC, 1);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_EQ(level->began, 5);  // the level (its popup) gets every one of them
    // Locking changes whether the buttons answer, not whether the column counts as open.
    EXPECT_FALSE(level->menuClosed);
}

TEST_F(LevelFrameTest, AfterAPopupClosesOnAFoldedColumnTheSettingsSpotUnfolds) {
    FrameTestLevel* level = openFolded();
    level->lockSettingsMenu();
    // Unlocking enables all five buttons without looking at menuClosed. After an ordinary fold the
    // four column buttons would be disabled, so this state comes about through the lock alone.
    level->unlockSettingsMenu();
    for (auto* item : {level->settingsItem, level->homeItem, level->musicItem, level->restartItem,
                       level->nextItem})
        EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(level->menuClosed);
    expectAt(level->restartItem, kSettings);
    // Restart (and the others) lie enabled under the settings button; the settings button wins.
    h.clearLog();
    // Five enabled buttons share this place. The settings button has the highest z order and takes
    // the touch. The checks that follow rule out home, restart and next by the screen and the
    // fade, and music by the flag.
    h.tap(kSettings);
    EXPECT_TRUE(h.logged("tag=-1"));
    EXPECT_FALSE(level->menuClosed);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_EQ(h.screen<FrameTestLevel>(), level);
    EXPECT_EQ(game::MUSIC, 1);
    h.advance(0.5);
    expectAt(level->restartItem, kRestart);
}

TEST_F(LevelFrameTest, AfterAPopupClosesOnAnUnfoldedColumnItStaysUsable) {
    FrameTestLevel* level = openUnfolded();
    level->lockSettingsMenu();
    level->unlockSettingsMenu();
    // The lock must not fold the column, so the child finds it as it was before the popup.
    EXPECT_FALSE(level->menuClosed);
    expectAt(level->homeItem, kHome);
    h.tap(kHome);
    h.finishFade();
    EXPECT_NE(h.screen<game::HelloWorld>(), nullptr);
}

// ---- looping effects ----------------------------------------------------------------------------

TEST_F(LevelFrameTest, LoopsStartAndStopOneByOne) {
    FrameTestLevel* level = openFolded();
    // Each start returns its own id, which the caller has to keep if it wants to stop that loop
    // alone.
    const engine::EffectId scrub = level->playLoop("Mask.mp3");
    const engine::EffectId shower = level->playLoop("Shower.mp3");
    EXPECT_NE(scrub, 0u);
    ASSERT_NE(h.audio().effect(scrub), nullptr);
    EXPECT_TRUE(h.audio().effect(scrub)->loop);
    EXPECT_EQ(h.audio().loopsSounding().size(), 2u);
    level->stopLoop(scrub);
    EXPECT_EQ(h.audio().loopsSounding(), std::vector<std::string>{"Shower.mp3"});
    level->stopLoop(0);  // a loop that never started (sound off)
    // Ends the loop that is left without needing its id.
    level->stopAllLoops();
    EXPECT_TRUE(h.audio().loopsSounding().empty());
    (void)shower;
}

TEST_F(LevelFrameTest, ALoopingEffectStopsWhenTheLevelIsLeftByAnyWay) {
    // The back key has no spot on the screen, so its place is left empty and the branch below does
    // not use it.
    const std::vector<std::pair<const char*, Vec2>> exits = {
        {"home", kHome}, {"restart", kRestart}, {"next", kNext}, {"back key", {}}};
    for (const auto& [name, spot] : exits) {
        FrameTestLevel* level = openUnfolded();
        level->playLoop("Mask.mp3");
        // One loop also means that the earlier exits left none behind, as those would add to the
        // count.
        ASSERT_EQ(h.audio().loopsSounding().size(), 1u);
        if (std::string(name) == "back key")
            h.backKey();
        else
            h.tap(spot);
        EXPECT_TRUE(engine::director().isFading()) << name;
        // Checked while the fade still runs: the loop has to stop at the moment of leaving, not
        // when the old level is destroyed.
        EXPECT_TRUE(h.audio().loopsSounding().empty()) << name;
        h.finishFade();
    }
}

TEST_F(LevelFrameTest, ALoopStillSoundingStopsWhenTheLevelIsDestroyed) {
    FrameTestLevel* level = openFolded();
    level->playLoop("Shower.mp3");
    h.run(game::makeLevelScene(2));  // replaced without going through an exit
    // Gives the engine one frame after the replacement, so that the old level may be released then
    // and not within run itself.
    h.step();
    EXPECT_TRUE(h.audio().loopsSounding().empty());
}

}  // namespace
