// The view (visible size under the fixed-height policy, view <-> GL points) and the director
// (first scene, fades, the frame loop's stop and start, the base layer's init seam).
#include <gtest/gtest.h>

#include <functional>

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/view.hpp"
#include "support/engine_fixture.hpp"

using engine::Size;
using engine::Vec2;
using test::TimerLayer;

namespace {

// A layer that says when it is destroyed and counts its touches and keys.
struct TrackedLayer : TimerLayer {
    // Both listeners capture this and are registered for this node, so the layer has to stay at
    // one address; the tests create it on the heap through makeScreen.
    explicit TrackedLayer(bool* destroyed) : destroyed_(destroyed) {
        auto touch = std::make_shared<engine::TouchListener>();
        touch->onBegan = [this](const engine::Touch&) {
            // Counted before the hook runs, so the touch is recorded even when the hook replaces
            // the scene.
            ++touches;
            if (onTouch) onTouch();
            return true;
        };
        engine::events().addTouchListener(touch, this);
        auto key = std::make_shared<engine::KeyListener>();
        key->onReleased = [this](int) { ++keys; };
        engine::events().addKeyListener(key, this);
    }
    ~TrackedLayer() override { *destroyed_ = true; }
    int touches = 0, keys = 0;
    std::function<void()> onTouch;
    // Written by the destructor, so the flag must outlive the layer. The tests declare their flags
    // before the harness, which is therefore destroyed first, together with the scenes it still
    // runs.
    bool* destroyed_;
};

// Holds a scene before it is handed over. The scene owns the layer; the plain pointer stays usable
// after the scene is moved out, until the layer is destroyed.
struct Screen {
    std::unique_ptr<engine::Scene> scene;
    TrackedLayer* layer;
};

Screen makeScreen(bool* destroyed) {
    auto scene = engine::Scene::create();
    auto* layer = scene->addChild(std::make_unique<TrackedLayer>(destroyed));
    return {std::move(scene), layer};
}

}  // namespace

struct VisibleCase {
    Size frame;
    float visibleWidth;
};

// The scale is the frame height over 1024, and the visible width is the frame width divided by it,
// rounded up. For 1080 x 2340 the scale is about 2.285, and 1080 / 2.285 is about 472.6, giving
// 473.
TEST(View, VisibleWidthIsRoundedUpUnderTheFixedHeightPolicy) {
    const VisibleCase cases[] = {
        {{768, 1024}, 768},  {{1080, 1920}, 576}, {{1080, 2340}, 473}, {{1536, 2048}, 768},
        {{1080, 2400}, 461}, {{600, 800}, 768},   {{720, 1280}, 576},  {{1200, 1600}, 768},
    };
    for (const auto& c : cases) {
        engine::GLView view("test", c.frame);
        view.setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
        EXPECT_EQ(view.visibleSize(), Size(c.visibleWidth, 1024))
            << c.frame.width << "x" << c.frame.height;
        EXPECT_FLOAT_EQ(view.scale(), c.frame.height / 1024.0f);
        // Rounding up can make the viewport slightly wider than the frame, so its left edge lies
        // at zero or just outside. For 1080 x 2340, 473 units cover about 1080.9 pixels, an excess
        // below one design unit.
        EXPECT_LE(view.viewportX(), 0.0f);
        EXPECT_GT(view.viewportX(), -view.scale()) << "less than one design unit cut off";
    }
}

// View pixels count down from the top and GL units count up from the bottom, so the conversion
// flips y, divides by the scale and takes off the viewport's left edge.
TEST(View, ViewPixelsConvertToGLDesignUnitsAndBack) {
    engine::GLView view("test", {1080, 2340});
    view.setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
    const float s = 2340.0f / 1024.0f;
    const Vec2 origin = view.viewToGL({view.viewportX(), 2340});  // bottom left pixel edge
    EXPECT_NEAR(origin.x, 0, 1e-3f);
    EXPECT_NEAR(origin.y, 0, 1e-3f);
    // 100 design units right of the viewport's edge, on the top pixel row: y = 0 in the view is
    // 1024 in GL.
    const Vec2 top = view.viewToGL({view.viewportX() + 100 * s, 0});
    EXPECT_NEAR(top.x, 100, 1e-3f);
    EXPECT_NEAR(top.y, 1024, 1e-3f);
    const Vec2 back = view.glToView(view.viewToGL({321, 654}));
    EXPECT_NEAR(back.x, 321, 1e-3f);
    EXPECT_NEAR(back.y, 654, 1e-3f);
}

