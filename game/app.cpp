/*
 * Connects the platform's application callbacks to the director, view and audio. JNI_OnLoad
 * creates the GameApp, and onLaunchFinished() must set the design resolution before it makes the
 * first scene, so layout that reads the view's size gets final values.
 */
#include "game/app.hpp"

#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/jni.hpp"
#include "engine/log.hpp"
#include "engine/view.hpp"
#include "game/screens.hpp"
#include "game/sound_flag.hpp"

namespace game {

GameApp::~GameApp() = default;

bool GameApp::onLaunchFinished() {
    engine::Director& director = engine::director();
    // A view set earlier is kept; otherwise one is made with the default frame size.
    if (!director.view()) director.setView(engine::GLView::create("Tutorial"));
    director.view()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FixedHeight);
    director.runWithScene(makeMainMenuScene());
    return true;
}

void GameApp::onEnteredBackground() {
    engine::director().stopAnimation();
    if (MUSIC == 1) {
        engine::audio().pauseBackgroundMusic();
        engine::audio().pauseAllEffects();
    }
}

void GameApp::onWillEnterForeground() {
    engine::director().startAnimation();
    // Tests the current flag, not what it was when the game went to the background.
    if (MUSIC == 1) {
        engine::audio().resumeBackgroundMusic();
        engine::audio().resumeAllEffects();
    }
}

void GameApp::initContextAttributes() {
    engine::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    engine::GLView::setContextAttributes(attributes);
}

}  // namespace game

// A second call would log and set the VM again but create no second GameApp.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    engine::platformLog(engine::LogPriority::Debug, "main", __func__);
    engine::setJavaVM(vm);
    // The platform keeps the one application object for the life of the process.
    static game::GameApp* app = new game::GameApp();
    (void)app;
    return JNI_VERSION_1_6;
}
