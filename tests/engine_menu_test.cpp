// Menus of image buttons: placement, topmost-first hits, claim only on a hit, firing only when
// the touch ends on the item it began on while that item is still enabled.
#include <gtest/gtest.h>

#include "engine/action.hpp"
#include "engine/events.hpp"
#include "engine/menu.hpp"
#include "support/engine_fixture.hpp"

using engine::Vec2;
using test::EngineTest;

// Fixture shared by the tests below: one menu on the layer at z 90, plus a touch listener on the
// layer itself that counts what the menu lets through. Each button appends its name to fired, so
// one vector shows which items fired and in what order.
class Menus : public EngineTest {
  protected:
    // A new menu starts at the window centre, so it is moved to (0, 0). Item positions then equal
    // layer positions, and a test can tap at the numbers it passed to button().
    Menus() {
        normal = picture(100, 60);
        pressed = picture(101, 61);
        auto m = engine::Menu::create();
        m->setPosition({0, 0});
        menu = layer->addChild(std::move(m), 90);
        auto listener = std::make_shared<engine::TouchListener>();
        listener->onBegan = [this](const engine::Touch&) {
            // Counts touches the menu left unclaimed, so a claimed touch must leave this number
            // alone.
            ++layerTouches;
            return true;
        };
        engine::events().addTouchListener(listener, layer);
    }

    engine::ImageButton* button(const std::string& name, Vec2 at) {
        // The callback copies the name, because the reference would be dead by the time a tap runs
        // it. The menu owns the button; the returned pointer only borrows it.
        auto* b = menu->addItem(engine::ImageButton::create(
            normal, pressed, [this, name](engine::ImageButton*) { fired.push_back(name); }));
        b->setPosition(at);
        return b;
    }

    std::string normal, pressed;
    engine::Menu* menu = nullptr;
    std::vector<std::string> fired;
    int layerTouches = 0;
};

using Fired = std::vector<std::string>;

TEST(MenuPlacement, ANewMenuSitsAtTheWindowCentreInDesignUnits) {
    const struct {
        engine::Size frame;
        Vec2 centre;
    } cases[] = {
        {{768, 1024}, {384, 512}}, {{1080, 1920}, {288, 512}}, {{1080, 2340}, {236.5f, 512}}};
    // The design height stays 1024 and the width follows the frame's shape. 1080x1920 gives 1080 *
    // 1024 / 1920 = 576, centre 288. 1080x2340 gives 472.6, and the expected 236.5 is half of the
    // whole width 473.
    for (const auto& c : cases) {
        test::Harness h(c.frame);
        EXPECT_EQ(engine::Menu::create()->position(), c.centre)
            << c.frame.width << "x" << c.frame.height;
    }
}

TEST_F(Menus, ItemsGetZZeroOneTwoInOrderAndArePlacedByPureTranslation) {
    auto* restart = button("restart", {10, 20});
    auto* music = button("music", {10, 20});
    auto* settings = button("settings", {10, 20});
    EXPECT_EQ(restart->localZOrder(), 0);
    EXPECT_EQ(music->localZOrder(), 1);
    EXPECT_EQ(settings->localZOrder(), 2);
    // Item (10, 20) plus its own centre (50, 30) lands at (384 + 10, 512 + 20) when neither the
    // menu's size nor its anchor shifts anything.
    menu->setPosition({384, 512});
    EXPECT_EQ(settings->convertToWorldSpace({50, 30}), Vec2(394, 532)) << "button centre";
}

TEST_F(Menus, TheMenuTestsItsTopmostItemFirst) {
    button("restart", {300, 300});
    button("settings", {300, 300});  // stacked over restart
    h.tap({300, 300});
    EXPECT_EQ(fired, Fired{"settings"});
}

TEST_F(Menus, DisabledOrHiddenItemsAreSkippedForTheOneUnder) {
    auto* under = button("under", {300, 300});
    auto* over = button("over", {300, 300});
    over->setEnabled(false);
    h.tap({300, 300});
    over->setEnabled(true);
    over->setVisible(false);
    h.tap({300, 300});
    EXPECT_EQ(fired, (Fired{"under", "under"}));
    under->setEnabled(false);
    // Now over is hidden and under is disabled, so nothing can claim this tap. The two earlier
    // taps were claimed, which is why the layer's count is exactly 1.
    h.tap({300, 300});
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(layerTouches, 1) << "a touch that misses every enabled item passes to the layer";
}

TEST_F(Menus, TheMenuClaimsOnlyOnAHitAndAHitNeverReachesTheLayer) {
    button("home", {300, 300});
    h.tap({300, 300});
    EXPECT_EQ(layerTouches, 0);
    h.tap({600, 700});  // a miss, though the menu spans the window
    EXPECT_EQ(layerTouches, 1);
    EXPECT_EQ(fired, Fired{"home"});
}

