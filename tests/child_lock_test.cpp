// The child lock on a real window (SDL's dummy video driver) and the desktop host: fullscreen
// from the start and kept so, closing and the back key on the main menu do not quit, the back
// key in a level still leads to the level select, and holding Escape for three seconds quits
// while a ring fills over the frame.
#include "engine/sdl/child_lock.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/desktop_host.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "game/host_bridge.hpp"
#include "game/level_select.hpp"
#include "game/levels/level1.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"

namespace {

using engine::sdl::ChildLock;

struct Rgb {
    int r, g, b;
};

class ChildLockTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        harness.run(game::makeMainMenuScene());
        window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
        ASSERT_NE(window, nullptr);
        engine::sdl::installDesktopHost(engine::sdl::DesktopHostBack::Stays);
        engine::sdl::clearQuitRequest();
        lock = std::make_unique<ChildLock>(*window);
        lock->attach(hooks);
    }
    void TearDown() override {
        lock.reset();
        engine::sdl::uninstallDesktopHost();
        engine::sdl::clearQuitRequest();
        engine::director().reset();
        window.reset();
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static SDL_Event key(Uint32 type, SDL_Keycode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static void pushWindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = Uint8(id);
        SDL_PushEvent(&e);
    }
    // Every key release that reaches the game's listeners.
    std::vector<int>& listenForKeys() {
        auto listener = std::make_shared<engine::KeyListener>();
        listener->onReleased = [this](int code) { keys.push_back(code); };
        engine::events().addKeyListener(listener, engine::director().runningScene());
        return keys;
    }
    // The colour drawn at a point of the frame given in parts of the ring's size from its centre.
    Rgb ringPixel(float dx, float dy) {
        const SDL_FRect f = window->scene().frameRect();
        const float side = std::min(f.w, f.h);
        const SDL_Rect at{int(f.x + f.w / 2 + dx * side), int(f.y + f.h / 2 + dy * side), 1, 1};
        Uint32 pixel = 0;
        EXPECT_EQ(
            SDL_RenderReadPixels(window->renderer(), &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
            << SDL_GetError();
        return {int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)};
    }
    // How often the lock said it took fullscreen back.
    int tookBack() const {
        int n = 0;
        for (const std::string& line : harness.log())
            n += line.rfind("child lock: the window left fullscreen", 0) == 0;
        return n;
    }
    static bool isRingYellow(Rgb c) { return c.r > 240 && c.g > 190 && c.g < 220 && c.b < 20; }

    test::Harness harness{{384, 512}};
    std::unique_ptr<engine::sdl::DesktopWindow> window;
    std::unique_ptr<ChildLock> lock;
    engine::sdl::LoopHooks hooks;
    std::vector<int> keys;
};

TEST_F(ChildLockTest, TheWindowStartsFullscreenAndNeitherF11NorClosingLeavesIt) {
    EXPECT_TRUE(window->isFullscreen());
    // Closing the last window is only a window event now, never a quit of its own.
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE));
    listenForKeys();
    push(key(SDL_KEYDOWN, SDLK_F11));
    push(key(SDL_KEYUP, SDLK_F11));
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 4), 4u);
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(lock->quitAsked());
}

// The window manager takes fullscreen away (Alt+F11, wmctrl): SDL may clear its fullscreen flag
// or keep it while the window shrinks back to its own size; either way the window events that
// follow bring fullscreen back before the next frame.
TEST_F(ChildLockTest, FullscreenTakenAwayByTheWindowManagerComesBackAtOnce) {
    struct Case {
        const char* what;
        bool flagCleared;  // SDL's own flag cleared with it
        SDL_WindowEventID event;
    };
    const Case cases[] = {
        {"flag cleared, size changed", true, SDL_WINDOWEVENT_SIZE_CHANGED},
        {"flag cleared, restored", true, SDL_WINDOWEVENT_RESTORED},
        {"flag kept, resized", false, SDL_WINDOWEVENT_RESIZED},
        {"flag kept, size changed", false, SDL_WINDOWEVENT_SIZE_CHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.clearLog();
        ASSERT_TRUE(window->isFullscreen());
        if (c.flagCleared) SDL_SetWindowFullscreen(window->window(), 0);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window->window());
        e.window.event = Uint8(c.event);
        e.window.data1 = 600;
        e.window.data2 = 800;
        SDL_PushEvent(&e);
        EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 1), 1u);
        EXPECT_TRUE(window->isFullscreen());
        EXPECT_GE(tookBack(), 1) << "taken back, not left as it was";
    }
    // A window that fills its display is left alone.
    harness.clearLog();
    int w = 0, h = 0;
    SDL_GetWindowSize(window->window(), &w, &h);
    SDL_Event full{};
    full.type = SDL_WINDOWEVENT;
    full.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    full.window.data1 = w;
    full.window.data2 = h;
    SDL_PushEvent(&full);
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 1), 1u);
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_EQ(tookBack(), 0);
}

TEST_F(ChildLockTest, TheBackKeyOnTheMainMenuLeavesTheGameWhereItIs) {
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    push(key(SDL_KEYUP, SDLK_BACKSPACE));
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 10), 10u);
    EXPECT_EQ(game::hostCallsAsked(game::HostCall::BackButtonClicked), 2);
    EXPECT_FALSE(engine::sdl::quitRequested());
    EXPECT_NE(harness.screen<game::HelloWorld>(), nullptr);
}

