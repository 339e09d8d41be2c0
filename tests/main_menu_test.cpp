// The main menu as a child meets it: the title picture and its three buttons, the title music,
// the clicks and bounces, the host calls and the way into the level select.
#include "game/main_menu.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "game/host_bridge.hpp"
#include "game/level_select.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"
#include "support/screen_fixture.hpp"

namespace {

using Call = engine::RecordingAudio::Call;
using game::HelloWorld;
using game::HostCall;

// Each test gets its menu from the inherited start(), or calls fresh() and builds the scene itself
// when something must be set first. It then drives the menu through the harness h with taps, keys
// and frames, and reads the outcome from the recorded audio calls, the captured log and the host
// call counters.
class MainMenuTest : public test::ScreenTest<HelloWorld> {
  protected:
    MainMenuTest() : ScreenTest(game::makeMainMenuScene, test::registerMainMenuSizes) {}

    // Keeps only the kind of each recorded call, in the order the calls were made, so that a test
    // can compare a whole sequence at once. File names and the loop flag are lost here and are
    // checked on the calls themselves.
    std::vector<Call> callKinds() const {
        std::vector<Call> kinds;
        for (const auto& r : h->audio().calls()) kinds.push_back(r.call);
        return kinds;
    }

    // A reference and not a copy: it is bound while the fixture is constructed, before there is a
    // menu, and so follows the base's pointer whenever start() sets it.
    HelloWorld*& menu = screen;  // the menu under test, once started
};

// The visible height stays 1024 and the width follows the frame: 1080x1920 gives 1080 * 1024 /
// 1920 = 576, and 1600x1200 gives 1365.33, expected as 1366. Only x is scaled by width / 768, so
// at 576 the play button stands at 365 * 0.75 = 273.75 while its y stays 100.
TEST_F(MainMenuTest, LayoutFollowsTheVisibleWidth) {
    struct Case {
        engine::Size frame;
        float scaleX;
    };
    for (const Case& c : {Case{{768, 1024}, 1.0f}, Case{{1080, 1920}, 576.0f / 768.0f},
                          Case{{1600, 1200}, 1366.0f / 768.0f}}) {
        SCOPED_TRACE(c.frame.width);
        start(c.frame);
        EXPECT_FLOAT_EQ(menu->scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(menu->scaleY, 1.0f);
        const float sx = c.scaleX;
        struct Row {
            engine::Sprite* sprite;
            const char* picture;
            engine::Vec2 position;
            float scaleY;
            int z;
        };
        const engine::Size visible = engine::director().visibleSize();
        for (const Row& r :
             {Row{menu->background,
                  "MainScreen_bg.png",
                  {visible.width / 2, visible.height / 2},
                  1.0f,
                  0},
              Row{menu->playButton, "MainScreen_play.png", {365 * sx, 100}, 0.8f, 10},
              Row{menu->moreGamesButton, "more.png", {70 * sx, 70}, 0.8f, 5},
              Row{menu->rateButton, "star.png", {700 * sx, 70}, 0.8f, 5}}) {
            SCOPED_TRACE(r.picture);
            // Fatal, unlike the checks below it, because they all go through this pointer.
            ASSERT_NE(r.sprite, nullptr);
            EXPECT_EQ(r.sprite->pictureName(), r.picture);
            EXPECT_FLOAT_EQ(r.sprite->position().x, r.position.x);
            EXPECT_FLOAT_EQ(r.sprite->position().y, r.position.y);
            EXPECT_FLOAT_EQ(r.sprite->scaleX(), sx);
            EXPECT_FLOAT_EQ(r.sprite->scaleY(), r.scaleY);
            EXPECT_EQ(r.sprite->localZOrder(), r.z);
            EXPECT_EQ(r.sprite->parent(), menu);
            EXPECT_EQ(r.sprite->runningActionCount(), 0u);  // they stand still until touched
        }
        // The rows look only at the sprites they name; this count is what catches an extra child.
        EXPECT_EQ(menu->children().size(), 4u);
        h.reset();
    }
}

TEST_F(MainMenuTest, SoundAtBuildFollowsTheSoundFlag) {
    struct Case {
        int music;
        std::vector<Call> calls;
    };
    for (const Case& c : {Case{1, {Call::ResumeAll, Call::ResumeMusic, Call::PlayMusic}},
                          Case{0, {Call::PauseAll, Call::PauseMusic}}}) {
        SCOPED_TRACE(c.music);
        // The flag has to be set between the harness and the scene, because the calls compared
        // below are made while the menu is built. That is why start() is not used here.
        fresh();
        game::MUSIC = c.music;
        h->run(game::makeMainMenuScene());
        EXPECT_EQ(callKinds(), c.calls);
        if (c.music == 1) {
            // By the sequence above the last call is PlayMusic, so its file and loop flag are
            // those of the title music.
            const auto& play = h->audio().calls().back();
            EXPECT_EQ(play.file, "news_intro.mp3");
            EXPECT_TRUE(play.loop);
            EXPECT_TRUE(h->audio().musicPlaying());
        } else {
            EXPECT_FALSE(h->audio().musicPlaying());
        }
        h.reset();
    }
}

TEST_F(MainMenuTest, ComingHomeWithSoundOnAsksForTheTitleMusicAgain) {
    start();
    h->tap(menu->playButton->position());
    h->finishFade();
    auto* select = h->screen<game::LevelScreen>();
    ASSERT_NE(select, nullptr);
    // Cleared once the level select is up, so that the comparison below sees only the calls made
    // on the way back.
    h->audio().clearCalls();
    h->backKey();
    h->finishFade();
    ASSERT_NE(h->screen<HelloWorld>(), nullptr);
    EXPECT_EQ(callKinds(),
              (std::vector<Call>{Call::ResumeAll, Call::ResumeMusic, Call::PlayMusic}));
    EXPECT_EQ(h->audio().calls().back().file, "news_intro.mp3");
}

TEST_F(MainMenuTest, PlayClicksWobblesAndFadesToTheLevelSelectInOneSecond) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        start();
        // Set when the menu already stands, so the click has to go by the flag's value at the tap
        // and not by the one the menu was built with.
        game::MUSIC = music;
        h->audio().clearCalls();
        // After the tap the current screen is already the level select, so the outgoing menu and
        // its button are followed through their own pointers. They are read only while the fade
        // still runs.
        HelloWorld* old = menu;
        engine::Sprite* play = menu->playButton;
        h->tap(play->position());
        EXPECT_EQ(h->audio().effectsPlayed(),
                  music ? std::vector<std::string>{"Button Tap.wav"} : std::vector<std::string>{});
        EXPECT_NE(h->screen<game::LevelScreen>(), nullptr);  // entered at once, faded in over 1 s
        EXPECT_TRUE(engine::director().isFading());
        // The wobble: 0.1 s per step, the fifth holding the fourth, ending at (sx, sy).
        const float sx = old->scaleX, sy = old->scaleY;
        // With sx = sy = 1 the scales are (0.7, 1), (1, 0.7), (0.7, 1), (1, 0.7), (1, 0.7), (1,
        // 1): the two axes are squashed in turn.
        const std::vector<std::pair<float, float>> steps = {{0.7f * sx, sy}, {sx, 0.7f * sy},
                                                            {0.7f * sx, sy}, {sx, 0.7f * sy},
                                                            {sx, 0.7f * sy}, {sx, sy}};
        for (size_t i = 0; i < steps.size(); ++i) {
            // Six frames at 60 a second are one step of 0.1 s, so each check falls on the end of a
            // step.
            h->frames(6);
            EXPECT_NEAR(play->scaleX(), steps[i].first, 1e-4) << "after step " << i + 1;
            EXPECT_NEAR(play->scaleY(), steps[i].second, 1e-4) << "after step " << i + 1;
        }
        // Frame 37, one past the 36 of the wobble, when the finished action must be gone from the
        // sprite.
        h->frames(1);
        EXPECT_EQ(play->runningActionCount(), 0u);
        h->frames(22);  // 0.983 s in: the old menu still fades out
        EXPECT_TRUE(engine::director().isFading());
        // 36 + 1 + 22 + 1 = 60 frames, the full second of the fade. Frames added anywhere above
        // would shift this boundary and break the check before it.
        h->frames(1);
        EXPECT_FALSE(engine::director().isFading());
        EXPECT_NE(h->screen<game::LevelScreen>(), nullptr);
        EXPECT_EQ(game::hostCallsAsked(HostCall::MoreGame), 0);
        EXPECT_EQ(game::hostCallsAsked(HostCall::RateGame), 0);
        h.reset();
    }
}

