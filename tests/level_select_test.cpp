// The level select as a child meets it: the advert at every build, paging through the five level
// pictures with the arrows, home, the back key and the way into each level.
#include "game/level_select.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "game/host_bridge.hpp"
#include "game/levels/level_frame.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"
#include "support/harness.hpp"
#include "support/screen_fixture.hpp"

namespace {

using game::HostCall;
using game::LevelScreen;

// Puts one number into a log text, so "Next : %d" with 4 gives "Next : 4". The format must hold a
// single int conversion, and text beyond 63 characters is cut off.
std::string line(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Shared setup for the level select. A test calls start() for a running screen, or fresh() when it
// wants to build the scenes itself. After h.reset() the screen pointers are stale until the next
// start.
class LevelSelectTest : public test::ScreenTest<LevelScreen> {
  protected:
    LevelSelectTest() : ScreenTest(game::makeLevelSelectScene, test::registerLevelSelectSizes) {}

    // Where the picture of level n stands, in design units.
    engine::Vec2 designOf(int n) const {
        // Undoes the screen scaling so that one table of numbers serves different frames. At
        // scaleX 0.75 a picture at x 285 stands at design x 380.
        const engine::Vec2 p = select->levelPicture(n)->position();
        return {p.x / select->scaleX, p.y / select->scaleY};
    }
    void tapNext() { h->tap(select->nextButton->position()); }
    void tapBack() { h->tap(select->backButton->position()); }

    // A second name for the base fixture's pointer, not a copy. It follows what start() stores,
    // and assigning to it changes the base's pointer too.
    LevelScreen*& select = screen;  // the level select under test, once started
};

TEST_F(LevelSelectTest, LayoutOnOpening) {
    // One frame where both scales are 1 and one where scaleX is 0.75. On the second, a position
    // that misses its scaling shows up.
    for (engine::Size frame : {engine::Size{768, 1024}, engine::Size{1080, 1920}}) {
        SCOPED_TRACE(frame.width);
        start(frame);
        const float sx = select->scaleX;
        EXPECT_FLOAT_EQ(sx, engine::director().visibleSize().width / 768.0f);
        EXPECT_FLOAT_EQ(select->scaleY, 1.0f);
        EXPECT_EQ(select->page, 1);
        struct Row {
            engine::Sprite* sprite;
            std::string picture;
            engine::Vec2 design;
            int z;
            int opacity;
        };
        const engine::Size visible = engine::director().visibleSize();
        // Places are in design units. The background's x is divided by sx because the check
        // multiplies it again. The left arrow starts at opacity 100, since there is no page before
        // the first.
        std::vector<Row> rows = {
            {select->background, "LevelScreen_bg.png", {visible.width / 2 / sx, 512}, 0, 255},
            {select->title, "LevelScreen_title.png", {384, 870}, 3, 255},
            {select->homeButton, "Button_home.png", {66, 865}, 5, 255},
            {select->nextButton, "levelscreen_next_btn.png", {704, 467}, 5, 255},
            {select->backButton, "levelscreen_back_btn.png", {62, 467}, 5, 100},
        };
        // The first picture is on show, and the other four wait to the left at -380.
        for (int n = 1; n <= 5; ++n)
            rows.push_back({select->levelPicture(n), "levelscreen_L" + std::to_string(n) + ".png",
                            n == 1 ? engine::Vec2{380, 470} : engine::Vec2{-380, 470}, 6, 255});
        for (const Row& r : rows) {
            SCOPED_TRACE(r.picture);
            ASSERT_NE(r.sprite, nullptr);
            EXPECT_EQ(r.sprite->pictureName(), r.picture);
            EXPECT_FLOAT_EQ(r.sprite->position().x, r.design.x * sx);
            EXPECT_FLOAT_EQ(r.sprite->position().y, r.design.y);
            EXPECT_FLOAT_EQ(r.sprite->scaleX(), sx);
            EXPECT_FLOAT_EQ(r.sprite->scaleY(), 1.0f);
            EXPECT_EQ(r.sprite->localZOrder(), r.z);
            EXPECT_EQ(r.sprite->opacity(), r.opacity);
        }
        // Five fixed sprites and five level pictures, so nothing else may hang on the screen.
        EXPECT_EQ(select->children().size(), 10u);
        EXPECT_EQ(select->levelPicture1, select->levelPicture(1));
        EXPECT_EQ(select->levelPicture5, select->levelPicture(5));
        // Level numbers run from 1 to 5. Anything just outside gives null instead of a
        // neighbouring picture.
        EXPECT_EQ(select->levelPicture(0), nullptr);
        EXPECT_EQ(select->levelPicture(6), nullptr);
        // The screen plays, pauses and resumes no music.
        EXPECT_TRUE(h->audio().calls().empty());
        EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 1);
        // Drops the harness, so the next round starts anew and again expects exactly one advert.
        h.reset();
    }
}

// One arrow tap of the walk and everything the child would see and hear after it.
struct PagingStep {
    char arrow;             // '>' right, '<' left
    // The page that the tap asked for, logged before the limits are applied. It differs from page
    // at the two ends: 6 while the page stays 5, and 0 while it stays 1.
    int logged;             // the value in "Next : %d"
    int page;               // the page after the tap
    bool click;             // whether "Button Tap.wav" sounded
    std::array<int, 5> at;  // x of pictures 1..5 in design units
    int backOpacity, nextOpacity;
};

TEST_F(LevelSelectTest, FullPagingWalk) {
    start();
    // The x places of a picture: S is on show, F is parked to the left and B is parked to the
    // right.
    const int S = 380, F = -380, B = 1500;
    // Paging right sends the shown picture to F and paging left sends it to B, so the places
    // depend on the way taken. After going up to page 5 and one back, picture 5 is at B while 1 to
    // 3 are still at F.
    const std::vector<PagingStep> walk = {
        {'>', 2, 2, true, {F, S, F, F, F}, 255, 255},
        {'>', 3, 3, true, {F, F, S, F, F}, 255, 255},
        {'>', 4, 4, true, {F, F, F, S, F}, 255, 255},
        {'>', 5, 5, true, {F, F, F, F, S}, 255, 100},
        {'>', 6, 5, false, {F, F, F, F, S}, 255, 100},  // the right arrow on the last page
        {'<', 4, 4, true, {F, F, F, S, B}, 255, 255},
        {'<', 3, 3, true, {F, F, S, B, B}, 255, 255},
        {'<', 2, 2, true, {F, S, B, B, B}, 255, 255},
        {'<', 1, 1, true, {S, B, B, B, B}, 100, 255},
        {'<', 0, 1, false, {S, B, B, B, B}, 100, 255},  // the left arrow on the first page
        // Paging forward again brings each picture back to the show position.
        {'>', 2, 2, true, {F, S, B, B, B}, 255, 255},
        {'>', 3, 3, true, {F, F, S, B, B}, 255, 255},
    };
    // The rows build on each other, as each tap starts from the page and places left by the one
    // before. Rows cannot be reordered or removed on their own.
    for (size_t i = 0; i < walk.size(); ++i) {
        const PagingStep& s = walk[i];
        SCOPED_TRACE("tap " + std::to_string(i + 1) + " " + s.arrow);
        // Marks where this tap's calls begin, so clicks from earlier rows are not counted again.
        const size_t callsBefore = h->audio().calls().size();
        h->clearLog();
        engine::Sprite* arrow = s.arrow == '>' ? select->nextButton : select->backButton;
        h->tap(arrow->position());
        EXPECT_TRUE(h->logged(line("Next : %d", s.logged)));
        EXPECT_EQ(select->page, s.page);
        EXPECT_EQ(
            h->audio().effectsPlayed(callsBefore),
            s.click ? std::vector<std::string>{"Button Tap.wav"} : std::vector<std::string>{});
        for (int n = 1; n <= 5; ++n) {
            EXPECT_FLOAT_EQ(designOf(n).x, float(s.at[size_t(n - 1)])) << "picture " << n;
            EXPECT_FLOAT_EQ(designOf(n).y, 470.0f) << "picture " << n;
        }
        EXPECT_EQ(select->backButton->opacity(), s.backOpacity);
        EXPECT_EQ(select->nextButton->opacity(), s.nextOpacity);
        // Every arrow tap wobbles the arrow, even when nothing moves.
        EXPECT_EQ(arrow->runningActionCount(), 1u);
        h->frames(3);
        EXPECT_NEAR(arrow->scaleX(), 0.85f * select->scaleX, 1e-4);  // halfway to 0.7 sx
        // Lets the wobble run out before the next row, so each tap finds its arrow at rest and the
        // count of one action holds.
        h->frames(34);
        EXPECT_EQ(arrow->runningActionCount(), 0u);
        EXPECT_NEAR(arrow->scaleX(), select->scaleX, 1e-4);
        EXPECT_NEAR(arrow->scaleY(), select->scaleY, 1e-4);
    }
    EXPECT_EQ(h->screen<LevelScreen>(), select);  // paging never leaves the screen
}

TEST_F(LevelSelectTest, ParkedPicturesLieOffScreen) {
    // The frame is taller for its width than the others here. Parked places and picture widths
    // both shrink with scaleX, so the pictures have to clear the edges on this one too.
    start({1080, 2400});
    const float width = engine::director().visibleSize().width;
    // Four taps reach page 5 and four more return to page 1, which moves pictures 2 to 5 from the
    // left side to the right.
    for (int i = 0; i < 4; ++i) tapNext();
    for (int i = 0; i < 4; ++i) tapBack();
    for (int n = 2; n <= 5; ++n) {
        // Uses the box rather than the position, because a wide picture could still reach into
        // view with its centre outside.
        const engine::Rect box = select->levelPicture(n)->boundingBox();
        EXPECT_GT(box.minX(), width) << "picture " << n;
    }
    // Two steps forward send pictures 1 and 2 to the left, so that edge is checked as well.
    for (int i = 0; i < 2; ++i) tapNext();
    for (int n : {1, 2}) {
        const engine::Rect box = select->levelPicture(n)->boundingBox();
        EXPECT_LT(box.maxX(), 0.0f) << "picture " << n;
    }
}

TEST_F(LevelSelectTest, HomeClicksBouncesAndFadesToTheMainMenu) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        start();
        // Set after the screen is built. The flag is read at the tap, so the change takes effect
        // without a rebuild.
        game::MUSIC = music;
        h->audio().clearCalls();
        // The old screen lives on while the fade runs, so its button can still be watched there.
        // It must not be read once the fade has ended.
        engine::Sprite* home = select->homeButton;
        h->tap(home->position());
        ASSERT_GE(h->audio().calls().size(), 1u);
        EXPECT_EQ(h->audio().calls().front().file, music ? "Button Tap.wav" : "");
        EXPECT_NE(h->screen<game::HelloWorld>(), nullptr);
        h->frames(12);
        EXPECT_NEAR(home->scaleX(), 1.1f * select->scaleX, 1e-4);
        EXPECT_NEAR(home->scaleY(), 1.1f * select->scaleY, 1e-4);
        // 12 + 17 = 29 frames at 60 a second, one short of half a second, so the fade must still
        // be running. The next frame ends it.
        h->frames(17);  // 0.483 s
        EXPECT_TRUE(engine::director().isFading());
        h->frames(1);
        EXPECT_FALSE(engine::director().isFading());
        EXPECT_NE(h->screen<game::HelloWorld>(), nullptr);
        h.reset();
    }
}