TEST(View, ContextAttributesAreKeptForTheBackend) {
    const engine::ContextAttributes before = engine::GLView::contextAttributes();
    engine::GLView::setContextAttributes({8, 8, 8, 8, 24, 8});
    EXPECT_EQ(engine::GLView::contextAttributes(), (engine::ContextAttributes{8, 8, 8, 8, 24, 8}));
    // The attributes are static and would carry over into later tests. The check above is an
    // EXPECT, so this line is reached even when it fails.
    engine::GLView::setContextAttributes(before);
}

TEST(Director, TheVisibleSizeComesFromTheView) {
    test::Harness h({1080, 1920});
    EXPECT_EQ(engine::director().visibleSize(), Size(576, 1024));
    EXPECT_EQ(engine::director().winSize(), Size(576, 1024));
    EXPECT_EQ(engine::director().visibleOrigin(), Vec2(0, 0));
}

// With no scene to fade from, the first one starts without a fade, so the input block that goes
// with a fade never applies to it.
TEST(Director, TheFirstSceneRunsAtOnceAndTakesInput) {
    bool gone = false;
    test::Harness h;
    auto first = makeScreen(&gone);
    h.run(std::move(first.scene));
    EXPECT_FALSE(engine::director().isFading());
    h.tap({10, 10});
    EXPECT_EQ(first.layer->touches, 1);
}

// During a fade two scenes are alive: the new one is already the running scene, while the old one
// is kept and stepped until the fade ends. That lets a handler in the old scene ask for the
// replacement and still return into a live object.
TEST(Director, TheOldSceneLivesUntilItsFadeEnds) {
    bool oldGone = false, newGone = false;
    test::Harness h;
    auto old = makeScreen(&oldGone);
    auto* spinner = old.layer->addChild(engine::Sprite::create("engine_test_missing_spinner.png"));
    spinner->runAction(engine::moveTo(1.0f, {60, 0}));
    h.run(std::move(old.scene));
    auto next = makeScreen(&newGone);
    engine::director().replaceScene(std::move(next.scene), 0.5f);
    old.layer->calls.push_back("still here");  // the handler that asked goes on running
    EXPECT_TRUE(engine::director().isFading());
    EXPECT_EQ(engine::director().runningScene()->children().front().get(), next.layer);
    h.frames(29);
    EXPECT_FALSE(oldGone);
    // The move covers 60 units in 60 frames, one unit a frame, so 29 frames into the fade it
    // stands at 29.
    EXPECT_FLOAT_EQ(spinner->position().x, 29) << "the old scene keeps animating during its fade";
    EXPECT_NEAR(engine::director().fadeProgress(), 29.0f / 30.0f, 1e-6f);
    // Frame 30 completes the 0.5 s fade, and the old scene is destroyed within that frame.
    h.frames(1);
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(engine::director().isFading());
    EXPECT_FALSE(newGone);
}

// replaceScene cancels the old scene's timers although its actions go on, so a delayed callback of
// the old screen cannot run while the new one is taking over.
TEST(Director, TheOldScenesTimersAreDroppedAtTheFadesStartAndNeverFireOnADestroyedLayer) {
    bool oldGone = false, newGone = false;
    test::Harness h;
    auto old = makeScreen(&oldGone);
    old.layer->scheduleOnce(&TimerLayer::First, 0.1f);   // would fire during the fade
    old.layer->scheduleOnce(&TimerLayer::Second, 1.0f);  // would fire after it
    h.run(std::move(old.scene));
    auto next = makeScreen(&newGone);
    next.layer->scheduleOnce(&TimerLayer::Third, 0.1f);  // the incoming scene's run during the fade
    engine::director().replaceScene(std::move(next.scene), 0.5f);
    EXPECT_FALSE(old.layer->isScheduled(&TimerLayer::First));
    old.layer->scheduleOnce(&TimerLayer::First, 0.1f);  // a leaving scene takes no new timers
    EXPECT_FALSE(old.layer->isScheduled(&TimerLayer::First));
    // Six frames are 0.1 s: enough for Third, and for either request of First had it been kept.
    h.frames(6);
    EXPECT_TRUE(old.layer->calls.empty());
    EXPECT_EQ(next.layer->calls, std::vector<std::string>{"Third"});
    // Runs past the end of the fade at frame 30 and past frame 60, where Second would have been
    // due.
    h.frames(120);  // under ASan a timer firing on the freed layer would show here
    EXPECT_TRUE(oldGone);
}