TEST_F(MainMenuTest, MoreGamesAndRateClickBounceAndCallTheHostEachTime) {
    struct Case {
        const char* name;
        // A pointer to the member and not to a sprite, since each round starts a new menu after
        // the table is made. menu->*c.button then picks that menu's own button.
        engine::Sprite* HelloWorld::*button;
        HostCall call;
        HostCall other;
    };
    for (const Case& c :
         {Case{"more games", &HelloWorld::moreGamesButton, HostCall::MoreGame, HostCall::RateGame},
          Case{"rate", &HelloWorld::rateButton, HostCall::RateGame, HostCall::MoreGame}}) {
        for (int music : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (music ? " sound on" : " sound off"));
            start();
            game::MUSIC = music;
            h->audio().clearCalls();
            engine::Sprite* button = menu->*c.button;
            const float sx = menu->scaleX, sy = menu->scaleY;
            // The button rests squashed in y, so at sx = sy = 1 a bounce goes from (1, 0.8) to
            // (0.8, 0.8) and ends at (1, 1). Being pressed shows only in x the first time.
            EXPECT_FLOAT_EQ(button->scaleY(), 0.8f * sy);
            h->tap(button->position());
            EXPECT_EQ(game::hostCallsAsked(c.call), 1);
            EXPECT_EQ(game::hostCallsAsked(c.other), 0);
            EXPECT_EQ(h->audio().effectsPlayed(),
                      music ? std::vector<std::string>{"Click_1.mp3"} : std::vector<std::string>{});
            h->frames(12);  // 0.2 s: pressed in
            EXPECT_NEAR(button->scaleX(), 0.8f * sx, 1e-4);
            EXPECT_NEAR(button->scaleY(), 0.8f * sy, 1e-4);
            h->frames(12);  // 0.4 s: back out, to (sx, sy) rather than the first (sx, 0.8 sy)
            EXPECT_NEAR(button->scaleX(), sx, 1e-4);
            EXPECT_NEAR(button->scaleY(), sy, 1e-4);
            h->frames(1);
            EXPECT_EQ(button->runningActionCount(), 0u);
            EXPECT_NEAR(button->scaleY(), sy, 1e-4);
            // A second tap in the middle of a bounce calls the host again.
            h->tap(button->position());
            // Three frames are 0.05 s, well inside the 0.2 s press. The running bounce must not
            // swallow the next tap, so the host count goes from 1 to 3.
            h->frames(3);
            h->tap(button->position());
            EXPECT_EQ(game::hostCallsAsked(c.call), 3);
            EXPECT_EQ(h->screen<HelloWorld>(), menu);  // the menu stays
            EXPECT_FALSE(engine::director().isFading());
            h.reset();
        }
    }
}

