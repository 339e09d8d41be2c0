// Start-up and the trip to the background and back: the native entry, the one application
// object, the view and design resolution it launches with, the first scene, and the sound.
#include <gtest/gtest.h>

#include <vector>

#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/view.hpp"
#include "game/app.hpp"
#include "game/main_menu.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"

namespace {

using Call = engine::RecordingAudio::Call;

// The sound flag as the process found it when the game's library was loaded, before any test
// (or harness) could touch it.
const int musicAtLoad = game::MUSIC;

engine::Application& theApp() {
    JNI_OnLoad(nullptr, nullptr);
    engine::Application* app = engine::Application::instance();
    EXPECT_NE(app, nullptr);
    return *app;
}

std::vector<Call> callKinds(const engine::RecordingAudio& audio) {
    std::vector<Call> kinds;
    for (const auto& r : audio.calls()) kinds.push_back(r.call);
    return kinds;
}

TEST(AppLifecycle, NativeEntryLogsItsNameAndMakesOneApplication) {
    test::Harness h;
    EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), JNI_VERSION_1_6);
    const auto& lines = engine::capturedPlatformLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Debug);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].text, "JNI_OnLoad");
    engine::Application* first = engine::Application::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<game::GameApp*>(first), nullptr);
    JNI_OnLoad(nullptr, nullptr);
    EXPECT_EQ(engine::Application::instance(), first);  // a second load makes no second one
    // Nothing is on screen until the engine launches the application.
    EXPECT_EQ(h.scene(), nullptr);
}

TEST(AppLifecycle, AFreshProcessStartsWithSoundOn) {
    EXPECT_EQ(musicAtLoad, 1);
}

TEST(AppLifecycle, SurfaceAttributesAreRgba8WithDepth24AndStencil8) {
    test::Harness h;
    engine::GLView::setContextAttributes({5, 6, 5, 0, 16, 0});
    theApp().initContextAttributes();
    EXPECT_EQ(engine::GLView::contextAttributes(), (engine::ContextAttributes{8, 8, 8, 8, 24, 8}));
}

TEST(AppLifecycle, LaunchMakesTheViewOnlyWhenThePlatformHasNone) {
    {
        test::Harness h({1080, 1920}, /*makeView=*/false);
        ASSERT_EQ(engine::director().view(), nullptr);
        EXPECT_TRUE(theApp().onLaunchFinished());
        ASSERT_NE(engine::director().view(), nullptr);
        EXPECT_EQ(engine::director().view()->name(), "Tutorial");
        EXPECT_EQ(engine::director().view()->frameSize(), (engine::Size{1080, 1920}));
        EXPECT_NE(h.screen<game::HelloWorld>(), nullptr);
    }
    {
        test::Harness h({1080, 1920});
        engine::GLView* platformView = engine::director().view();
        EXPECT_TRUE(theApp().onLaunchFinished());
        EXPECT_EQ(engine::director().view(), platformView);
        EXPECT_EQ(engine::director().view()->name(), "test");
    }
}

TEST(AppLifecycle, LaunchSetsTheDesignResolutionAndRunsTheMainMenuWithoutAFade) {
    struct Case {
        engine::Size frame;
        float visibleWidth;
    };
    // Narrower than 3:4, exactly 3:4, and wider.
    for (const Case& c : {Case{{1080, 1920}, 576}, Case{{1080, 2400}, 461}, Case{{1536, 2048}, 768},
                          Case{{768, 1024}, 768}, Case{{1600, 1200}, 1366}}) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        test::Harness h(c.frame, /*makeView=*/false);
        theApp().onLaunchFinished();
        engine::GLView* view = engine::director().view();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->designResolutionSize(), (engine::Size{768, 1024}));
        EXPECT_FLOAT_EQ(view->visibleSize().width, c.visibleWidth);
        EXPECT_FLOAT_EQ(view->visibleSize().height, 1024);
        EXPECT_FALSE(engine::director().isFading());
        auto* menu = h.screen<game::HelloWorld>();
        ASSERT_NE(menu, nullptr);
        EXPECT_FLOAT_EQ(menu->scaleX, c.visibleWidth / 768.0f);
        EXPECT_FLOAT_EQ(menu->scaleY, 1.0f);
        if (c.visibleWidth < 768) {
            EXPECT_LT(menu->scaleX, 1.0f);
        }
        if (c.visibleWidth > 768) {
            EXPECT_GT(menu->scaleX, 1.0f);
        }
        // The title music starts with the first scene: a fresh process has sound on.
        EXPECT_EQ(game::MUSIC, 1);
        EXPECT_EQ(h.audio().musicFile(), "news_intro.mp3");
        EXPECT_TRUE(h.audio().musicPlaying());
    }
}

TEST(AppLifecycle, BackgroundAndForegroundWithSoundOn) {
    test::Harness h;
    engine::Application& app = theApp();
    app.onLaunchFinished();
    auto* menu = h.screen<game::HelloWorld>();
    ASSERT_NE(menu, nullptr);
    h.tap(menu->moreGamesButton->position());  // a bounce running
    h.frames(3);
    const float scaleBefore = menu->moreGamesButton->scaleX();
    // A looping effect sounding, as a level's scrub sound would be.
    const auto loopId = engine::audio().playEffect("Mask.mp3", true);
    h.audio().clearCalls();

    app.onEnteredBackground();
    EXPECT_FALSE(engine::director().isAnimating());
    EXPECT_EQ(callKinds(h.audio()), (std::vector<Call>{Call::PauseMusic, Call::PauseAll}));
    EXPECT_FALSE(h.audio().musicPlaying());
    ASSERT_NE(h.audio().effect(loopId), nullptr);
    EXPECT_TRUE(h.audio().effect(loopId)->paused);
    const uint64_t frames = engine::director().frameCount();
    h.advance(5.0);  // nothing moves while the frame loop is stopped
    EXPECT_EQ(engine::director().frameCount(), frames);
    EXPECT_FLOAT_EQ(menu->moreGamesButton->scaleX(), scaleBefore);

    h.audio().clearCalls();
    app.onWillEnterForeground();
    EXPECT_TRUE(engine::director().isAnimating());
    EXPECT_EQ(callKinds(h.audio()), (std::vector<Call>{Call::ResumeMusic, Call::ResumeAll}));
    EXPECT_TRUE(h.audio().musicPlaying());
    EXPECT_FALSE(h.audio().effect(loopId)->paused);
    h.step();  // the first frame back gets none of the time spent away
    EXPECT_FLOAT_EQ(menu->moreGamesButton->scaleX(), scaleBefore);
    h.frames(3);
    EXPECT_NE(menu->moreGamesButton->scaleX(), scaleBefore);
}

TEST(AppLifecycle, BackgroundAndForegroundWithSoundOffTouchNoAudio) {
    test::Harness h;
    engine::Application& app = theApp();
    app.onLaunchFinished();
    // Sound turned off the way a level's music button does it: the flag, then the music paused.
    game::MUSIC = 0;
    engine::audio().pauseBackgroundMusic();
    h.audio().clearCalls();

    app.onEnteredBackground();
    EXPECT_FALSE(engine::director().isAnimating());
    app.onWillEnterForeground();
    EXPECT_TRUE(engine::director().isAnimating());
    EXPECT_TRUE(h.audio().calls().empty());
    EXPECT_FALSE(h.audio().musicPlaying());  // music that sound-off paused stays paused
}

}  // namespace
