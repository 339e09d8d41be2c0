// Finding and loading the desktop module (app/desktop.hpp), from where the program stands.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop.hpp"
#include "app/program_folder.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// Beside the program, then Debian's place for a game's private libraries, then another prefix's.
std::vector<fs::path> moduleCandidates() {
    const fs::path base = programFolder();
    return {base / kDesktopModule, base / ".." / "lib" / "games" / "tinyvet" / kDesktopModule,
            base / ".." / "lib" / "tinyvet" / kDesktopModule};
}

}  // namespace

std::unique_ptr<Desktop> loadDesktop() {
    std::error_code error;
    for (const fs::path& candidate : moduleCandidates()) {
        if (!fs::is_regular_file(candidate, error)) continue;
        const std::string path = candidate.lexically_normal().string();
        // Functions are bound when first called: binding all of them now would bind the whole
        // tree of display and sound libraries under SDL too, 10 ms. The tests load the module
        // with LD_BIND_NOW, so a symbol the program does not lend fails there.
        void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "tinyvet: %s could not be loaded: %s\n", path.c_str(), dlerror());
            return nullptr;
        }
        using Make = Desktop* (*)();
        const auto make = reinterpret_cast<Make>(dlsym(module, "tinyvet_make_desktop"));
        if (!make) {
            std::fprintf(stderr, "tinyvet: %s is not tinyvet's desktop module\n", path.c_str());
            dlclose(module);
            return nullptr;
        }
        // The module stays loaded until the program ends.
        return std::unique_ptr<Desktop>(make());
    }
    std::fprintf(stderr,
                 "tinyvet: the desktop module %s (window, sound and screenshots) is neither "
                 "beside the program in %s nor in its ../lib/games/tinyvet or ../lib/tinyvet; "
                 "--headless plays without it\n",
                 kDesktopModule, programFolder().c_str());
    return nullptr;
}

}  // namespace app
