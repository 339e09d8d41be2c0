// What a sprite's picture actually draws, for tests of the art in its place: the box of its
// opaque pixels (alpha above 32), whether a point on screen falls on one, and its colour there.
//
// The pictures are decoded from the built asset folder (TINYVET_ASSET_DIR) with SDL_image, the
// way the desktop backend reads them, once per file name. A sprite's box is its picture's size
// times its scale around its anchor, so picture pixels map straight onto that box; rotation is
// not taken into account. A test program that includes this links SDL2 and SDL2_image (see
// tests/level_art.cmake).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/sprite.hpp"

namespace test {

struct AlphaMap {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;                  // row by row from the top
    std::vector<uint32_t> rgba;                  // the same pixels, 0xRRGGBBAA
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // opaque pixels: [minX, maxX) x [minY, maxY)
    bool anyOpaque = false;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t at(int x, int y) const { return inside(x, y) ? alpha[size_t(y * width + x)] : 0; }
    uint32_t colourAt(int x, int y) const { return inside(x, y) ? rgba[size_t(y * width + x)] : 0; }
};

constexpr int kOpaqueAlpha = 32;

inline const AlphaMap& alphaMapOf(const std::string& picture) {
    static std::map<std::string, AlphaMap> decoded;
    auto found = decoded.find(picture);
    if (found != decoded.end()) return found->second;
    AlphaMap& map = decoded[picture];
    const char* env = std::getenv("TINYVET_ASSET_DIR");
    const std::string path = std::string(env && *env ? env : TINYVET_ASSET_DIR) + "/" + picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        ADD_FAILURE() << picture << ": " << IMG_GetError();
        return map;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    map.width = rgba->w;
    map.height = rgba->h;
    map.alpha.resize(size_t(map.width * map.height));
    map.rgba.resize(map.alpha.size());
    map.minX = map.width;
    map.minY = map.height;
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            const uint8_t* px = pixels + y * rgba->pitch + x * 4;
            const uint8_t a = px[3];
            map.alpha[size_t(y * map.width + x)] = a;
            map.rgba[size_t(y * map.width + x)] =
                uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | a;
            if (a <= kOpaqueAlpha) continue;
            map.anyOpaque = true;
            map.minX = std::min(map.minX, x);
            map.minY = std::min(map.minY, y);
            map.maxX = std::max(map.maxX, x + 1);
            map.maxY = std::max(map.maxY, y + 1);
        }
    SDL_FreeSurface(rgba);
    return map;
}

// The box, in the sprite's parent's space, of the pixels its picture draws.
inline engine::Rect drawnBox(const engine::Sprite* s) {
    const AlphaMap& map = alphaMapOf(s->pictureName());
    const engine::Rect box = s->boundingBox();
    if (!map.anyOpaque || map.width == 0) return {};
    const float px = box.size.width / float(map.width), py = box.size.height / float(map.height);
    return {box.minX() + float(map.minX) * px, box.maxY() - float(map.maxY) * py,
            float(map.maxX - map.minX) * px, float(map.maxY - map.minY) * py};
}

// The picture pixel of the sprite under a point of its parent's space ({-1, -1} outside its box).
inline std::pair<int, int> pixelUnder(const engine::Sprite* s, engine::Vec2 p) {
    const AlphaMap& map = alphaMapOf(s->pictureName());
    const engine::Rect box = s->boundingBox();
    if (box.size.width <= 0 || box.size.height <= 0 || !box.containsPoint(p)) return {-1, -1};
    return {int((p.x - box.minX()) / box.size.width * float(map.width)),
            int((box.maxY() - p.y) / box.size.height * float(map.height))};
}

// The alpha of the sprite's picture under a point of its parent's space (0 outside its box).
inline int alphaUnder(const engine::Sprite* s, engine::Vec2 p) {
    const auto [x, y] = pixelUnder(s, p);
    return alphaMapOf(s->pictureName()).at(x, y);
}

// Its colour there, 0xRRGGBBAA (0 outside its box).
inline uint32_t colourUnder(const engine::Sprite* s, engine::Vec2 p) {
    const auto [x, y] = pixelUnder(s, p);
    return alphaMapOf(s->pictureName()).colourAt(x, y);
}

inline bool drawsAt(const engine::Sprite* s, engine::Vec2 p) {
    return alphaUnder(s, p) > kOpaqueAlpha;
}

}  // namespace test
