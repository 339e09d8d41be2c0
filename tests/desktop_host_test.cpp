// The desktop standing in for the phone's host activity: the back key on the main menu quits
// the program, the store buttons say in one line that they are not here, and elsewhere the
// back key still leads where it always did.
#include "engine/sdl/desktop_host.hpp"

#include <gtest/gtest.h>

#include "engine/events.hpp"
#include "engine/jni.hpp"
#include "engine/sdl/main_loop.hpp"
#include "game/host_bridge.hpp"
#include "game/level_select.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"
#include "support/screen_fixture.hpp"

namespace {

using game::HelloWorld;
using game::HostCall;

class DesktopHostTest : public test::ScreenTest<HelloWorld> {
  protected:
    DesktopHostTest() : ScreenTest(game::makeMainMenuScene, test::registerLevelSelectSizes) {
        engine::sdl::installDesktopHost();
        engine::sdl::clearQuitRequest();
    }
    ~DesktopHostTest() override {
        engine::sdl::uninstallDesktopHost();
        engine::sdl::clearQuitRequest();
    }
};

TEST_F(DesktopHostTest, TheBackKeyOnTheMainMenuEndsTheLoop) {
    start();
    int frame = 0;
    engine::sdl::LoopHooks hooks;
    hooks.beforeStep = [&](double) {
        // The key goes in just before the third step, and that step is still counted, so the loop
        // returns 3, well short of its limit of 600.
        if (++frame == 3) engine::events().keyReleased(engine::kKeyBack);
    };
    EXPECT_EQ(engine::sdl::runHeadless(hooks, 600), 3u);
    EXPECT_TRUE(engine::sdl::quitRequested());
    EXPECT_EQ(game::hostCallsAsked(HostCall::BackButtonClicked), 1);
}

TEST_F(DesktopHostTest, TheBackKeyOnTheLevelSelectStillGoesHome) {
    start();
    h->tap(screen->playButton->position());
    h->finishFade();
    // The level select has to be up before the key goes in, since the same key on the main menu
    // would ask for a quit.
    ASSERT_NE(h->screen<game::LevelScreen>(), nullptr);
    h->backKey();
    h->finishFade();
    EXPECT_NE(h->screen<HelloWorld>(), nullptr);
    EXPECT_FALSE(engine::sdl::quitRequested());
}

TEST_F(DesktopHostTest, MoreGamesAndRateSayTheyAreNotHere) {
    start();
    h->tap(screen->moreGamesButton->position());
    h->tap(screen->rateButton->position());
    EXPECT_EQ(h->countLogged("more games: not available in the desktop version"), 1u);
    EXPECT_EQ(h->countLogged("rate: not available in the desktop version"), 1u);
    EXPECT_EQ(game::hostCallsAsked(HostCall::MoreGame), 1);
    EXPECT_EQ(game::hostCallsAsked(HostCall::RateGame), 1);
    EXPECT_FALSE(engine::sdl::quitRequested());
    EXPECT_NE(h->screen<HelloWorld>(), nullptr);
}

TEST_F(DesktopHostTest, WithoutTheStandInTheBackKeyOnlyCallsTheHost) {
    engine::sdl::uninstallDesktopHost();
    start();
    h->backKey();
    h->frames(2);
    EXPECT_FALSE(engine::sdl::quitRequested());
    EXPECT_EQ(game::hostCallsAsked(HostCall::BackButtonClicked), 1);
    EXPECT_NE(h->screen<HelloWorld>(), nullptr);
}

}  // namespace
