#include "game/main_menu.hpp"

#include <memory>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "game/host_bridge.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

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

engine::ActionPtr pressBounce(float k, float sx, float sy) {
    return engine::sequence({engine::scaleTo(0.2f, k * sx, k * sy), engine::scaleTo(0.2f, sx, sy)});
}

std::unique_ptr<engine::Scene> makeMainMenuScene() {
    return makeScreenScene<HelloWorld>();
}

HelloWorld::~HelloWorld() = default;

bool HelloWorld::build() {
    if (!init()) return false;
    listenForKeys();
    const engine::Size visible = fitToVisibleSize();
    listenForTouches();

    background = addChild(engine::Sprite::create("MainScreen_bg.png"), 0);
    background->setPosition({visible.width / 2, visible.height / 2});
    background->setScale(scaleX, scaleY);
    playButton = addSprite("MainScreen_play.png", {365, 100}, scaleX, 0.8f * scaleY, 10);
    moreGamesButton = addSprite("more.png", {70, 70}, scaleX, 0.8f * scaleY, 5);
    rateButton = addSprite("star.png", {700, 70}, scaleX, 0.8f * scaleY, 5);

    startSound();
    return true;
}

engine::Sprite* HelloWorld::addSprite(const char* picture, engine::Vec2 position, float sx,
                                      float sy, int z) {
    engine::Sprite* sprite = addChild(engine::Sprite::create(picture), z);
    sprite->setPosition({position.x * scaleX, position.y * scaleY});
    sprite->setScale(sx, sy);
    return sprite;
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

void HelloWorld::touchBegan() {
    if (playButton->boundingBox().containsPoint(touchPoint)) {
        clickedSound();
        playButton->runAction(squashWobble(scaleX, scaleY));
        fadeTo(makeLevelSelectScene(), 1.0f,
               "main menu: the level select could not be built; staying here");
    }
    if (moreGamesButton->boundingBox().containsPoint(touchPoint)) {
        if (MUSIC == 1) engine::audio().playEffect("Click_1.mp3");
        moreGamesButton->runAction(pressBounce(0.8f, scaleX, scaleY));
        AdCall_Jni::MoreGame();
    }
    if (rateButton->boundingBox().containsPoint(touchPoint)) {
        if (MUSIC == 1) engine::audio().playEffect("Click_1.mp3");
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
