// Fuzzes the PNG size reader with whatever bytes libFuzzer makes, seeded from the game's own
// pictures. A header it takes must give a size inside the largest picture the game decodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/pictures.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Size s;
    const engine::PngHeader header = engine::readPngHeader(data, size, s);
    if (header == engine::PngHeader::Readable) {
        if (!(s.width >= 1 && s.height >= 1)) std::abort();
        if (s.width > float(engine::kMaxPictureSide) || s.height > float(engine::kMaxPictureSide))
            std::abort();
        if (double(s.width) * double(s.height) > double(engine::kMaxPicturePixels)) std::abort();
    }
    return 0;
}