TEST_F(MainMenuTest, EveryTouchIsClaimedAndItsEndLogged) {
    start();
    h->audio().clearCalls();
    // This point lies far above the buttons, whose centres are at y 70 and 100, so the touch is
    // claimed by the menu without setting off a click or a bounce.
    h->touchBegan({400, 600});
    h->touchMoved({410, 620});
    EXPECT_FLOAT_EQ(menu->touchPoint.x, 410);
    EXPECT_FLOAT_EQ(menu->touchPoint.y, 620);
    // Halves and quarters are exact in binary, so the six decimals in the log can be compared as
    // text.
    h->touchEnded({420.5f, 630.25f});
    EXPECT_TRUE(h->logged("x==>420.500000,y==>630.250000"));
    EXPECT_FLOAT_EQ(menu->touchPoint.x, 420.5f);
    EXPECT_TRUE(h->audio().calls().empty());
    for (engine::Sprite* s : {menu->playButton, menu->moreGamesButton, menu->rateButton})
        EXPECT_EQ(s->runningActionCount(), 0u);
    EXPECT_EQ(h->screen<HelloWorld>(), menu);
    // A touch on a button logs its end too.
    h->tap(menu->rateButton->position());
    const engine::Vec2 rate = menu->rateButton->position();
    char line[64];
    // Built from the button's own position, because its x depends on the frame's scale.
    std::snprintf(line, sizeof line, "x==>%f,y==>%f", rate.x, rate.y);
    EXPECT_TRUE(h->logged(line));
}

TEST_F(MainMenuTest, TouchEndLogsGlCoordinatesOnATallPhone) {
    start({1080, 1920});
    // The y axis counts up from the bottom. Were it flipped in the 1024 high view, 500 would be
    // logged as 524.
    h->tap({300, 500});
    EXPECT_TRUE(h->logged("x==>300.000000,y==>500.000000"));
}

TEST_F(MainMenuTest, CancelledTouchIsLogged) {
    start();
    h->touchBegan({400, 600});
    h->touchCancelled({400, 600});
    EXPECT_TRUE(h->logged("touch cancelled"));
    // A cancelled touch must not also go through the path of an ended one, which would log its
    // coordinates.
    EXPECT_EQ(h->countLogged("x==>400.000000,y==>600.000000"), 0u);
}

TEST_F(MainMenuTest, BackKeyOnlyCallsTheHost) {
    start();
    h->audio().clearCalls();
    // The log is compared as a whole below, so lines from building the menu must be gone.
    h->clearLog();
    h->keyReleased(5);
    h->keyReleased(27);
    EXPECT_EQ(game::hostCallsAsked(HostCall::BackButtonClicked), 0);
    // Any other key is ignored with one line each.
    EXPECT_EQ(h->log(),
              (std::vector<std::string>{"main menu: key 5 ignored", "main menu: key 27 ignored"}));
    h->backKey();
    EXPECT_EQ(game::hostCallsAsked(HostCall::BackButtonClicked), 1);
    // There is no Java VM here, so the lookup says so and nothing else happens.
    EXPECT_TRUE(
        h->logged("jni: no Java VM, cannot look up com/tinyvet/game/HostActivity."
                  "BackButtonClicked()V"));
    // One second, as long as the fade to the level select takes, so that a screen change set off
    // by the key would have shown by now.
    h->frames(60);
    EXPECT_EQ(h->screen<HelloWorld>(), menu);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_TRUE(h->audio().calls().empty());
}

TEST_F(MainMenuTest, FailedBaseInitYieldsNoScene) {
    fresh();
    // The one failure is used up by the first makeMainMenuScene(), so the second call must
    // succeed, which shows that a failed build does not spoil the next.
    engine::Layer::failNextInits(1);
    EXPECT_EQ(game::makeMainMenuScene(), nullptr);
    EXPECT_TRUE(h->audio().calls().empty());  // nothing after the failed init ran
    EXPECT_NE(game::makeMainMenuScene(), nullptr);
}

}  // namespace
