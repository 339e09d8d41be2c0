// The pixels of a built picture, for tests that check what a child sees rather than a box: where
// a picture is opaque, and the colour at a point. Pictures are read from the built asset folder
// at their 1x size (the size the game's boxes come from), decoded with SDL_image as the desktop
// program decodes them. Tests that include this link SDL2_image (see level_pictures.cmake).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

namespace test {

struct PicturePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row by row from the top, four bytes a pixel

    static constexpr int kOpaque = 32;  // alpha above this counts as drawn

    static PicturePixels load(const std::string& name) {
        PicturePixels p;
        const std::string path = std::string(TINYVET_ASSET_DIR) + "/" + name;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            ADD_FAILURE() << name << ": " << IMG_GetError();
            return p;
        }
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        p.width = s->w;
        p.height = s->h;
        p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            std::copy(row, row + p.width * 4, p.rgba.begin() + size_t(y) * size_t(p.width) * 4);
        }
        SDL_FreeSurface(s);
        return p;
    }

    // One channel (0 red .. 3 alpha) at a pixel counted from the top left; 0 outside.
    int at(int x, int y, int channel) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
    }
    int alpha(int x, int y) const { return at(x, y, 3); }
    bool opaque(int x, int y) const { return alpha(x, y) > kOpaque; }

    // The box of the drawn pixels, from the top left: left, top, right, bottom edges (pixels
    // [left, right) x [top, bottom)). Empty (0, 0, 0, 0) when nothing is drawn.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Box opaqueBox() const {
        Box b{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (opaque(x, y)) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                }
        if (b.right == 0) return {};
        return b;
    }
};

// Where a sprite's drawn pixels lie on the layer: the opaque box of its picture placed by the
// sprite's centre anchor, position and scale (y up on the layer, down in the picture).
inline engine::Rect drawnRect(const PicturePixels& p, engine::Vec2 position, float scaleX,
                              float scaleY) {
    const PicturePixels::Box b = p.opaqueBox();
    const float left = position.x + (float(b.left) - float(p.width) / 2) * scaleX;
    const float right = position.x + (float(b.right) - float(p.width) / 2) * scaleX;
    const float top = position.y + (float(p.height) / 2 - float(b.top)) * scaleY;
    const float bottom = position.y + (float(p.height) / 2 - float(b.bottom)) * scaleY;
    return engine::Rect(left, bottom, right - left, top - bottom);
}

}  // namespace test