TEST_F(Menus, ItFiresOnlyWhenTheTouchEndsOnTheItemItBeganOn) {
    button("a", {100, 100});
    button("b", {400, 100});
    h.touchBegan({100, 100});
    EXPECT_TRUE(fired.empty()) << "fired on began";
    // Neither button may fire: a lost the touch before its end, and b was never where it began.
    h.touchEnded({400, 100});           // ends on another item
    h.drag({100, 100}, {700, 700}, 3);  // ends off every item
    EXPECT_TRUE(fired.empty());
    h.touchBegan({100, 100});
    h.touchMoved({700, 700});
    // Five units from the starting point but still in a's box (50..150 by 70..130): the item has
    // to match, not the exact point.
    h.touchMoved({105, 95});  // off and back on
    h.touchEnded({105, 95});
    EXPECT_EQ(fired, Fired{"a"});
}

TEST_F(Menus, ItDoesNotFireWhenTheItemIsDisabledDuringThePress) {
    auto* settings = button("settings", {300, 300});
    h.touchBegan({300, 300});
    // The hit was good when the touch began, so this passes only if enabled is read again at the
    // end.
    settings->setEnabled(false);  // a popup opened mid-press locks the menu
    h.touchEnded({300, 300});
    EXPECT_TRUE(fired.empty());
}

TEST_F(Menus, ACancelledTouchFiresNothing) {
    auto* b = button("b", {300, 300});
    h.touchBegan({300, 300});
    // Shows that the press really landed; otherwise a plain miss would also pass the checks after
    // the cancel.
    EXPECT_TRUE(b->isPressed());
    h.touchCancelled({300, 300});
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(b->isPressed());
}

TEST_F(Menus, ItShowsThePressedPictureOnlyWhileTheTouchIsOverIt) {
    auto* b = button("b", {300, 300});
    EXPECT_EQ(b->shownPicture()->name, normal);
    h.touchBegan({300, 300});
    EXPECT_EQ(b->shownPicture()->name, pressed);
    h.touchMoved({700, 700});
    EXPECT_EQ(b->shownPicture()->name, normal);
    h.touchMoved({300, 300});
    EXPECT_EQ(b->shownPicture()->name, pressed);
    h.touchEnded({300, 300});
    EXPECT_EQ(b->shownPicture()->name, normal);
}

TEST_F(Menus, ItUsesTheItemsCurrentBoxMidMoveWithItsScale) {
    auto* b = button("b", {100, 100});
    b->runAction(engine::moveTo(1.0f, {500, 100}));
    // Half of the one-second move: x is 300 and the box spans 250..350. The tap at 300 lies
    // outside both the starting box (50..150) and the final one (450..550).
    frames(30);
    h.tap({300, 100});
    EXPECT_EQ(fired, Fired{"b"});
    frames(30);
    b->setScale(2.0f, 1.0f);
    h.tap({580, 100});  // inside only because of the scale (x 500 +- 100)
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(Menus, TheMenuAnswersOnlyWhileItAndItsAncestorsAreVisible) {
    button("b", {300, 300});
    // Only the parent is hidden here; the menu's own flag stays true, so the ancestors have to be
    // checked too.
    layer->setVisible(false);
    h.tap({300, 300});
    EXPECT_TRUE(fired.empty());
    layer->setVisible(true);
    h.tap({300, 300});
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Menus, ReplacingTheNormalPictureChangesTheSizeAndKeepsThePressedOne) {
    auto* music = button("music", {300, 300});
    music->setNormalPicture(picture(50, 40));
    EXPECT_EQ(music->contentSize(), engine::Size(50, 40));
    EXPECT_EQ(music->pressedPicture()->name, pressed);
    // The old box ran from x 250 to 350 and held 340; the new one runs from 275 to 325.
    h.tap({300 + 40, 300});  // inside the old 100 wide box, outside the new one
    EXPECT_TRUE(fired.empty());
}

TEST_F(Menus, AButtonWithAMissingPictureHasNoSizeAndStillWorks) {
    h.clearLog();
    // The same missing name is given for both pictures, so a second log line would mean the file
    // was reported twice.
    auto* ghost = menu->addItem(engine::ImageButton::create(
        "engine_test_missing_button.png", "engine_test_missing_button.png",
        [this](engine::ImageButton*) { fired.push_back("ghost"); }));
    EXPECT_EQ(h.log().size(), 1u) << "one line for the one missing file";
    ghost->setPosition({200, 200});
    EXPECT_EQ(ghost->contentSize(), engine::Size(0, 0));
    h.tap({200, 200});  // the zero box still holds its own point
    EXPECT_EQ(fired, Fired{"ghost"});
    engine::ImageButton bare(nullptr, nullptr, nullptr);  // no pictures at all: no crash
    EXPECT_EQ(bare.contentSize(), engine::Size(0, 0));
}

TEST_F(Menus, TheButtonKeepsItsTagAndHandsItselfToTheCallback) {
    engine::ImageButton* seen = nullptr;
    // Capturing seen by reference is fine because the tap happens before this function returns.
    auto* b = menu->addItem(engine::ImageButton::create(
        normal, pressed, [&](engine::ImageButton* self) { seen = self; }));
    b->setTag(1005);
    b->setPosition({300, 300});
    h.tap({300, 300});
    EXPECT_EQ(seen, b);
    EXPECT_EQ(seen->tag(), 1005);
}