TEST_F(LevelSelectTest, BackKeyGoesHomeWithoutAClick) {
    start();
    h->audio().clearCalls();
    h->clearLog();
    // An ordinary key first, to show that it costs one log line and leaves the screen alone.
    h->keyReleased(7);
    EXPECT_EQ(h->log(), std::vector<std::string>{"level select: key 7 ignored"});
    EXPECT_EQ(h->screen<LevelScreen>(), select);
    EXPECT_FALSE(engine::director().isFading());
    h->backKey();
    // The main menu is the current screen as soon as the key is handled, and the fade merely
    // covers the change.
    ASSERT_NE(h->screen<game::HelloWorld>(), nullptr);
    EXPECT_TRUE(h->audio().effectsPlayed().empty());
    h->frames(29);
    EXPECT_TRUE(engine::director().isFading());
    h->frames(1);
    EXPECT_FALSE(engine::director().isFading());
}

TEST_F(LevelSelectTest, EachShownPictureLeadsIntoItsLevel) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        start();
        // Page n needs n - 1 taps, so two for level 3 and none for level 1.
        for (int i = 1; i < n; ++i) tapNext();
        ASSERT_EQ(select->page, n);
        h->audio().clearCalls();
        engine::Sprite* picture = select->levelPicture(n);
        h->tap(picture->position());
        ASSERT_FALSE(h->audio().effectsPlayed().empty());
        EXPECT_EQ(h->audio().effectsPlayed().front(), "Button Tap.wav");
        auto* level = h->screen<game::LevelFrame>();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->traits().number, n);
        h->frames(12);
        // The picture shrinks to 0.9 as it is chosen, while the level is already the current
        // screen.
        EXPECT_NEAR(picture->scaleX(), 0.9f * select->scaleX, 1e-4);
        h->frames(17);
        EXPECT_TRUE(engine::director().isFading());
        h->frames(1);
        EXPECT_FALSE(engine::director().isFading());
        EXPECT_EQ(h->screen<game::LevelFrame>(), level);
        h.reset();
    }
}