TEST(Director, NoInputReachesEitherSceneDuringAFade) {
    bool oldGone = false, newGone = false;
    test::Harness h;
    auto old = makeScreen(&oldGone);
    h.run(std::move(old.scene));
    auto next = makeScreen(&newGone);
    auto* incoming = next.layer;
    engine::director().replaceScene(std::move(next.scene), 1.0f);
    // A fade of 1.0 s lasts 60 frames. Input is sent before each of the first 59, so it covers the
    // moment right after the request and stops one frame short of the end.
    for (int i = 0; i < 59; ++i) {
        h.tap({10, 10});
        h.backKey();
        h.frames(1);
    }
    EXPECT_EQ(old.layer->touches + old.layer->keys, 0);
    EXPECT_EQ(incoming->touches + incoming->keys, 0);
    // The sixtieth frame ends the fade, and input reaches the new scene from here on.
    h.frames(1);
    h.tap({10, 10});
    h.backKey();
    EXPECT_EQ(incoming->touches, 1);
    EXPECT_EQ(incoming->keys, 1);
}

// The new layer registers its listener while the old layer's touch is still being delivered. The
// walk over the listeners must not pick it up, or one tap would act on both screens.
TEST(Director, TheNewScenesListenerDoesNotGetTheTapThatCreatedIt) {
    bool oldGone = false, newGone = false;
    test::Harness h;
    auto old = makeScreen(&oldGone);
    TrackedLayer* incoming = nullptr;
    old.layer->onTouch = [&] {
        auto next = makeScreen(&newGone);
        incoming = next.layer;
        engine::director().replaceScene(std::move(next.scene), 0.5f);
    };
    h.run(std::move(old.scene));
    h.touchBegan({10, 10});
    h.touchMoved({11, 11});
    h.touchEnded({11, 11});
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->touches, 0);
    // Input is blocked for the whole fade, so it has to finish before the next tap can show that
    // the listener works.
    h.finishFade();
    h.tap({10, 10});
    EXPECT_EQ(incoming->touches, 1);
}

TEST(Director, IfTwoReplacementsAreAskedForBeforeTheFadeMovesTheLastWins) {
    bool oldGone = false, firstGone = false, secondGone = false;
    test::Harness h;
    auto old = makeScreen(&oldGone);
    h.run(std::move(old.scene));
    auto first = makeScreen(&firstGone);
    // A zero delay would fire in the very next frame, the earliest chance for a losing scene's
    // timer to slip through.
    first.layer->scheduleOnce(&TimerLayer::First, 0.0f);
    auto* firstLayer = first.layer;
    auto second = makeScreen(&secondGone);
    auto* secondLayer = second.layer;
    engine::director().replaceScene(std::move(first.scene), 0.5f);
    engine::director().replaceScene(std::move(second.scene), 0.5f);
    EXPECT_FALSE(firstLayer->isScheduled(&TimerLayer::First)) << "the loser's timers stop at once";
    // The losing scene is only set aside by the second call and destroyed in the next frame, so
    // code of its own that is still running would not lose its object.
    EXPECT_FALSE(firstGone) << "never destroyed inside the call";
    h.frames(1);
    EXPECT_TRUE(firstGone);
    // The old scene outlives the loser: it is still needed for the fade to the second scene.
    EXPECT_FALSE(oldGone);
    EXPECT_EQ(engine::director().runningScene()->children().front().get(), secondLayer);
    h.finishFade();
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(secondGone);
}

