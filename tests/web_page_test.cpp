// The web page's front end, run natively: the browser's frame loop on SDL's dummy video driver
// (steps per frame, the page hidden or unfocused, touches through the letterbox, the end of the
// loop), what the page's address may ask of the game, and its sound waiting for the later files.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/web/page_audio.hpp"
#include "app/web/page_options.hpp"
#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/web_loop.hpp"
#include "support/harness.hpp"
#include "support/recording_app.hpp"

namespace {

constexpr double kStep = 1.0 / 60.0;

// Each test gets a fresh window, loop and clock. A touch that reaches the scene's layer is
// recorded in `touches`, and `makeLoop` wires the loop's steps to `stepsSeen`, so tests can
// compare what the loop reports with what it really ran.
class WebLoopTest : public ::testing::Test {
  protected:
    // SDL reads this variable when its video starts, so it has to be set before the constructor's
    // SDL_Init; the final 1 replaces a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    WebLoopTest() : harness({600, 800}) {
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        auto touch = std::make_shared<engine::TouchListener>();
        touch->onBegan = [this](const engine::Touch& t) {
            touches.push_back(t.location);
            return true;
        };
        engine::events().addTouchListener(touch, layer);
        harness.run(std::move(scene));
        window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
        // Left in the queue, they would be read by the loop's first frame and mixed with the
        // events a test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own show and focus events
    }
    // The loop was built on a reference to the window, so it goes first, and the window goes
    // before SDL shuts down. Left to the members' own destructors, both would be destroyed after
    // SDL_Quit.
    ~WebLoopTest() override {
        loop.reset();
        window.reset();
        SDL_Quit();
    }

    // The hooks are taken by value and `afterStep` is overwritten, so one set by the caller is
    // lost. `maxSteps` of 0 sets no limit. `stepsSeen` is not reset when a test makes a second
    // loop, while the new loop's `steps()` starts again from 0.
    void makeLoop(engine::sdl::LoopHooks hooks = {}, uint64_t maxSteps = 0) {
        hooks.afterStep = [this] { ++stepsSeen; };
        loop = std::make_unique<engine::sdl::WebLoop>(*window, std::move(hooks), maxSteps);
    }
    // Frames at the browser's pace from `now`, each `interval` after the last.
    void frames(int n, double interval = kStep) {
        // The clock moves before the call, so `now` is the time of the latest frame afterwards.
        // The result of `frame` is dropped here; tests that look for the end of the loop call it
        // themselves.
        for (int i = 0; i < n; ++i) loop->frame(now += interval);
    }
    // SDL copies the event into its queue, so a local one will do. `windowEvent` has a meaning for
    // SDL_WINDOWEVENT alone and stays 0 for SDL_QUIT.
    static void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    }

    test::Harness harness;
    test::RecordingApp app;
    std::unique_ptr<engine::sdl::DesktopWindow> window;
    std::unique_ptr<engine::sdl::WebLoop> loop;
    std::vector<engine::Vec2> touches;
    int stepsSeen = 0;
    // Far from zero, so a loop that measured its first frame from 0 would run steps there and fail
    // the tests that expect none.
    double now = 100.0;
};

TEST_F(WebLoopTest, EachBrowserFrameRunsTheFixedStepsItsTimeIsWorthThenDrawsOnce) {
    ASSERT_TRUE(window);
    makeLoop();
    EXPECT_TRUE(loop->frame(now));  // the first frame starts the clock and draws
    EXPECT_EQ(loop->steps(), 0u);
    EXPECT_EQ(loop->framesDrawn(), 1u);
    frames(3);
    EXPECT_EQ(loop->steps(), 3u);
    frames(1, 0.008);  // half a step: carried over
    EXPECT_EQ(loop->steps(), 3u);
    // 0.008 + 0.009 = 0.017 s, just over a step of 0.0167 s: one step runs, which it would not
    // without the carried time.
    frames(1, 0.009);
    EXPECT_EQ(loop->steps(), 4u);
    frames(1, 2.0);  // a stalled tab: five steps, the rest dropped
    EXPECT_EQ(loop->steps(), 9u);
    // 2 s is worth 120 steps. Had the rest been kept, this frame would run more than its single
    // step.
    frames(1);
    EXPECT_EQ(loop->steps(), 10u);
    EXPECT_EQ(stepsSeen, 10);
    // 1 + 3 + 1 + 1 + 1 + 1 calls: the frame with no step due still drew, and the one with five
    // steps drew once.
    EXPECT_EQ(loop->framesDrawn(), 8u);
}

