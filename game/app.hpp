// GameApp: the game's application object, and the library's native entry that creates it.
//
// The platform loads the game's shared library and calls JNI_OnLoad (the desktop program calls
// it too, with no Java VM); the entry writes one "main" line to the platform log, hands the VM to
// the engine's JNI helper and creates the one GameApp, which lives as long as the process. The
// engine then asks it for the GL surface attributes and launches it: the 768 x 1024 design
// resolution with the fixed-height policy, and the main menu as the first scene. Going to the
// background stops the frame loop (and pauses the sound while sound is on); coming back
// undoes both.
#pragma once

#include <jni.h>

#include "engine/application.hpp"

namespace game {

class GameApp : public engine::Application {
  public:
    ~GameApp() override;
    bool onLaunchFinished() override;
    void onEnteredBackground() override;
    void onWillEnterForeground() override;
    void initContextAttributes() override;
};

}  // namespace game

// The library's load entry. Returns the JNI version the game needs.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
