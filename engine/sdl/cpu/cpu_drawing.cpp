#include "engine/sdl/cpu/cpu_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace engine::sdl {

SDL_Rect roundRect(const SDL_FRect& r) {
    const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    const int x1 = int(std::lround(r.x + r.w)), y1 = int(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect copiedRect(const SDL_FRect& r) {
    return {int(r.x), int(r.y), int(r.w), int(r.h)};
}

CpuDrawing::~CpuDrawing() {
    if (strip_) SDL_DestroyTexture(strip_);
}

// SDL puts a copy on the whole pixels its rectangle's corner and size are cut down to.
bool CpuDrawing::canCopyStretched(SDL_Texture* texture, const SDL_FRect& dst,
                                  const SDL_Rect& frameClip) const {
    SDL_Surface* out = softwareOutput();
    if (!out) return false;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const int w = int(dst.w), h = int(dst.h);
    if (w <= 0 || h <= 0 || (w == tw && h == th)) return false;
    const int x0 = int(std::floor(dst.x)), y0 = int(std::floor(dst.y));
    const int x1 = int(std::ceil(dst.x + dst.w)), y1 = int(std::ceil(dst.y + dst.h));
    return x0 >= std::max(0, frameClip.x) && y0 >= std::max(0, frameClip.y) &&
           x1 <= std::min(out->w, frameClip.x + frameClip.w) &&
           y1 <= std::min(out->h, frameClip.y + frameClip.h);
}

SDL_Texture* CpuDrawing::stretch(SDL_Texture* texture, const SDL_FRect& dst) {
    SDL_Surface* out = softwareOutput();
    const int w = int(dst.w), h = int(dst.h);
    if (!out || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* to =
        SDL_CreateTexture(renderer_, out->format->format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!to) return nullptr;
    // Stretched as SDL would stretch it into the frame: the same copy, at the same size.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_SetRenderTarget(renderer_, to);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_FRect all{0, 0, dst.w, dst.h};
    const bool drawn = SDL_RenderCopyF(renderer_, texture, nullptr, &all) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    if (!drawn) {
        SDL_DestroyTexture(to);
        return nullptr;
    }
    SDL_SetTextureBlendMode(to, SDL_BLENDMODE_NONE);
    return to;
}

bool CpuDrawing::copyStretched(SDL_Texture* stretched, const SDL_FRect& dst) {
    return stretched && SDL_RenderCopyF(renderer_, stretched, nullptr, &dst) == 0;
}

// Whether SDL's copy onto `copied` (already cut to whole pixels) lies wholly in the frame's own
// clip and the output, where SDL neither cuts it nor scales it through a picture of its own.
bool CpuDrawing::insideOutput(const SDL_Rect& copied, const SDL_Rect& frameClip) const {
    SDL_Surface* out = blendableOutput();
    if (!out || copied.w <= 0 || copied.h <= 0) return false;
    return copied.x >= std::max(0, frameClip.x) && copied.y >= std::max(0, frameClip.y) &&
           copied.x + copied.w <= std::min(out->w, frameClip.x + frameClip.w) &&
           copied.y + copied.h <= std::min(out->h, frameClip.y + frameClip.h);
}

bool CpuDrawing::canBlendScaled(SDL_Texture* texture, const SDL_FRect& dst,
                                const SDL_Rect& frameClip) const {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    // Every 32-bit layout with alpha is blended with the same sums, channel by channel; the
    // pixels are read in place, from a streaming texture.
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888 &&
         format != SDL_PIXELFORMAT_RGBA8888 && format != SDL_PIXELFORMAT_BGRA8888) ||
        SDL_GetTextureScaleMode(texture, &scale) != 0 || scale != SDL_ScaleModeNearest)
        return false;
    const SDL_Rect copied = copiedRect(dst);
    // At its own size SDL blits it unscaled, with other sums.
    if (copied.w == tw && copied.h == th) return false;
    return copied.w < 65536 && copied.h < 65536 && tw < 32768 && th < 32768 &&
           insideOutput(copied, frameClip);
}

// SDL's own scaled blend takes the source pixel (posx >> 16, posy >> 16), posx starting at half
// a step and going up a step a pixel, step = (source size << 16) / drawn size; it weighs the
// source's colour by its alpha (times the opacity) and the frame's by what is left, each sum
// rounded down.
bool CpuDrawing::blendScaled(SDL_Texture* texture, const SDL_FRect& dst, Uint8 opacity,
                             const SDL_Rect& clipRect, const Uint32* shownRows) {
    SDL_Surface* out = blendableOutput();
    Uint32 format = 0;
    int tw = 0, th = 0, bits = 0;
    Uint32 rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    if (!out || SDL_QueryTexture(texture, &format, nullptr, &tw, &th) != 0 ||
        !SDL_PixelFormatEnumToMasks(format, &bits, &rMask, &gMask, &bMask, &aMask) || bits != 32 ||
        !aMask)
        return false;
    const SDL_Rect copied = copiedRect(dst);
    if (copied.w <= 0 || copied.h <= 0 || tw <= 0 || th <= 0) return false;
    SDL_Rect r;
    const SDL_Rect bounds{0, 0, out->w, out->h};
    if (!SDL_IntersectRect(&copied, &clipRect, &r) || !SDL_IntersectRect(&r, &bounds, &r))
        return true;
    SDL_RenderFlush(renderer_);
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &locked, &pitch) != 0) return false;
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    // Where each channel sits in the picture's pixels.
    const int rs = __builtin_ctz(rMask), gs = __builtin_ctz(gMask), bs = __builtin_ctz(bMask),
              as = __builtin_ctz(aMask);
    const Uint32 stepX = (Uint32(tw) << 16) / Uint32(copied.w);
    const Uint32 stepY = (Uint32(th) << 16) / Uint32(copied.h);
    const bool keepsAlpha = out->format->Amask != 0;
    const Uint32 o = opacity;
    // The first pixel drawn (from the copy's left) whose source column is at least `column`.
    auto firstAt = [&](Uint32 column) {
        const uint64_t want = uint64_t(column) << 16, start = stepX / 2;
        return want <= start ? 0 : int((want - start + stepX - 1) / stepX);
    };
    for (int y = r.y; y < r.y + r.h; ++y) {
        const Uint32 posY = stepY / 2 + Uint32(y - copied.y) * stepY;
        int x0 = r.x, x1 = r.x + r.w;
        if (shownRows) {
            // Only the pixels taken from the row's shown run can change anything.
            const Uint32 run = shownRows[posY >> 16];
            x0 = std::max(x0, copied.x + firstAt(run >> 16));
            x1 = std::min(x1, copied.x + firstAt(run & 0xffff));
            if (x0 >= x1) continue;
        }
        const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(locked) +
                                                             size_t(posY >> 16) * size_t(pitch));
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                                size_t(y) * size_t(out->pitch));
        Uint32 posX = stepX / 2 + Uint32(x0 - copied.x) * stepX;
        for (int x = x0; x < x1; ++x, posX += stepX) {
            const Uint32 s = from[posX >> 16];
            Uint32 a = (s >> as) & 0xff;
            if (o != 255) a = a * o / 255;
            const Uint32 d = row[x];
            if (a == 0)
                continue;  // the colour stays (the spare byte of a frame without
                           // alpha, which SDL writes as 0 and nobody reads, too)
            Uint32 sr = (s >> rs) & 0xff, sg = (s >> gs) & 0xff, sb = (s >> bs) & 0xff;
            if (a == 255) {
                row[x] = (keepsAlpha ? 0xff000000u : 0u) | (sr << 16) | (sg << 8) | sb;
                continue;
            }
            sr = sr * a / 255, sg = sg * a / 255, sb = sb * a / 255;
            const Uint32 left = 255 - a;
            const Uint32 dr = sr + left * ((d >> 16) & 0xff) / 255;
            const Uint32 dg = sg + left * ((d >> 8) & 0xff) / 255;
            const Uint32 db = sb + left * (d & 0xff) / 255;
            const Uint32 da = keepsAlpha ? a + left * (d >> 24) / 255 : 0;
            row[x] = (da << 24) | (dr << 16) | (dg << 8) | db;
        }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    SDL_UnlockTexture(texture);
    return true;
}