TEST_F(WebLoopTest, AHiddenOrUnfocusedPageNeitherStepsNorDrawsAndDropsTheTimeAway) {
    ASSERT_TRUE(window);
    makeLoop();
    frames(2);
    const uint64_t drawn = loop->framesDrawn();
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    // The page is already in the background, so these 30 s must neither run steps now nor be owed
    // later.
    frames(1, 30.0);
    EXPECT_TRUE(loop->inBackground());
    EXPECT_EQ(loop->steps(), 1u);
    EXPECT_EQ(loop->framesDrawn(), drawn);
    // These three are read in one frame, on top of the lost focus. The app must still hear of one
    // background and one foreground, not a pair for each cause.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_FALSE(loop->inBackground());
    EXPECT_EQ(loop->steps(), 2u);  // one step for the frame back, none for the time away
    EXPECT_EQ(loop->framesDrawn(), drawn + 1);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(WebLoopTest, ATouchOnThePageReachesTheGameAtItsDesignPoint) {
    ASSERT_TRUE(window);
    makeLoop();
    const engine::Size size = window->windowSize();
    struct Case {
        // SDL gives finger positions as fractions of the window from its top left, with y growing
        // downwards; the design's y grows upwards.
        float x, y;  // share of the window
        engine::Vec2 design;
    };
    // The frame is letterboxed in the window: its centre is the design centre, its top edge
    // the design top, whatever the window's shape.
    const float fit = std::min(size.width / 600, size.height / 800);
    // The height of the bar above the frame. In a 600x1000 window `fit` is 1 and `top` is 100; in
    // a 600x800 one it is 0.
    const float top = (size.height - 800 * fit) / 2;
    // One pixel below the top edge keeps the touch inside the frame. At a fit of 1 that pixel is
    // 1024 / 800 = 1.28 design units, within the tolerance of 2.
    const Case cases[] = {{0.5f, 0.5f, {384, 512}}, {0.5f, (top + 1) / size.height, {384, 1024}}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 3;
        e.tfinger.x = c.x;
        e.tfinger.y = c.y;
        SDL_PushEvent(&e);
        // The same finger lifts, so the next case starts with a new touch.
        e.type = SDL_FINGERUP;
        SDL_PushEvent(&e);
        // In the first case this is the loop's first frame, which runs no step: touches are
        // delivered even so.
        frames(1);
        ASSERT_FALSE(touches.empty());
        EXPECT_NEAR(touches.back().x, c.design.x, 2.0f);
        EXPECT_NEAR(touches.back().y, c.design.y, 2.0f);
    }
    EXPECT_EQ(touches.size(), 2u);
}

TEST_F(WebLoopTest, TheLoopEndsWhenItsRunIsDoneAtItsStepLimitOrWhenTheWindowCloses) {
    ASSERT_TRUE(window);
    engine::sdl::LoopHooks hooks;
    hooks.done = [this] { return stepsSeen >= 3; };
    makeLoop(hooks);
    frames(2);
    // One step has run so far and three more are due, but `done` turns true at the third in all,
    // so the last one must not run.
    loop->frame(now += 3 * kStep);  // the run is over in the middle of this frame
    EXPECT_TRUE(loop->over());
    EXPECT_EQ(loop->steps(), 3u);
    EXPECT_FALSE(loop->frame(now += kStep));
    EXPECT_EQ(loop->steps(), 3u);

    makeLoop({}, 4);
    loop->frame(now);
    frames(3);
    // The fourth step reaches the limit, and the very frame that runs it reports the end.
    EXPECT_FALSE(loop->frame(now += kStep));
    EXPECT_EQ(loop->steps(), 4u);

    makeLoop();
    loop->frame(now);
    push(SDL_QUIT);
    // A step is due by the clock, yet the quit is taken first and none runs.
    EXPECT_FALSE(loop->frame(now += kStep));
    EXPECT_EQ(loop->steps(), 0u);
}

// ---- the page's address -----------------------------------------------------------------------

TEST(WebPageOptions, TheAddressChoosesAutoplaySeedSizeAndVerboseAndBadPartsAreLoggedAndLeftOut) {
    test::Harness harness;  // captures the log
    struct Case {
        std::vector<std::string> args;
        bool autoplay;
        std::vector<int> levels;
        uint64_t seed;
        engine::Size size;
        // The exact count also shows that accepted parts log nothing.
        size_t logLines;
        bool measure = false;
        bool verbose = false;
    };
    const std::vector<int> all{1, 2, 3, 4, 5};
    // A bad value drops its whole option: `1,,2` does not fall back to level 1 but leaves autoplay
    // off with the default levels. The order of a good list is kept, as in `3,1`. `--autoplay` may
    // stand without a value, `--seed` may not.
    const Case cases[] = {
        {{}, false, all, 1, {600, 800}, 0},
        {{"--autoplay"}, true, all, 1, {600, 800}, 0},
        {{"--autoplay=1"}, true, {1}, 1, {600, 800}, 0},
        {{"--autoplay=3,1", "--seed=7", "--size=1080x1920"}, true, {3, 1}, 7, {1080, 1920}, 0},
        {{"--autoplay=6"}, false, all, 1, {600, 800}, 1},
        {{"--autoplay=1,,2"}, false, all, 1, {600, 800}, 1},
        {{"--seed=-3", "--seed=x"}, false, all, 1, {600, 800}, 2},
        {{"--size=0x800", "--size=600", "--size=99999x2"}, false, all, 1, {600, 800}, 3},
        {{"--fullscreen", "--seed"}, false, all, 1, {600, 800}, 2},
        {{"--measure"}, false, all, 1, {600, 800}, 0, true},
        {{"--measure=yes"}, false, all, 1, {600, 800}, 1, false},
        {{"--verbose"}, false, all, 1, {600, 800}, 0, false, true},
        {{"--verbose=1"}, false, all, 1, {600, 800}, 0, false, true},
        {{"--verbose=0"}, false, all, 1, {600, 800}, 0, false, false},
        {{"--verbose=loud"}, false, all, 1, {600, 800}, 1, false, false},
    };
    for (const Case& c : cases) {
        harness.clearLog();
        const app::web::PageOptions o = app::web::parsePageOptions(c.args);
        // An empty list has no front to name. Later arguments of a case are not shown in a
        // failure.
        const std::string given = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(o.autoplay, c.autoplay) << given;
        EXPECT_EQ(o.levels, c.levels) << given;
        EXPECT_EQ(o.seed, c.seed) << given;
        EXPECT_EQ(o.size.width, c.size.width) << given;
        EXPECT_EQ(o.size.height, c.size.height) << given;
        EXPECT_EQ(o.measure, c.measure) << given;
        EXPECT_EQ(o.verbose, c.verbose) << given;
        EXPECT_EQ(harness.log().size(), c.logLines) << given;
    }
}

}  // namespace