TEST_F(LevelSelectTest, SoundOffGivesNoClicksButEverythingElseHappens) {
    start();
    game::MUSIC = 0;
    h->audio().clearCalls();
    // Goes from page 1 to 2, to 3 and back to 2, so paging works in both directions without sound.
    tapNext();
    tapNext();
    tapBack();
    EXPECT_EQ(select->page, 2);
    EXPECT_TRUE(h->audio().calls().empty());
    h->tap(select->levelPicture(2)->position());
    // Looks at effects alone here, because the level's build makes audio calls of its own to pause
    // the music and set the volume.
    EXPECT_TRUE(h->audio().effectsPlayed().empty());
    ASSERT_NE(h->screen<game::LevelFrame>(), nullptr);
    EXPECT_EQ(h->screen<game::LevelFrame>()->traits().number, 2);
}

TEST_F(LevelSelectTest, AdvertAtEveryBuildIncludingTheWayBackFromALevel) {
    // Prepares the harness without opening the level select, so the advert count starts at 0 and
    // the main menu can come first.
    fresh();
    h->run(game::makeMainMenuScene());
    EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 0);
    h->tap(h->screen<game::HelloWorld>()->playButton->position());
    // The count rises before the fade has run, because the new screen is built during the tap.
    EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 1);  // asked at the tap
    h->finishFade();
    // The pointer has to be fetched by hand, as the screen was reached by playing and not through
    // start(). The same is needed after the return from the level.
    select = h->screen<LevelScreen>();
    ASSERT_NE(select, nullptr);
    tapNext();
    h->tap(select->levelPicture(2)->position());
    h->finishFade();
    ASSERT_NE(h->screen<game::LevelFrame>(), nullptr);
    EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 1);  // no level calls the host
    // The level select is built anew on the way back instead of being kept, and so it asks for a
    // second advert.
    h->backKey();                                                    // from the level
    EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 2);
    h->finishFade();
    select = h->screen<LevelScreen>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->page, 1);  // back from a level always shows level 1's picture
    EXPECT_FLOAT_EQ(designOf(1).x, 380.0f);
    h->tap(select->homeButton->position());
    h->finishFade();
    // The third build comes from the play button again. Returning to the main menu in between
    // added no ask of its own.
    h->tap(h->screen<game::HelloWorld>()->playButton->position());
    EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 3);
    // Without a Java VM each ask is logged by the lookup and does nothing else.
    EXPECT_EQ(h->countLogged("jni: no Java VM, cannot look up "
                             "com/tinyvet/game/HostActivity.showInterstitial()V"),
              3u);
}

TEST_F(LevelSelectTest, TouchEndsAndCancelsAreLogged) {
    start();
    // A spot that no button or picture covers, so the touch is logged and stored but the page
    // stays the same.
    h->tap({500, 200});
    EXPECT_TRUE(h->logged("x==>500.000000,y==>200.000000"));
    EXPECT_FLOAT_EQ(select->touchPoint.x, 500);
    EXPECT_EQ(select->page, 1);
    h->touchBegan({500, 200});
    h->touchMoved({510, 210});
    // The stored point follows the finger during the move and does not wait for the touch to end.
    EXPECT_FLOAT_EQ(select->touchPoint.y, 210);
    h->touchCancelled({510, 210});
    EXPECT_TRUE(h->logged("touch cancelled"));
}

TEST_F(LevelSelectTest, FailedBaseInitYieldsNoSceneAndAsksForNoAdvert) {
    fresh();
    engine::Layer::failNextInits(1);
    EXPECT_EQ(game::makeLevelSelectScene(), nullptr);
    // The advert is asked for after the base init has succeeded, so a build that fails there shows
    // none.
    EXPECT_EQ(game::hostCallsAsked(HostCall::ShowFullScreenAd), 0);
}

}  // namespace