// The pixels the software renderer draws into while no offscreen target is set: the window's
// own surface, or the one it was made on (setOutputSurface). Null if neither is known.
SDL_Surface* CpuDrawing::softwareOutput() const {
    if (SDL_GetRenderTarget(renderer_)) return nullptr;
    if (outputSurface_) return outputSurface_;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) return SDL_GetWindowSurface(window);
    return nullptr;
}

// The software renderer's pixels, where they are 32-bit with red, green and blue in the usual
// bytes (the layouts our own blending writes); else null.
SDL_Surface* CpuDrawing::blendableOutput() const {
    SDL_Surface* out = softwareOutput();
    if (!out || !out->pixels || out->format->BytesPerPixel != 4 || out->format->Rmask != 0xff0000 ||
        out->format->Gmask != 0xff00 || out->format->Bmask != 0xff)
        return nullptr;
    return out;
}

bool CpuDrawing::fillSeeThrough(SDL_Color colour, Uint8 opacity, const SDL_FRect& where,
                                const SDL_Rect& clip) {
    return blendInPlace(colour, opacity, where, clip) ||
           (opacity == 255 && drawStrips(colour, colour.a, where));
}

// A see-through colour blended straight into the software renderer's pixels, with the sums SDL's
// own blitter does for drawStrips' copies (so the same pixels), several pixels at a time.
// Only for 32-bit outputs with red, green and blue in the usual bytes; false for anything else.
bool CpuDrawing::blendInPlace(SDL_Color colour, Uint8 opacity, const SDL_FRect& where,
                              const SDL_Rect& clip) {
    SDL_Surface* out = blendableOutput();
    if (!out) return false;
    SDL_Rect r = copiedRect(where);
    const SDL_Rect bounds{0, 0, out->w, out->h};
    if (!SDL_IntersectRect(&r, &clip, &r) || !SDL_IntersectRect(&r, &bounds, &r)) return true;
    // What was asked for before has to be in the pixels first.
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    const Uint32 s = (Uint32(colour.r) << 16) | (Uint32(colour.g) << 8) | colour.b;
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                                size_t(y) * size_t(out->pitch)) +
                      r.x;
        blendColourRow(row, r.w, s, colour.a, opacity);
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return true;
}

