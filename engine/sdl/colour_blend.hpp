// ColourBlend: a see-through colour laid over a row of 32-bit pixels on the CPU.
//
// What a software renderer needs to dim the frame behind a popup cheaply: every pixel gets
// (d * (256 - a) + c * a) / 256 per channel, rounded down, and an opaque alpha byte, which is the
// sum SDL's software blitter does when it copies an opaque picture of colour c at opacity a. So
// the pixels are those that copy gives, only eight at a time where the processor has AVX2.
//
//   engine::sdl::blendColourRow(row, width, 0x000000, 140);  // a dimmer, black at 140
//
// Pixels are red, green and blue in bytes 2, 1 and 0 (RGB888 or ARGB8888). Allocates nothing.
#pragma once

#include <cstdint>

namespace engine::sdl {

void blendColourRow(uint32_t* pixels, int count, uint32_t rgb, unsigned alpha);

}  // namespace engine::sdl