// A null scene is refused before anything changes: no fade begins, and the running scene stays the
// same object.
TEST(Director, NoSceneForAReplacementLogsOneLineAndKeepsTheRunningOne) {
    bool gone = false;
    test::Harness h;
    auto only = makeScreen(&gone);
    engine::Scene* scene = only.scene.get();
    h.run(std::move(only.scene));
    h.clearLog();
    engine::director().replaceScene(nullptr, 0.5f);
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_EQ(engine::director().runningScene(), scene);
    EXPECT_FALSE(engine::director().isFading());
}

TEST(Director, WhileTheLoopIsStoppedNothingAdvances) {
    bool gone = false;
    test::Harness h;
    auto s = makeScreen(&gone);
    auto* layer = s.layer;
    h.run(std::move(s.scene));
    layer->runAction(engine::moveTo(1.0f, {60, 0}));
    layer->scheduleOnce(&TimerLayer::First, 0.5f);
    // Six frames bring the move to x = 6 and leave the timer 24 frames short of its 0.5 s.
    h.frames(6);
    engine::director().stopAnimation();
    const auto frames = engine::director().frameCount();
    // Ten seconds' worth of frames, far more than either the move or the timer needs, so any leak
    // of time would show.
    h.frames(600);
    EXPECT_EQ(engine::director().frameCount(), frames);
    EXPECT_FLOAT_EQ(layer->position().x, 6);
    EXPECT_TRUE(layer->calls.empty());
}

// Starting a stopped loop makes the next step count as zero seconds, whatever length is passed in.
// Otherwise the time spent stopped would reach actions and timers in one jump.
TEST(Director, TheFirstFrameAfterARestartOfTheLoopGetsNoTimeFromTheBackground) {
    bool gone = false;
    test::Harness h;
    auto s = makeScreen(&gone);
    auto* layer = s.layer;
    h.run(std::move(s.scene));
    layer->runAction(engine::moveTo(1.0f, {60, 0}));
    layer->scheduleOnce(&TimerLayer::First, 0.5f);
    h.frames(6);
    engine::director().stopAnimation();
    engine::director().startAnimation();
    h.step(300.0);  // the whole phone call, as a desktop loop would measure it
    EXPECT_FLOAT_EQ(layer->position().x, 6) << "the move jumped to its end";
    EXPECT_TRUE(layer->calls.empty()) << "the pending timer fired at once";
    // 6 + 24 = 30 counted frames reach the 0.5 s timer and x = 30; the long step added nothing.
    h.frames(24);
    EXPECT_EQ(layer->calls, std::vector<std::string>{"First"});
    EXPECT_FLOAT_EQ(layer->position().x, 30);
    engine::director().startAnimation();  // starting a running loop changes nothing
    // This step counts in full because the loop was already running: half a second adds 30 units
    // and ends the move at 60.
    h.step(0.5);
    EXPECT_FLOAT_EQ(layer->position().x, 60);
}

// The counter is shared by all layers and goes down with each init, whichever layer calls it. With
// 2 set, a and b use it up and c succeeds.
TEST(Director, TheBaseLayerInitFailureSeamFailsExactlyTheNextInits) {
    test::Harness h;
    engine::Layer a, b, c;
    engine::Layer::failNextInits(2);
    EXPECT_FALSE(a.init());
    EXPECT_FALSE(b.init());
    EXPECT_TRUE(c.init());
    engine::Layer::failNextInits(1);
    engine::director().reset();  // a fresh start forgets an unused failure
    EXPECT_TRUE(a.init());
}

// 60 frames of 10000 ticks plus one step of 60000 are 660000 ticks, which is 1.1 s with no
// rounding built up along the way.
TEST(Director, TimeIsTheSumOfTheStepsInExactTicks) {
    test::Harness h;
    h.frames(60);
    EXPECT_DOUBLE_EQ(engine::director().time(), 1.0);
    h.step(0.1);
    EXPECT_DOUBLE_EQ(engine::director().time(), 1.1);
}