// The software renderer fills a see-through rectangle a pixel at a time, but blends an opaque
// picture with an overall opacity two pixels at a time: so a see-through colour is drawn as a
// strip of that colour, opaque, copied down the rectangle at its opacity.
bool CpuDrawing::drawStrips(SDL_Color colour, Uint8 alpha, const SDL_FRect& where) {
    const SDL_Rect r = copiedRect(where);
    if (r.w <= 0 || r.h <= 0) return true;
    if (!strip_ || stripW_ < r.w ||
        std::tie(stripColour_.r, stripColour_.g, stripColour_.b) !=
            std::tie(colour.r, colour.g, colour.b)) {
        if (!strip_ || stripW_ < r.w) {
            if (strip_) SDL_DestroyTexture(strip_);
            strip_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, r.w, kStripRows);
            stripW_ = r.w, stripH_ = kStripRows;
            if (!strip_) return false;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(strip_, nullptr, &pixels, &pitch) != 0) return false;
        const Uint32 rgb = (Uint32(colour.r) << 16) | (Uint32(colour.g) << 8) | colour.b;
        for (int y = 0; y < stripH_; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + size_t(y) * size_t(pitch));
            std::fill(row, row + stripW_, rgb);
        }
        SDL_UnlockTexture(strip_);
        stripColour_ = colour;
        SDL_SetTextureBlendMode(strip_, SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureAlphaMod(strip_, alpha);
    for (int y = r.y; y < r.y + r.h; y += kStripRows) {
        const int rows = std::min(kStripRows, r.y + r.h - y);
        const SDL_Rect from{0, 0, r.w, rows};
        const SDL_Rect to{r.x, y, r.w, rows};
        SDL_RenderCopy(renderer_, strip_, &from, &to);
    }
    return true;
}

// The middle is copied without blending (the same pixels, several times cheaper on the software
// renderer) and only the frame around it is blended.
bool CpuDrawing::copyAroundCore(SDL_Texture* texture, const SDL_FRect& dst, const SDL_Rect& core) {
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (dst.w != float(tw) || dst.h != float(th) || dst.x != std::floor(dst.x) ||
        dst.y != std::floor(dst.y))
        return false;
    const int x = int(dst.x), y = int(dst.y);
    auto copy = [&](const SDL_Rect& part) {
        if (part.w <= 0 || part.h <= 0) return;
        const SDL_Rect to{x + part.x, y + part.y, part.w, part.h};
        SDL_RenderCopy(renderer_, texture, &part, &to);
    };
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    copy(core);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const int right = core.x + core.w, bottom = core.y + core.h;
    copy({0, 0, tw, core.y});
    copy({0, bottom, tw, th - bottom});
    copy({0, core.y, core.x, core.h});
    copy({right, core.y, tw - right, core.h});
    return true;
}

