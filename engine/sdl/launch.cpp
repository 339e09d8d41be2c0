/*
 * Runs the game's native entry, then takes the application object through its launch calls, giving
 * up when there is no object or no view at the end.
 */
#include "engine/sdl/launch.hpp"

#include <jni.h>

#include <cstdio>

#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/director.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/view.hpp"

// The game library's native entry, which the platform calls once after loading it.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

namespace engine::sdl {

bool launchGame(Size frame, bool withSound) {
    JNI_OnLoad(nullptr, nullptr);
    Application* app = Application::instance();
    if (!app) {
        std::fprintf(stderr, "tinyvet: the game made no application object\n");
        return false;
    }
    app->initContextAttributes();
    GLView::setDefaultFrameSize(frame);
    if (withSound) {
        // Without a mixer the audio set before stays in place and the launch goes on.
        if (auto mixer = MixerAudio::open()) setAudio(std::move(mixer));
    }
    // A launch that reports success but leaves the director without a view counts as failed too.
    if (!app->onLaunchFinished() || !director().view()) {
        std::fprintf(stderr, "tinyvet: the game did not launch\n");
        return false;
    }
    return true;
}

}  // namespace engine::sdl
