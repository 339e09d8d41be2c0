// A small level built on the level frame for the frame's own tests.
//
// It counts the touch blocks the frame hands it, runs a for-ever spin on a sprite, keeps an
// emitter going and can ask for a one-shot timer, so a test can see what goes on (or stops)
// under the settings column and the level-complete popup. Restart builds a fresh FrameTestLevel
// of the same number. The button pictures get fixed sizes so hit boxes do not depend on art.
#pragma once

#include <memory>

#include "engine/action.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/sprite.hpp"
#include "game/levels/level_frame.hpp"

namespace test {

// Fixed sizes for the pictures whose boxes the frame tests touch.
inline void registerFramePictureSizes() {
    auto& p = engine::pictures();
    for (const char* name :
         {"Button_setting.png", "Button_home.png", "Button_music_on.png", "Button_music_off.png",
          "Button_refresh.png", "Button_next_screen.png"})
        p.setSize(name, {80, 80});
    p.setSize("popup_bg.png", {768, 1024});
    p.setSize("LevelCmplt_Popup.png", {600, 500});
    p.setSize("levelcomplete.png", {400, 100});
}

class FrameTestLevel : public game::LevelFrame {
  public:
    explicit FrameTestLevel(int number) : LevelFrame(game::LevelTraits::forLevel(number)) {}

    static std::unique_ptr<engine::Scene> makeScene(int number) {
        auto scene = engine::Scene::create();
        auto layer = std::make_unique<FrameTestLevel>(number);
        if (!layer->build()) return nullptr;
        scene->addChild(std::move(layer));
        return scene;
    }

    void tick(float) { ++ticks; }

    int stateInits = 0;
    int contentBuilds = 0;
    int began = 0, moved = 0, ended = 0;
    int ticks = 0;
    // What the level saw when its content was built (the scale is set by then).
    float scaleXAtContent = -1;
    bool menuExistedAtContent = true;
    engine::Sprite* spinner = nullptr;
    engine::Emitter* stars = nullptr;

  protected:
    void initLevelState() override {
        ++stateInits;
        began = moved = ended = 0;
    }
    void buildContent() override {
        ++contentBuilds;
        scaleXAtContent = scaleX;
        menuExistedAtContent = settingsMenu != nullptr;
        spinner = addChild(engine::Sprite::create("L1_bg.png"), 1);
        spinner->runAction(engine::repeatForever(
            engine::sequence({engine::rotateTo(0.5f, 90), engine::rotateTo(0.5f, 0)})));
        engine::ParticleConfig config;
        config.maxParticles = 20;
        config.particleLifespan = 0.5f;
        config.speed = 50;
        stars = addChild(std::make_unique<engine::Emitter>(config, "test stars"), 3);
        stars->setPosition({400, 300});
    }
    void levelTouchBegan() override { ++began; }
    void levelTouchMoved() override { ++moved; }
    void levelTouchEnded() override { ++ended; }
    std::unique_ptr<engine::Scene> makeSameLevel() const override {
        return makeScene(traits().number);
    }
};

}  // namespace test
