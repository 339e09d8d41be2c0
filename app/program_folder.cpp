/*
 * Drops the file name from Linux's link to the running executable; a failed read throws nothing.
 */
#include "app/program_folder.hpp"

namespace app {

std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return self.parent_path();
}

}  // namespace app
