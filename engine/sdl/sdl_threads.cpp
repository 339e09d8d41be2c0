#include "engine/sdl/sdl_threads.hpp"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace engine::sdl {
namespace {
std::once_flag preparing;
std::atomic<bool> prepared{false};
}  // namespace

void prepareSdlForThreads() {
    std::call_once(preparing, [] {
        // Any feature query fills the whole cache.
        (void)SDL_HasSSE2();
        // The first conversion also picks the converters for this CPU, storing its "chosen"
        // mark before the converters themselves; after this one every later build finds them.
        SDL_AudioCVT cvt;
        (void)SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, 44100, AUDIO_F32SYS, 2, 44100);
        prepared = true;
    });
}

bool sdlPreparedForThreads() {
    return prepared;
}

}  // namespace engine::sdl
