/*
 * Finds the pixel size of a PNG from its first 24 bytes and caches the answer per file name. Both
 * forms of readDimensions do the parsing; the public readers turn its integers into a float Size,
 * while readEntry uses it to fill or refresh a cached Picture. The asset root and the preparer
 * callback are shared state for the whole process. Register sizes by hand after setAssetRoot,
 * which reads every cached entry again.
 */
#include "engine/pictures.hpp"

#include <cstdint>
#include <fstream>

#include "engine/log.hpp"

namespace engine {
namespace {

std::string& rootFolder() {
    static std::string root = ".";
    return root;
}

uint32_t bigEndian32(const unsigned char* p) {
    // Widening each byte before the shift keeps a first byte of 0x80 or more out of an int's sign
    // bit. Bytes 00 00 04 00 give 1024.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The header's own numbers, which a float size would round.
struct PngDimensions {
    uint32_t width = 0, height = 0;
};

PngHeader readDimensions(const void* bytes, size_t size, PngDimensions& out) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4), so no read below passes the end.
    if (size < 24) return PngHeader::Unreadable;
    const auto* header = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < 8; ++i)
        if (header[i] != signature[i]) return PngHeader::Unreadable;
    // The first chunk is IHDR, always 13 bytes long.
    if (bigEndian32(header + 8) != 13 || header[12] != 'I' || header[13] != 'H' ||
        header[14] != 'D' || header[15] != 'R')
        return PngHeader::Unreadable;
    const uint32_t w = bigEndian32(header + 16);
    const uint32_t h = bigEndian32(header + 20);
    if (w == 0 || h == 0) return PngHeader::Unreadable;
    // Set before the limit test, so TooLarge still reports its dimensions; an Unreadable result
    // leaves out untouched.
    out = {w, h};
    // Both limits matter: 8192 x 2048 is exactly 16777216 pixels and passes, while 8192 x 2049 is
    // refused although each side is allowed.
    if (w > kMaxPictureSide || h > kMaxPictureSide || uint64_t(w) * h > kMaxPicturePixels)
        return PngHeader::TooLarge;
    return PngHeader::Readable;
}

PngHeader readDimensions(const std::string& path, PngDimensions& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return PngHeader::Unreadable;
    char header[24];
    // A file shorter than 24 bytes makes the read fail, so a partly filled buffer is never parsed.
    if (!in.read(header, sizeof header)) return PngHeader::Unreadable;
    return readDimensions(header, sizeof header, out);
}

}  // namespace

PngHeader readPngHeader(const void* bytes, size_t size, Size& out) {
    PngDimensions d;
    const PngHeader header = readDimensions(bytes, size, d);
    if (header != PngHeader::Unreadable) out = {float(d.width), float(d.height)};
    return header;
}

PngHeader readPngHeader(const std::string& path, Size& out) {
    PngDimensions d;
    const PngHeader header = readDimensions(path, d);
    if (header != PngHeader::Unreadable) out = {float(d.width), float(d.height)};
    return header;
}

bool readPngSize(const std::string& path, Size& out) {
    // The local keeps out unchanged for TooLarge, where readPngHeader does write a size.
    Size size;
    if (readPngHeader(path, size) != PngHeader::Readable) return false;
    out = size;
    return true;
}

namespace {

// Reads a picture's entry from its file, with one log line if it cannot be used.
void readEntry(Picture& picture, bool logFailure) {
    PngDimensions d;
    const PngHeader header = readDimensions(assetPath(picture.name), d);
    picture.found = header == PngHeader::Readable;
    // Zeroing on failure stops a refreshed entry from keeping the size it had under an earlier
    // root.
    picture.size = picture.found ? Size{float(d.width), float(d.height)} : Size{};
    if (!logFailure || picture.found) return;
    if (header == PngHeader::TooLarge) {
        log("picture \"%s\" is %ux%u, larger than the game decodes (%llu pixels, %u a side); "
            "using an empty one",
            picture.name.c_str(), d.width, d.height,
            static_cast<unsigned long long>(kMaxPicturePixels), kMaxPictureSide);
        assetFault("picture", picture.name,
                   "it is " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                       ", larger than the game shows");
    } else {
        log("picture \"%s\" is missing or unreadable; using an empty one", picture.name.c_str());
        assetFault("picture", picture.name, "it is missing, or not a PNG");
    }
}

}  // namespace

const Picture* Pictures::get(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second.get();
    auto picture = std::make_unique<Picture>();
    picture->name = name;
    readEntry(*picture, true);
    const Picture* result = picture.get();
    // Failures are cached too, so a missing picture is logged once, not at each lookup. The map
    // owns the Picture through a pointer, so a rehash does not move it.
    byName_.emplace(name, std::move(picture));
    return result;
}

void Pictures::setSize(const std::string& name, Size size) {
    // An existing entry is changed in place, so pointers already handed out see the new size.
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<Picture>();
    slot->name = name;
    slot->size = size;
    slot->found = true;
}

// Entries are handed out as pointers that sprites keep, so clearing only forgets sizes read from
// files that tests may since have replaced; it never frees an entry.
void Pictures::clear() {
    for (auto& [name, picture] : byName_) readEntry(*picture, false);
}

Pictures& pictures() {
    static Pictures instance;
    return instance;
}

namespace {
PicturePreparer& preparer() {
    static PicturePreparer instance;
    return instance;
}
}  // namespace

void setPicturePreparer(PicturePreparer p) {
    preparer() = std::move(p);
}

void preparePictures(std::initializer_list<const char*> names) {
    // Calling an empty std::function would throw. Returning here also means that no header is read
    // for these names.
    if (!preparer()) return;
    for (const char* name : names) preparer()(pictures().get(name));
}

void preparePicture(const Picture* picture) {
    if (preparer()) preparer()(picture);
}

void setAssetRoot(const std::string& folder) {
    rootFolder() = folder;
    // Must follow the assignment, because the refresh resolves each name against the new root.
    pictures().clear();
}
const std::string& assetRoot() {
    return rootFolder();
}
std::string assetPath(const std::string& name) {
    return rootFolder() + "/" + name;
}

}  // namespace engine
