#include "engine/sdl/mesh_warp.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

// A source pixel put in place of the destination one.
struct Copy {
    static void put(uint32_t& d, uint32_t s) { d = s; }
};

// A source pixel laid over the destination one as SDL's software renderer blends a picture with
// alpha: opaque replaces, clear leaves it, and anything between gives each colour channel
// s * a / 256 + d * (255 - a) / 256, each rounded down, and the alpha a * 255 / 256 + d * (255 -
// a) / 256 the same way. Red and blue go side by side in one product, green in another.
struct Over {
    static void put(uint32_t& d, uint32_t s) {
        const uint32_t a = s >> 24;
        if (a == 255) {
            d = s;
        } else if (a != 0) {
            const uint32_t keep = 255 - a;
            const uint32_t rb = (((s & 0xff00ff) * a >> 8) & 0xff00ff) +
                                (((d & 0xff00ff) * keep >> 8) & 0xff00ff);
            const uint32_t g =
                (((s & 0xff00) * a >> 8) & 0xff00) + (((d & 0xff00) * keep >> 8) & 0xff00);
            const uint32_t alpha = (a * 255 >> 8) + ((d >> 24) * keep >> 8);
            d = rb | g | (alpha << 24);
        }
    }
};

// Fills the destination pixels whose centres lie in triangle abc.
template <class Put>
void warpTriangle(const PixelBuffer& src, const PixelBuffer& dst, const MeshVertex& a,
                  const MeshVertex& b, const MeshVertex& c) {
    const float den = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(den) < 1e-6f) return;
    // The source position as an affine function of the destination position.
    const float dudx = ((b.u - a.u) * (c.y - a.y) - (c.u - a.u) * (b.y - a.y)) / den;
    const float dudy = ((c.u - a.u) * (b.x - a.x) - (b.u - a.u) * (c.x - a.x)) / den;
    const float dvdx = ((b.v - a.v) * (c.y - a.y) - (c.v - a.v) * (b.y - a.y)) / den;
    const float dvdy = ((c.v - a.v) * (b.x - a.x) - (b.v - a.v) * (c.x - a.x)) / den;

    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int y0 = std::max(0, int(std::ceil(minY - 0.5f)));
    const int y1 = std::min(dst.h - 1, int(std::floor(maxY - 0.5f)));
    const MeshVertex* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    constexpr float kFixed = 65536.0f;
    const int32_t stepU = int32_t(dudx * kFixed), stepV = int32_t(dvdx * kFixed);
    const int32_t maxU = int32_t(src.w - 1) << 16, maxV = int32_t(src.h - 1) << 16;
    const int32_t stepDownV = int32_t(dvdy * kFixed);
    for (int y = y0; y <= y1; ++y) {
        const float yc = float(y) + 0.5f;
        float left = 1e30f, right = -1e30f;
        for (const auto& e : edges) {
            const MeshVertex& p = *e[0];
            const MeshVertex& q = *e[1];
            if ((yc < p.y && yc < q.y) || (yc > p.y && yc > q.y) || p.y == q.y) continue;
            const float x = p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        const int x0 = std::max(0, int(std::ceil(left - 0.5f)));
        const int x1 = std::min(dst.w - 1, int(std::floor(right - 0.5f)));
        if (x0 > x1) continue;
        const float xc = float(x0) + 0.5f;
        int32_t u = int32_t((a.u + dudx * (xc - a.x) + dudy * (yc - a.y)) * kFixed);
        int32_t v = int32_t((a.v + dvdx * (xc - a.x) + dvdy * (yc - a.y)) * kFixed);
        uint32_t* out = dst.pixels + size_t(y) * size_t(dst.pitch);
        // The source position moves in a straight line along the span, so when both of its ends
        // lie inside the source, every pixel between does.
        const int32_t lastU = u + stepU * (x1 - x0), lastV = v + stepV * (x1 - x0);
        const bool inside = std::min(u, lastU) >= 0 && std::max(u, lastU) <= maxU &&
                            std::min(v, lastV) >= 0 && std::max(v, lastV) <= maxV;
        if (inside) {
            const uint32_t* pixels = src.pixels;
            const int pitch = src.pitch;
            // Spans are short, too short for the processor to see them coming: the source the
            // next row's span reads is asked for now, while this one is copied.
            const int32_t nextV = std::clamp(v + stepDownV, 0, maxV);
            const uint32_t* ahead = pixels + (nextV >> 16) * pitch + (u >> 16);
            for (int k = 0; k <= x1 - x0 && ahead + k < pixels + src.h * pitch; k += 16)
                __builtin_prefetch(ahead + k);
            for (int x = x0; x <= x1; ++x, u += stepU, v += stepV)
                Put::put(out[x], pixels[(v >> 16) * pitch + (u >> 16)]);
            continue;
        }
        for (int x = x0; x <= x1; ++x, u += stepU, v += stepV) {
            const int32_t cu = std::clamp(u, 0, maxU), cv = std::clamp(v, 0, maxV);
            Put::put(out[x], src.pixels[size_t(cv >> 16) * size_t(src.pitch) + size_t(cu >> 16)]);
        }
    }
}

template <class Put>
void warpAll(const PixelBuffer& source, const PixelBuffer& destination, const MeshVertex* vertices,
             int vertexCount, const int* indices, int indexCount) {
    if (!source.pixels || !destination.pixels || source.w <= 0 || source.h <= 0) return;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        warpTriangle<Put>(source, destination, vertices[a], vertices[b], vertices[c]);
    }
}

}  // namespace

void warpMesh(const PixelBuffer& source, const PixelBuffer& destination, const MeshVertex* vertices,
              int vertexCount, const int* indices, int indexCount) {
    warpAll<Copy>(source, destination, vertices, vertexCount, indices, indexCount);
}

void warpMeshOver(const PixelBuffer& source, const PixelBuffer& destination,
                  const MeshVertex* vertices, int vertexCount, const int* indices, int indexCount) {
    warpAll<Over>(source, destination, vertices, vertexCount, indices, indexCount);
}

}  // namespace engine::sdl
