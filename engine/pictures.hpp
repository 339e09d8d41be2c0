// Pictures: the size of every picture the game loads, known without a GPU.
//
// A sprite's box follows its picture's real pixel size (one pixel = one design unit), so the
// headless core reads width and height from each PNG's header, once per file name, and shares the
// entry between every sprite that uses it. A missing or unreadable file logs one line and gets
// size 0 x 0, so its sprite still works. Files resolve by bare name against the asset root.
// Tests may register sizes by hand. Entries live for the whole process; callers hold pointers.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/geometry.hpp"

namespace engine {

struct Picture {
    std::string name;  // the file name as the game gave it
    Size size;         // in pixels, which are design units
    bool found = false;
};

class Pictures {
  public:
    // Looks the picture up, reading its header the first time. Never returns null.
    const Picture* get(const std::string& name);

    // Registers a size by hand (tests), replacing what the file would say.
    void setSize(const std::string& name, Size size);
    void clear();

  private:
    std::unordered_map<std::string, std::unique_ptr<Picture>> byName_;
};

Pictures& pictures();

// The folder the game's assets are read from, and the full path of one of them.
void setAssetRoot(const std::string& folder);
const std::string& assetRoot();
std::string assetPath(const std::string& name);

// Reads width and height from a PNG file's header; false if it is not a readable PNG.
bool readPngSize(const std::string& path, Size& out);

}  // namespace engine
