// The folder the running program's file is in, read from /proc/self/exe (links resolved), so the
// program finds its assets and its desktop module relative to itself without asking SDL. Empty
// when the system does not say.
//   const std::filesystem::path base = app::programFolder();
#pragma once

#include <filesystem>

namespace app {

std::filesystem::path programFolder();

}  // namespace app
