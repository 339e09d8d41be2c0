// The screens' scene factories, for code that leads from one screen to another.
//
// Each returns a new scene holding a freshly built screen layer, or null if the build failed.
// The caller hands the scene to the director (run first, or replace through a fade).
#pragma once

#include <memory>

#include "engine/scene.hpp"

namespace game {

// How many levels the game has; levels are numbered 1 to kLevelCount.
constexpr int kLevelCount = 5;

// The main menu (title picture, play, more games, rate).
std::unique_ptr<engine::Scene> makeMainMenuScene();
// The level-select screen, opening on page 1.
std::unique_ptr<engine::Scene> makeLevelSelectScene();
// Level `number` (1 to kLevelCount), built anew.
std::unique_ptr<engine::Scene> makeLevelScene(int number);

// Builds a screen of class T in two phases: constructed, then built with its `build()`. Every
// screen gives each of its members an in-class initialiser (zero, null or false), so a member the
// build does not set starts at zero. A failed build yields no scene.
template <class T>
std::unique_ptr<engine::Scene> makeScreenScene() {
    auto scene = engine::Scene::create();
    auto layer = std::unique_ptr<T>(new T());
    if (!layer->build()) return nullptr;
    scene->addChild(std::move(layer));
    return scene;
}

}  // namespace game
