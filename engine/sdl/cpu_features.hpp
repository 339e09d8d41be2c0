// CpuFeatures: what the processor the game runs on can do, for the few pixel loops that have a
// wider version (blending the popup's dimmer, copying through the wave mesh).
//
//   if (engine::sdl::cpuHasAvx2()) { /* eight pixels at a time */ }
//
// Asked once and remembered. False on anything but x86, where TINYVET_X86 is not defined and the
// wide loops are not built at all.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define TINYVET_X86 1
#endif

namespace engine::sdl {

bool cpuHasAvx2();

}  // namespace engine::sdl