// The software renderer blends a textured triangle a pixel at a time, several times slower than
// it copies. There the children's picture is read back and copied through the mesh on the CPU:
// straight into the frame where the renderer draws into plain pixels, else into a picture with
// room for the wave's reach, which is then blended in ordinary copies.
bool CpuDrawing::readBack(SDL_Texture* drawn, int w, int h, const WaveMesh& mesh,
                          const SDL_Rect& clip) {
    if (drawnPixels_.size() < size_t(w) * size_t(h)) drawnPixels_.resize(size_t(w) * size_t(h));
    drawnW_ = w, drawnH_ = h;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, drawn);
    const SDL_Rect used{0, 0, w, h};
    const bool read = SDL_RenderReadPixels(renderer_, &used, SDL_PIXELFORMAT_ARGB8888,
                                           drawnPixels_.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, &clip);
    if (!read) return false;
    markCells(mesh);
    findClearTiles({drawnPixels_.data(), w, h, w}, clearTileBytes_, clearTiles_);
    return true;
}

// What each cell of the mesh, row by row, shows of the children's picture: nothing (every pixel
// of the cell, and of a pixel's border around it, fully see-through), only opaque pixels, or some
// of each.
void CpuDrawing::markCells(const WaveMesh& mesh) {
    const int w = drawnW_, h = drawnH_;
    const int row = mesh.across + 1;
    cells_.clear();
    for (int r = 0; r < mesh.down; ++r) {
        const int y0 = std::max(0, int(mesh.vertices[r * row].v) - 1);
        const int y1 = std::min(h, int(mesh.vertices[(r + 1) * row].v) + 2);
        for (int i = 0; i < mesh.across; ++i) {
            const int x0 = std::max(0, int(mesh.vertices[i].u) - 1);
            const int x1 = std::min(w, int(mesh.vertices[i + 1].u) + 2);
            Uint32 any = 0, all = 0xff;
            for (int y = y0; y < y1; ++y) {
                const Uint32* pixels = drawnPixels_.data() + size_t(y) * size_t(w);
                for (int x = x0; x < x1; ++x) any |= pixels[x] >> 24, all &= pixels[x] >> 24;
            }
            cells_.push_back(any == 0 ? Cell::Empty : all == 0xff ? Cell::Opaque : Cell::Mixed);
        }
    }
}

// Cells with nothing in them would only copy see-through pixels over the cleared ones; those
// with only opaque pixels may copy without looking at each pixel's alpha.
void CpuDrawing::splitCells(const WaveMesh& mesh) {
    warpIndices_.clear();
    opaqueIndices_.clear();
    for (size_t cell = 0; cell < cells_.size(); ++cell) {
        if (cells_[cell] == Cell::Empty) continue;
        auto& into = cells_[cell] == Cell::Opaque ? opaqueIndices_ : warpIndices_;
        into.insert(into.end(), mesh.indices + cell * 6, mesh.indices + cell * 6 + 6);
    }
}

bool CpuDrawing::canWarpIntoFrame(const WaveMesh& mesh) const {
    return mesh.opacity == 255 && blendableOutput();
}

// Each pixel of the children's picture is laid over the frame's as the renderer would blend it.
bool CpuDrawing::warpIntoFrame(const WaveMesh& mesh, const SDL_Rect& clipRect) {
    SDL_Surface* out = blendableOutput();
    if (!out) return false;
    SDL_Rect clip = clipRect;
    const SDL_Rect bounds{0, 0, out->w, out->h};
    if (!SDL_IntersectRect(&clip, &bounds, &clip)) return true;
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    const int count = (mesh.across + 1) * (mesh.down + 1);
    shifted_.clear();
    for (int k = 0; k < count; ++k) {
        const MeshVertex& m = mesh.vertices[k];
        shifted_.push_back({m.x - float(clip.x), m.y - float(clip.y), m.u, m.v});
    }
    splitCells(mesh);
    const int pitch = out->pitch / 4;
    Uint32* corner =
        static_cast<Uint32*>(out->pixels) + size_t(clip.y) * size_t(pitch) + size_t(clip.x);
    const PixelBuffer from{drawnPixels_.data(), drawnW_, drawnH_, drawnW_};
    const PixelBuffer to{corner, clip.w, clip.h, pitch};
    if (referenceOnly())
        warpMeshOver(from, to, shifted_.data(), count, opaqueIndices_.data(),
                     int(opaqueIndices_.size()));
    else
        warpMesh(from, to, shifted_.data(), count, opaqueIndices_.data(),
                 int(opaqueIndices_.size()));
    warpMeshOver(from, to, shifted_.data(), count, warpIndices_.data(), int(warpIndices_.size()),
                 &clearTiles_);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return true;
}

