// LiveHeap: the bytes the program holds through operator new right now, and the most it held.
//
// Linking a test that calls these replaces the global operator new and delete (every form) with
// counting ones on top of malloc, so containers and nodes in the engine's and the game's shared
// libraries are counted too. Only operator new is seen: memory C libraries take with malloc is
// not. The counts are process-wide and thread-safe.
//
//   const size_t before = test::liveHeapBytes();
//   ... play ...
//   EXPECT_LT(test::liveHeapBytes() - before, 64 * 1024);
#pragma once

#include <cstddef>

namespace test {

size_t liveHeapBytes();
// The highest liveHeapBytes() since the start, or since the last resetPeakHeapBytes().
size_t peakHeapBytes();
void resetPeakHeapBytes();

}  // namespace test
