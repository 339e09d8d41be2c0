/*
 * Builds the level select and answers its touches and the back key. The page number drives it:
 * touchBegan changes it first, then pageForward or pageBackward either restores a number that left
 * the range or moves two pictures and sets the arrows' opacity. Leaving goes through fadeTo,
 * either to the main menu or to the level whose picture was touched.
 */
#include "game/level_select.hpp"

#include <memory>

#include "engine/log.hpp"
#include "game/host_bridge.hpp"
#include "game/main_menu.hpp"
#include "game/screens.hpp"

namespace game {
namespace {

// The level pictures, by level number - 1.
engine::Sprite* LevelScreen::*const kPictureSlots[kLevelCount] = {
    &LevelScreen::levelPicture1, &LevelScreen::levelPicture2, &LevelScreen::levelPicture3,
    &LevelScreen::levelPicture4, &LevelScreen::levelPicture5};

}  // namespace

std::unique_ptr<engine::Scene> makeLevelSelectScene() {
    return makeScreenScene<LevelScreen>();
}

LevelScreen::~LevelScreen() = default;

// Nothing is requested or placed until init succeeds, so a failed build asks for no advert.
bool LevelScreen::build() {
    if (!init()) return false;

    AdCall_Jni::showFullScreenAd();

    listenForKeys();
    page = 1;
    const engine::Size visible = fitToVisibleSize();
    listenForTouches();

    const Scaling s = scaling();
    background = placeSprite(this, "LevelScreen_bg.png", {visible.width / 2, visible.height / 2},
                             {s.sx, s.sy}, 0);
    title = addScaled(this, s, "LevelScreen_title.png", {384, 870}, 3);
    homeButton = addScaled(this, s, "Button_home.png", {66, 865}, 5);
    nextButton = addScaled(this, s, "levelscreen_next_btn.png", {704, 467}, 5);
    backButton = addScaled(this, s, "levelscreen_back_btn.png", {62, 467}, 5);
    // Page 1 has nothing before it, so the back arrow starts dimmed.
    backButton->setOpacity(kDimmed);
    static const char* const kPictures[kLevelCount] = {"levelscreen_L1.png", "levelscreen_L2.png",
                                                       "levelscreen_L3.png", "levelscreen_L4.png",
                                                       "levelscreen_L5.png"};
    for (int n = 1; n <= kLevelCount; ++n) {
        // Pictures 2 to 5 all start on the left. The side does not matter, since paging sets a
        // picture's position outright.
        this->*kPictureSlots[n - 1] =
            addScaled(this, s, kPictures[n - 1], n == 1 ? kShown : kPastForwards, 6);
    }
    return true;
}

engine::Sprite* LevelScreen::levelPicture(int n) const {
    return n >= 1 && n <= kLevelCount ? this->*kPictureSlots[n - 1] : nullptr;
}

// Takes design points and scales them to the frame: with both scales at 0.5, kShown (380, 470)
// lands at (190, 235). The picture is used without a null check, so n must be 1 to 5.
void LevelScreen::place(int n, engine::Vec2 design) {
    levelPicture(n)->setPosition({design.x * scaleX, design.y * scaleY});
}

void LevelScreen::goHome() {
    fadeTo(makeMainMenuScene(), 0.5f,
           "level select: the main menu could not be built; staying here");
}

// Expects page to be already raised. Going from 1 to 2 sends picture 1 to kPastForwards and shows
// picture 2. On page 5 a touch makes it 6, which is put back to 5 with no sound and no picture
// moved.
void LevelScreen::pageForward() {
    if (page > kLevelCount) {  // the arrow was touched on the last page
        page = kLevelCount;
        return;
    }
    backButton->setOpacity(kFull);
    nextButton->setOpacity(page == kLevelCount ? kDimmed : kFull);
    clickedSound();
    place(page - 1, kPastForwards);
    place(page, kShown);
}

// Expects page to be already lowered. Going from 3 to 2 shows picture 2 and sends picture 3 to
// kPastBackwards. From page 1 the number drops to 0 and is put back to 1.
void LevelScreen::pageBackward() {
    if (page <= 0) {  // the arrow was touched on the first page
        page = 1;
        return;
    }
    if (page == 1) backButton->setOpacity(kDimmed);
    nextButton->setOpacity(kFull);
    clickedSound();
    place(page, kShown);
    place(page + 1, kPastBackwards);
}

// The checks are independent, not an else chain: after an arrow is handled, the loop still tests
// the pictures, at the places paging has just given them.
void LevelScreen::touchBegan() {
    if (homeButton->boundingBox().containsPoint(touchPoint)) {
        clickedSound();
        homeButton->runAction(pressBounce(1.1f, scaleX, scaleY));
        goHome();
    }
    if (nextButton->boundingBox().containsPoint(touchPoint)) {
        ++page;
        nextButton->runAction(squashWobble(scaleX, scaleY));
        engine::log("Next : %d", page);
        pageForward();
    }
    if (backButton->boundingBox().containsPoint(touchPoint)) {
        --page;
        backButton->runAction(squashWobble(scaleX, scaleY));
        engine::log("Next : %d", page);
        pageBackward();
    }
    for (int n = 1; n <= kLevelCount; ++n) {
        engine::Sprite* picture = levelPicture(n);
        if (!picture->boundingBox().containsPoint(touchPoint)) continue;
        clickedSound();
        picture->runAction(pressBounce(0.9f, scaleX, scaleY));
        fadeTo(makeLevelScene(n), 0.5f, "level select: the level could not be built; staying here");
    }
}

void LevelScreen::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) {
        engine::log("level select: key %d ignored", keyCode);
        return;
    }
    goHome();
}

}  // namespace game
