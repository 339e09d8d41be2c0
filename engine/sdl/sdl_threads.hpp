// prepareSdlForThreads(): settles, once and on the calling thread, the state SDL works out
// lazily and shares between all threads, so threads started afterwards never work it out at the
// same time.
//
// SDL 2 fills its cache of the CPU's features the first time anything asks (a surface being
// made, a blit, the first audio conversion), without a lock, one feature at a time. A thread that
// asks while another is still filling it sees a partial set; when that thread is building its
// first audio conversion it finds no converter for the CPU, and a sound or track fails to load
// with "No conversion from source format to float available". Every piece that starts a thread
// which calls SDL (the sound device opener, the picture decoder's workers) calls this first.
//
//   engine::sdl::prepareSdlForThreads();
//   std::thread worker([] { /* SDL calls */ });
#pragma once

namespace engine::sdl {

void prepareSdlForThreads();
// Whether prepareSdlForThreads() has run in this process (for tests).
bool sdlPreparedForThreads();

}  // namespace engine::sdl
