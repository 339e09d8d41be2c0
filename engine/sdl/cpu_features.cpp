/*
 * Fills a static from the compiler's CPU probe on first call, thread-safely.
 */
#include "engine/sdl/cpu_features.hpp"

namespace engine::sdl {

bool cpuHasAvx2() {
#if TINYVET_X86
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace engine::sdl
