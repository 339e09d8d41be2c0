/*
 * Tells the mesh warp whether it may run AVX2 code, and holds the switch that keeps it to scalar
 * loops.
 */
#include <atomic>

#include "engine/sdl/cpu/cpu_drawing.hpp"

namespace engine::sdl {
namespace {

std::atomic<bool> referenceAlone{false};

}  // namespace

bool cpuHasAvx2() {
#if TINYVET_X86
    // Probed once, on the first call; static initialisation is thread-safe.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

void setReferenceOnly(bool on) {
    referenceAlone.store(on, std::memory_order_relaxed);
}

bool referenceOnly() {
    return referenceAlone.load(std::memory_order_relaxed);
}

}  // namespace engine::sdl