SDL_Point CpuDrawing::warpedSize(const WaveMesh& mesh) const {
    return {drawnW_ + 2 * mesh.reachX, drawnH_ + 2 * mesh.reachY};
}

bool CpuDrawing::warpThroughPicture(const WaveMesh& mesh, SDL_Texture* warped) {
    // Every cell that shows something is copied into the picture blended afterwards.
    splitCells(mesh);
    warpIndices_.insert(warpIndices_.end(), opaqueIndices_.begin(), opaqueIndices_.end());
    const int mx = mesh.reachX, my = mesh.reachY;
    const SDL_Point size = warpedSize(mesh);
    const int ww = size.x, wh = size.y;
    const int row = mesh.across + 1;
    auto cellX = [&](int i) { return mesh.vertices[i].u; };
    auto cellY = [&](int r) { return mesh.vertices[r * row].v; };

    // The picture is cleared and blended in bands, one per row of cells, each as wide as what
    // the cells of its row and the rows beside it (the wave moves less than a cell) can reach.
    bands_.clear();
    for (int r = 0; r < mesh.down; ++r) {
        int first = mesh.across, last = -1;
        for (int rr = std::max(0, r - 1); rr < std::min(mesh.down, r + 2); ++rr)
            for (int i = 0; i < mesh.across; ++i)
                if (cells_[size_t(rr * mesh.across + i)] != Cell::Empty) {
                    first = std::min(first, i);
                    last = std::max(last, i);
                }
        if (last < 0) continue;
        // In the warped picture's pixels, whose corner is (mx, my) up and left of the children's.
        const int y0 = r == 0 ? 0 : int(std::floor(cellY(r))) + my;
        const int y1 = r + 1 == mesh.down ? wh : int(std::floor(cellY(r + 1))) + my;
        const int x0 = std::max(0, int(std::floor(cellX(first))) - 1);
        const int x1 = std::min(ww, int(std::ceil(cellX(last + 1))) + 2 * mx + 1);
        if (y1 > y0 && x1 > x0) bands_.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    if (bands_.empty()) return true;

    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect locked{0, 0, ww, wh};
    if (SDL_LockTexture(warped, &locked, &pixels, &pitch) != 0) return false;
    for (const SDL_Rect& band : bands_)
        for (int y = band.y; y < band.y + band.h; ++y)
            std::memset(
                static_cast<Uint8*>(pixels) + size_t(y) * size_t(pitch) + size_t(band.x) * 4, 0,
                size_t(band.w) * 4);
    // The warped picture's corner in the frame.
    const float ox = mesh.left - float(mx), oy = mesh.top - float(my);
    const int count = (mesh.across + 1) * (mesh.down + 1);
    shifted_.clear();
    for (int k = 0; k < count; ++k) {
        const MeshVertex& m = mesh.vertices[k];
        shifted_.push_back({m.x - ox, m.y - oy, m.u, m.v});
    }
    warpMesh({drawnPixels_.data(), drawnW_, drawnH_, drawnW_},
             {static_cast<Uint32*>(pixels), ww, wh, pitch / 4}, shifted_.data(), count,
             warpIndices_.data(), int(warpIndices_.size()));
    SDL_UnlockTexture(warped);

    SDL_SetTextureBlendMode(warped, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(warped, mesh.opacity);
    for (const SDL_Rect& band : bands_) {
        const SDL_FRect to{ox + float(band.x), oy + float(band.y), float(band.w), float(band.h)};
        SDL_RenderCopyF(renderer_, warped, &band, &to);
    }
    return true;
}

}  // namespace engine::sdl
