/*
 * Builds the menu layer and turns its input into button animations, host calls and one scene
 * change. build() fits the screen before it places sprites, because their positions and scales
 * come from scaleX and scaleY. The sprite pointers it stores are what touchBegan() later tests
 * touches against. The sound flag decides whether the build ends by starting the title music or by
 * pausing the audio.
 */
#include "game/main_menu.hpp"

#include <memory>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "game/host_bridge.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

// With sx = sy = 1 the scale runs (0.7, 1), (1, 0.7), (0.7, 1), (1, 0.7), rests there for 0.1 s
// and returns to (1, 1), 0.6 s in all.
engine::ActionPtr squashWobble(float sx, float sy) {
    return engine::sequence({
        engine::scaleTo(0.1f, 0.7f * sx, sy),
        engine::scaleTo(0.1f, sx, 0.7f * sy),
        engine::scaleTo(0.1f, 0.7f * sx, sy),
        engine::scaleTo(0.1f, sx, 0.7f * sy),
        engine::scaleTo(0.1f, sx, 0.7f * sy),  // holds the squash before springing back
        engine::scaleTo(0.1f, sx, sy),
    });
}

// For k = 0.8, sx = 0.75 and sy = 1 the button shrinks to (0.6, 0.8), then grows to (0.75, 1).
engine::ActionPtr pressBounce(float k, float sx, float sy) {
    return engine::sequence({engine::scaleTo(0.2f, k * sx, k * sy), engine::scaleTo(0.2f, sx, sy)});
}

std::unique_ptr<engine::Scene> makeMainMenuScene() {
    return makeScreenScene<HelloWorld>();
}

HelloWorld::~HelloWorld() = default;

bool HelloWorld::build() {
    // A false here makes makeScreenScene() drop the layer and return null.
    if (!init()) return false;
    listenForKeys();
    const engine::Size visible = fitToVisibleSize();
    listenForTouches();

    const Scaling s = scaling();
    // The centre is already in screen points, so it does not go through s.at().
    background = placeSprite(this, "MainScreen_bg.png", {visible.width / 2, visible.height / 2},
                             {s.sx, s.sy}, 0);
    // The buttons are squashed to 0.8 of their height.
    const engine::Vec2 squat{s.sx, 0.8f * s.sy};
    // On a visible size of 576 x 1024, sx is 0.75 and sy is 1, so design (365, 100) lands at
    // (273.75, 100) with scale (0.75, 0.8).
    playButton = placeSprite(this, "MainScreen_play.png", s.at({365, 100}), squat, 10);
    moreGamesButton = placeSprite(this, "more.png", s.at({70, 70}), squat, 5);
    rateButton = placeSprite(this, "star.png", s.at({700, 70}), squat, 5);

    startSound();
    return true;
}

void HelloWorld::startSound() {
    engine::Audio& audio = engine::audio();
    if (MUSIC == 1) {
        audio.resumeAllEffects();
        audio.resumeBackgroundMusic();
        audio.playBackgroundMusic("news_intro.mp3", true);
    } else {
        audio.pauseAllEffects();
        audio.pauseBackgroundMusic();
    }
}

// The three tests are independent, not an else chain: a point inside two boxes would trigger both
// buttons.
void HelloWorld::touchBegan() {
    if (playButton->boundingBox().containsPoint(touchPoint)) {
        clickedSound();
        playButton->runAction(squashWobble(scaleX, scaleY));
        // If the level select fails to build, the menu stays up and its buttons keep working.
        fadeTo(makeLevelSelectScene(), 1.0f,
               "main menu: the level select could not be built; staying here");
    }
    if (moreGamesButton->boundingBox().containsPoint(touchPoint)) {
        playEffect("Click_1.mp3");
        moreGamesButton->runAction(pressBounce(0.8f, scaleX, scaleY));
        AdCall_Jni::MoreGame();
    }
    if (rateButton->boundingBox().containsPoint(touchPoint)) {
        playEffect("Click_1.mp3");
        rateButton->runAction(pressBounce(0.8f, scaleX, scaleY));
        AdCall_Jni::RateGame();
    }
}

void HelloWorld::onKeyReleased(int keyCode) {
    if (keyCode != engine::kKeyBack) {
        engine::log("main menu: key %d ignored", keyCode);
        return;
    }
    AdCall_Jni::BackButtonClicked();
}

}  // namespace game
