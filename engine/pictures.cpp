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
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool readPngSize(const std::string& path, Size& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (header[i] != signature[i]) return false;
    if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R')
        return false;
    const uint32_t w = bigEndian32(header + 16);
    const uint32_t h = bigEndian32(header + 20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    out = {float(w), float(h)};
    return true;
}

const Picture* Pictures::get(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second.get();
    auto picture = std::make_unique<Picture>();
    picture->name = name;
    picture->found = readPngSize(assetPath(name), picture->size);
    if (!picture->found)
        log("picture \"%s\" is missing or unreadable; using an empty one", name.c_str());
    const Picture* result = picture.get();
    byName_.emplace(name, std::move(picture));
    return result;
}

void Pictures::setSize(const std::string& name, Size size) {
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<Picture>();
    slot->name = name;
    slot->size = size;
    slot->found = true;
}

// Entries are handed out as pointers that sprites keep, so clearing only forgets sizes read from
// files that tests may since have replaced; it never frees an entry.
void Pictures::clear() {
    for (auto& [name, picture] : byName_) {
        picture->found = readPngSize(assetPath(name), picture->size);
        if (!picture->found) picture->size = {};
    }
}

Pictures& pictures() {
    static Pictures instance;
    return instance;
}

void setAssetRoot(const std::string& folder) {
    rootFolder() = folder;
    pictures().clear();
}
const std::string& assetRoot() {
    return rootFolder();
}
std::string assetPath(const std::string& name) {
    return rootFolder() + "/" + name;
}

}  // namespace engine
