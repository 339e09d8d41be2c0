// What a sprite's picture actually draws, for tests of the art in its place: the box of its
// opaque pixels (alpha above 32) and whether a point on screen falls on one.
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

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/sprite.hpp"

namespace test {

struct AlphaMap {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;                  // row by row from the top
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // opaque pixels: [minX, maxX) x [minY, maxY)
    bool anyOpaque = false;
    uint8_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[size_t(y * width + x)];
    }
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
    map.minX = map.width;
    map.minY = map.height;
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            const uint8_t a = pixels[y * rgba->pitch + x * 4 + 3];
            map.alpha[size_t(y * map.width + x)] = a;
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

// The alpha of the sprite's picture under a point of its parent's space (0 outside its box).
inline int alphaUnder(const engine::Sprite* s, engine::Vec2 p) {
    const AlphaMap& map = alphaMapOf(s->pictureName());
    const engine::Rect box = s->boundingBox();
    if (box.size.width <= 0 || box.size.height <= 0) return 0;
    const int x = int((p.x - box.minX()) / box.size.width * float(map.width));
    const int y = int((box.maxY() - p.y) / box.size.height * float(map.height));
    return map.at(x, y);
}

inline bool drawsAt(const engine::Sprite* s, engine::Vec2 p) {
    return alphaUnder(s, p) > kOpaqueAlpha;
}

}  // namespace test
