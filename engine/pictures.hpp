// Pictures: the size of every picture the game loads, known without a GPU.
//
// A sprite's box follows its picture's real pixel size (one pixel = one design unit), so the
// headless core reads width and height from each PNG's header, once per file name, and shares the
// entry between every sprite that uses it. A missing or unreadable file logs one line and gets
// size 0 x 0, so its sprite still works; so does one above the largest picture the game decodes
// (kMaxPicturePixels), with a line of its own, and such a file is never decoded for drawing. Files
// resolve by bare name against the asset root. Tests may register sizes by hand. Entries live for
// the whole process; callers hold pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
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

// Pictures a screen will show later (a popup that opens at the end), named ahead so that whatever
// draws can have them decoded before their first frame instead of during it. The window installs
// the preparer while it lives; headless nobody listens and naming them costs a lookup. Every
// frame of a flip-book (engine::makeAnimation) is named this way as the flip-book is made.
//   engine::preparePictures({"popup_bg.png", "Button_home.png"});
using PicturePreparer = std::function<void(const Picture*)>;
void setPicturePreparer(PicturePreparer preparer);  // an empty one stops
void preparePictures(std::initializer_list<const char*> names);
void preparePicture(const Picture* picture);

// The folder the game's assets are read from, and the full path of one of them.
void setAssetRoot(const std::string& folder);
const std::string& assetRoot();
std::string assetPath(const std::string& name);

// The largest picture the game decodes: 8192 pixels a side and 4096 x 4096 pixels in all (64 MiB
// once decoded). The biggest real picture is a 768 x 1024 background, 1536 x 2048 in a 2x set.
constexpr uint32_t kMaxPictureSide = 8192;
constexpr uint64_t kMaxPicturePixels = 4096ull * 4096ull;

enum class PngHeader {
    Readable,    // a PNG within the limit; the size is set
    Unreadable,  // missing, short, not a PNG, or a side of 0
    TooLarge,    // a PNG above the limit; the size is still set, for the log line
};

// Reads width and height from the first 24 bytes of a PNG (the signature and the IHDR chunk).
PngHeader readPngHeader(const void* bytes, size_t size, Size& out);
PngHeader readPngHeader(const std::string& path, Size& out);
// True only for a readable PNG within the limit.
bool readPngSize(const std::string& path, Size& out);

}  // namespace engine