TEST_F(ChildLockTest, TheBackKeyInALevelStillLeadsToTheLevelSelect) {
    engine::director().replaceScene(game::makeLevelScene(1), 0.0f);
    harness.frames(2);
    ASSERT_NE(harness.screen<game::LevelScreen1>(), nullptr);
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    // The 0.5 s fade and a frame more.
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 40), 40u);
    EXPECT_NE(harness.screen<game::LevelScreen>(), nullptr);
    EXPECT_FALSE(lock->quitAsked());
}

// What the hold counts: game time from Escape's first press, ended by its release or by the
// window losing focus; a key repeat does not start it over, and every release still reaches the
// game as the back key.
TEST_F(ChildLockTest, TheHoldCountsFromThePressAndLettingGoOrLosingFocusEmptiesIt) {
    EXPECT_FALSE(lock->filter(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    lock->advance(1.5);
    EXPECT_FALSE(lock->filter(key(SDL_KEYDOWN, SDLK_ESCAPE, /*repeat=*/true)));
    lock->advance(0.75);
    EXPECT_DOUBLE_EQ(lock->progress(), 0.75);
    EXPECT_FALSE(lock->filter(key(SDL_KEYUP, SDLK_ESCAPE)));
    EXPECT_EQ(lock->progress(), 0.0);
    lock->advance(5);
    EXPECT_FALSE(lock->quitAsked());

    lock->filter(key(SDL_KEYDOWN, SDLK_ESCAPE));
    lock->advance(2.9);
    SDL_Event unfocused{};
    unfocused.type = SDL_WINDOWEVENT;
    unfocused.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_FALSE(lock->filter(unfocused));
    EXPECT_EQ(lock->progress(), 0.0);
    lock->advance(1);
    EXPECT_FALSE(lock->quitAsked());

    // Backspace is a back key too, but only Escape held quits.
    lock->filter(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    lock->advance(4);
    EXPECT_FALSE(lock->quitAsked());
}

TEST_F(ChildLockTest, TheRingFillsClockwiseFromTheTopWhileEscapeIsHeld) {
    window->draw();
    lock->drawRing();
    EXPECT_FALSE(isRingYellow(ringPixel(0.10f, 0)));  // nothing held, no ring

    lock->filter(key(SDL_KEYDOWN, SDLK_ESCAPE));
    lock->advance(ChildLock::kHoldSeconds / 2);
    window->draw();
    lock->drawRing();
    // Half the hold: the right half of the ring is filled, the left half is the dark track.
    EXPECT_TRUE(isRingYellow(ringPixel(0.10f, 0)));
    EXPECT_TRUE(isRingYellow(ringPixel(0.07f, 0.07f)));
    EXPECT_TRUE(isRingYellow(ringPixel(0.07f, -0.07f)));
    EXPECT_FALSE(isRingYellow(ringPixel(-0.10f, 0)));
    EXPECT_FALSE(isRingYellow(ringPixel(-0.07f, -0.07f)));
    EXPECT_FALSE(isRingYellow(ringPixel(0, 0)));  // the middle stays clear
}

// The window keeps its frame from one to the next and draws again only what changed: the ring
// drawn over it is drawn away again once Escape is let go.
TEST_F(ChildLockTest, LettingGoOfEscapeShowsTheFrameUnderTheRingAgain) {
    const auto frame = [&] {
        window->draw();
        lock->drawRing();
        window->present();
    };
    lock->filter(key(SDL_KEYDOWN, SDLK_ESCAPE));
    lock->advance(ChildLock::kHoldSeconds / 2);
    frame();
    frame();
    ASSERT_TRUE(isRingYellow(ringPixel(0.10f, 0)));
    lock->filter(key(SDL_KEYUP, SDLK_ESCAPE));
    frame();
    const float points[][2] = {{0.10f, 0}, {0.07f, 0.07f}, {-0.10f, 0}, {0, -0.10f}};
    std::vector<Rgb> kept;
    for (const auto& p : points) kept.push_back(ringPixel(p[0], p[1]));
    window->scene().setRedrawWhole(true);
    frame();
    for (size_t i = 0; i < kept.size(); ++i) {
        const Rgb whole = ringPixel(points[i][0], points[i][1]);
        EXPECT_EQ(kept[i].r, whole.r) << i;
        EXPECT_EQ(kept[i].g, whole.g) << i;
        EXPECT_EQ(kept[i].b, whole.b) << i;
    }
}

// Through the loop at real speed: three seconds of Escape held end it at the step they are
// full, and the frames drawn meanwhile show the ring.
TEST_F(ChildLockTest, HoldingEscapeForThreeSecondsQuits) {
    int ringFrames = 0;
    engine::sdl::LoopHooks watched;
    watched.afterPresent = [&] { ringFrames += lock->progress() > 0 ? 1 : 0; };
    lock->attach(watched);
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_EQ(engine::sdl::runWindowed(*window, watched, 600),
              uint64_t(ChildLock::kHoldSeconds * 60));
    EXPECT_TRUE(lock->quitAsked());
    EXPECT_GT(ringFrames, 30);
    EXPECT_NE(harness.screen<game::HelloWorld>(), nullptr);  // the back key never went in
}

// A quit the system asks for (SIGTERM, SIGINT, the session ending) still ends a locked game.
TEST_F(ChildLockTest, AQuitFromTheSystemStillEndsTheGame) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 600), 0u);
}

}  // namespace