// ---- the page's sound: the title music waits for its file ------------------------------------

namespace page_audio {

using engine::RecordingAudio;
using Call = RecordingAudio::Call;

struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*before)(app::web::PageAudio&);  // what the game asks while the files are on their way
    std::vector<Call> atArrival;           // what reaches the mixer when they are in
};

// What arrives is the state the requests add up to, not their history: a pause that was resumed
// leaves just the play. An early effect is dropped rather than sounded late.
const Case kCases[] = {
    {"the menu's music",
     [](app::web::PageAudio& a) { a.playBackgroundMusic("news_intro.mp3", true); },
     {Call::PlayMusic}},
    {"the menu's music, paused since",
     [](app::web::PageAudio& a) {
         a.playBackgroundMusic("news_intro.mp3", true);
         a.pauseBackgroundMusic();
     },
     {Call::PlayMusic, Call::PauseMusic}},
    {"paused and resumed",
     [](app::web::PageAudio& a) {
         a.playBackgroundMusic("news_intro.mp3", true);
         a.pauseBackgroundMusic();
         a.resumeBackgroundMusic();
     },
     {Call::PlayMusic}},
    {"nothing asked", [](app::web::PageAudio&) {}, {}},
    {"an effect only",
     [](app::web::PageAudio& a) { a.playEffect("Click_1.mp3", false, 1, 0, 1); },
     {}},
};

TEST(PageAudio, AMusicRequestBeforeTheFilesIsPlayedWhenTheyArrive) {
    for (const Case& c : kCases) {
        auto recording = std::make_unique<RecordingAudio>();
        // Ownership moves into `audio` on the next line; this pointer stays good as long as
        // `audio` lives.
        RecordingAudio* mixer = recording.get();
        app::web::PageAudio audio(std::move(recording));
        c.before(audio);
        EXPECT_TRUE(mixer->calls().empty()) << c.what << ": nothing reaches the mixer before";
        audio.filesArrived();
        std::vector<Call> calls;
        for (const auto& r : mixer->calls()) calls.push_back(r.call);
        EXPECT_EQ(calls, c.atArrival) << c.what;
        // The cases that expect silence have no first call to look at.
        if (!c.atArrival.empty()) {
            EXPECT_EQ(mixer->calls().front().file, "news_intro.mp3") << c.what;
            EXPECT_TRUE(mixer->calls().front().loop) << c.what;
        }
    }
}

TEST(PageAudio, OnceTheFilesAreInEveryCallGoesStraightToTheMixer) {
    auto recording = std::make_unique<RecordingAudio>();
    RecordingAudio* mixer = recording.get();
    app::web::PageAudio audio(std::move(recording));
    audio.filesArrived();
    audio.playBackgroundMusic("news_intro.mp3", true);
    const engine::EffectId id = audio.playEffect("Bell.mp3", false, 1, 0, 1);
    audio.stopEffect(id);
    audio.filesArrived();  // a second word changes nothing
    // Music, effect and stop. A replay at the second arrival would add a fourth call; the assert
    // also guards the indexing below.
    ASSERT_EQ(mixer->calls().size(), 3u);
    EXPECT_EQ(mixer->calls()[1].file, "Bell.mp3");
    EXPECT_NE(id, 0u);
}

}  // namespace page_audio
