#include "engine/sdl/cpu_features.hpp"

namespace engine::sdl {

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace engine::sdl
