#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sdl/cpu/cpu_drawing.hpp"

#if TINYVET_X86
#include <immintrin.h>
#endif

namespace engine::sdl {
namespace {

// Each destination pixel is the mean of the four source pixels around the point its centre maps
// to, each weighed by how near that point lies (in 64ths of a pixel; across first, then down,
// each channel rounded down): a picture moved by a fraction of a pixel keeps its soft edges
// instead of stepping.
constexpr int kWeightBits = 6;
constexpr int kWeightShift = 16 - kWeightBits;  // 16.16 fixed point to 64ths
constexpr uint32_t kWeightOne = 1u << kWeightBits, kWeightMask = kWeightOne - 1;

// Two pixels mixed channel by channel, b weighing f / 64: red and blue side by side in one
// product, alpha and green in another.
uint32_t mixPixels(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = kWeightOne - f;
    const uint32_t rb = (((a & 0xff00ff) * g + (b & 0xff00ff) * f) >> kWeightBits) & 0xff00ff;
    const uint32_t ag =
        ((((a >> 8) & 0xff00ff) * g + ((b >> 8) & 0xff00ff) * f) >> kWeightBits) & 0xff00ff;
    return rb | ag << 8;
}

// The source at (u, v), the corner of the four pixels mixed (16.16 fixed point, the pixel
// centres at whole numbers), held inside the source.
uint32_t sampleClamped(const PixelBuffer& src, int32_t u, int32_t v) {
    const int32_t cu = std::clamp(u, 0, int32_t(src.w - 1) << 16);
    const int32_t cv = std::clamp(v, 0, int32_t(src.h - 1) << 16);
    const int x0 = cu >> 16, y0 = cv >> 16;
    const int x1 = std::min(x0 + 1, src.w - 1), y1 = std::min(y0 + 1, src.h - 1);
    const uint32_t fx = uint32_t(cu >> kWeightShift) & kWeightMask;
    const uint32_t fy = uint32_t(cv >> kWeightShift) & kWeightMask;
    const uint32_t* top = src.pixels + size_t(y0) * size_t(src.pitch);
    const uint32_t* bottom = src.pixels + size_t(y1) * size_t(src.pitch);
    return mixPixels(mixPixels(top[x0], top[x1], fx), mixPixels(bottom[x0], bottom[x1], fx), fy);
}

// The same where the four pixels are surely inside the source.
uint32_t sampleInside(const uint32_t* pixels, int pitch, int32_t u, int32_t v) {
    const uint32_t* at = pixels + (v >> 16) * pitch + (u >> 16);
    const uint32_t fx = uint32_t(u >> kWeightShift) & kWeightMask;
    const uint32_t fy = uint32_t(v >> kWeightShift) & kWeightMask;
    return mixPixels(mixPixels(at[0], at[1], fx), mixPixels(at[pitch], at[pitch + 1], fx), fy);
}

// A span of a triangle: n destination pixels from `out`, whose source corners (see
// sampleInside) start at (u, v) and step by (du, dv), in 16.16 fixed point, all with their four
// pixels inside the source.
struct Span {
    const uint32_t* pixels;
    int pitch;
    uint32_t* out;
    int n;
    int32_t u, v, du, dv;
    const ClearTiles* tiles;  // may be null
};

// Whether the four source pixels of every corner on the straight line from (u0, v0) to (u1, v1)
// (16.16 fixed point, each with its four pixels inside the source) lie in clear tiles.
bool clearAlong(const ClearTiles* tiles, int32_t u0, int32_t v0, int32_t u1, int32_t v1) {
    if (!tiles || !tiles->clear) return false;
    constexpr int kShift = 16 + kClearTileShift;
    constexpr int32_t kNext = 1 << 16;  // the pixels right of and below a corner
    const int tx0 = std::min(u0, u1) >> kShift, tx1 = (std::max(u0, u1) + kNext) >> kShift;
    const int ty0 = std::min(v0, v1) >> kShift, ty1 = (std::max(v0, v1) + kNext) >> kShift;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            if (!tiles->clear[size_t(ty) * size_t(tiles->columns) + size_t(tx)]) return false;
    return true;
}

#if TINYVET_X86
// Whether the source pixels at the positions k0..k1 of the span all lie in clear tiles.
bool allClear(const Span& s, int k0, int k1) {
    return clearAlong(s.tiles, s.u + s.du * k0, s.v + s.dv * k0, s.u + s.du * k1, s.v + s.dv * k1);
}

// Eight source positions of a span at a time, and the pixels there.
struct EightPositions {
    __m256i u, v, du, dv, pitch;
};

__attribute__((target("avx2"))) EightPositions startEight(const Span& s) {
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return {
        _mm256_add_epi32(_mm256_set1_epi32(s.u), _mm256_mullo_epi32(step, _mm256_set1_epi32(s.du))),
        _mm256_add_epi32(_mm256_set1_epi32(s.v), _mm256_mullo_epi32(step, _mm256_set1_epi32(s.dv))),
        _mm256_set1_epi32(s.du * 8), _mm256_set1_epi32(s.dv * 8), _mm256_set1_epi32(s.pitch)};
}

// The lanes of the span's last, short group of eight that are in the span (all of a whole group).
__attribute__((target("avx2"))) __m256i lanesIn(int left) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
}

// Byte pairs multiplied by their weights and summed, back to a channel's range.
__attribute__((target("avx2"))) __m256i across(__m256i pairs, __m256i w) {
    return _mm256_srli_epi16(_mm256_maddubs_epi16(pairs, w), kWeightBits);
}

// Eight corners' four pixels mixed as sampleInside does, channel by channel: the two pixels'
// bytes side by side, each pair multiplied by its weights and summed in one step, across and
// then down. `wx` and `wy` hold for each pixel (g, f) = (64 - f, f) as bytes, twice over.
__attribute__((target("avx2"))) __m256i mixFour(__m256i p00, __m256i p10, __m256i p01, __m256i p11,
                                                __m256i wx, __m256i wy) {
    const __m256i xLo = _mm256_unpacklo_epi32(wx, wx), xHi = _mm256_unpackhi_epi32(wx, wx);
    const __m256i yLo = _mm256_unpacklo_epi32(wy, wy), yHi = _mm256_unpackhi_epi32(wy, wy);
    const __m256i topLo = across(_mm256_unpacklo_epi8(p00, p10), xLo);
    const __m256i topHi = across(_mm256_unpackhi_epi8(p00, p10), xHi);
    const __m256i bottomLo = across(_mm256_unpacklo_epi8(p01, p11), xLo);
    const __m256i bottomHi = across(_mm256_unpackhi_epi8(p01, p11), xHi);
    // Each channel's top and bottom values side by side as bytes, mixed the same way.
    const __m256i lo = across(_mm256_or_si256(topLo, _mm256_slli_epi16(bottomLo, 8)), yLo);
    const __m256i hi = across(_mm256_or_si256(topHi, _mm256_slli_epi16(bottomHi, 8)), yHi);
    return _mm256_packus_epi16(lo, hi);
}
// Each lane's weight f (0 to 63) as the byte pairs (64 - f, f) that mixEight takes.
__attribute__((target("avx2"))) __m256i pairWeights(__m256i f) {
    const __m256i pair = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(int(kWeightOne)), f),
                                         _mm256_slli_epi32(f, 8));
    return _mm256_or_si256(pair, _mm256_slli_epi32(pair, 16));
}

// The mixed source pixels of the next eight corners (zero in lanes outside the span).
__attribute__((target("avx2"))) __m256i gatherEight(const Span& s, EightPositions& p, __m256i in) {
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(p.v, 16), p.pitch),
                                        _mm256_srai_epi32(p.u, 16));
    const __m256i mask = _mm256_set1_epi32(int(kWeightMask));
    const __m256i wx = pairWeights(_mm256_and_si256(_mm256_srli_epi32(p.u, kWeightShift), mask));
    const __m256i wy = pairWeights(_mm256_and_si256(_mm256_srli_epi32(p.v, kWeightShift), mask));
    p.u = _mm256_add_epi32(p.u, p.du);
    p.v = _mm256_add_epi32(p.v, p.dv);
    const auto* pixels = reinterpret_cast<const int*>(s.pixels);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i below = _mm256_add_epi32(at, p.pitch);
    __m256i p00, p10, p01, p11;
    // Where the wave barely stretches the picture the eight corners usually lie side by side on
    // one row: their pixels are then read as they lie, without gathering them one by one.
    const int first = _mm256_cvtsi256_si32(at);
    const __m256i inRow =
        _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // (The lanes past the span are not read.)
    const bool all = _mm256_movemask_epi8(in) == -1;
    if (_mm256_testz_si256(_mm256_andnot_si256(_mm256_cmpeq_epi32(at, inRow), in), in)) {
        const int* row = pixels + first;
        if (all) {
            p00 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
            p10 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 1));
            p01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + s.pitch));
            p11 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + s.pitch + 1));
        } else {
            p00 = _mm256_maskload_epi32(row, in), p10 = _mm256_maskload_epi32(row + 1, in);
            p01 = _mm256_maskload_epi32(row + s.pitch, in);
            p11 = _mm256_maskload_epi32(row + s.pitch + 1, in);
        }
    } else if (all) {
        p00 = _mm256_i32gather_epi32(pixels, at, 4);
        p10 = _mm256_i32gather_epi32(pixels, _mm256_add_epi32(at, one), 4);
        p01 = _mm256_i32gather_epi32(pixels, below, 4);
        p11 = _mm256_i32gather_epi32(pixels, _mm256_add_epi32(below, one), 4);
    } else {
        const __m256i zero = _mm256_setzero_si256();
        p00 = _mm256_mask_i32gather_epi32(zero, pixels, at, in, 4);
        p10 = _mm256_mask_i32gather_epi32(zero, pixels, _mm256_add_epi32(at, one), in, 4);
        p01 = _mm256_mask_i32gather_epi32(zero, pixels, below, in, 4);
        p11 = _mm256_mask_i32gather_epi32(zero, pixels, _mm256_add_epi32(below, one), in, 4);
    }
    return mixFour(p00, p10, p01, p11, wx, wy);
}
// Two pixels' worth of each 128-bit half, a channel to each 16-bit lane: s * m / 256 + d * (255 -
// a) / 256, where m is a for the colours and 255 for the alpha.
__attribute__((target("avx2"))) __m256i mixLanes(__m256i s, __m256i d, __m256i a,
                                                 __m256i alphaLanes) {
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i mine = _mm256_mullo_epi16(s, _mm256_or_si256(a, alphaLanes));
    return _mm256_add_epi16(_mm256_srli_epi16(mine, 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, keep), 8));
}
#endif

// A source pixel put in place of the destination one.
struct Copy {
    static void put(uint32_t& d, uint32_t s) { d = s; }
#if TINYVET_X86
    // How many of the span's first pixels were done eight at a time (all of them).
    __attribute__((target("avx2"))) static int eightAtATime(const Span& s) {
        EightPositions p = startEight(s);
        for (int x = 0; x < s.n; x += 8) {
            const __m256i in = lanesIn(s.n - x);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(s.out + x), in, gatherEight(s, p, in));
        }
        return s.n;
    }
#endif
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
            const uint32_t rb =
                (((s & 0xff00ff) * a >> 8) & 0xff00ff) + (((d & 0xff00ff) * keep >> 8) & 0xff00ff);
            const uint32_t g =
                (((s & 0xff00) * a >> 8) & 0xff00) + (((d & 0xff00) * keep >> 8) & 0xff00);
            const uint32_t alpha = (a * 255 >> 8) + ((d >> 24) * keep >> 8);
            d = rb | g | (alpha << 24);
        }
    }
#if TINYVET_X86
    // The same sums in 16-bit lanes, a pixel's four channels side by side; eight pixels that are
    // all clear are skipped and eight all opaque are stored as they are.
    __attribute__((target("avx2"))) static int eightAtATime(const Span& s) {
        EightPositions p = startEight(s);
        const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
        // The alpha channel's own multiplier is 255, not a.
        const __m256i alphaLanes =
            _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
        for (int x = 0; x < s.n; x += 8) {
            // Eight that can only find clear pixels are not read at all.
            if (allClear(s, x, std::min(x + 7, s.n - 1))) {
                p.u = _mm256_add_epi32(p.u, p.du);
                p.v = _mm256_add_epi32(p.v, p.dv);
                continue;
            }
            // Lanes past the span read nothing and count as clear.
            const __m256i in = lanesIn(s.n - x);
            const __m256i src = gatherEight(s, p, in);
            const __m256i a = _mm256_srli_epi32(src, 24);
            const __m256i clear = _mm256_cmpeq_epi32(a, zero), opaque = _mm256_cmpeq_epi32(a, full);
            if (_mm256_movemask_epi8(clear) == -1) continue;
            auto* at = reinterpret_cast<int*>(s.out + x);
            if (_mm256_movemask_epi8(opaque) == -1) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), src);
                continue;
            }
            const __m256i dst = _mm256_maskload_epi32(at, in);
            const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));  // a in both halves
            const __m256i aLo = _mm256_unpacklo_epi32(a2, a2), aHi = _mm256_unpackhi_epi32(a2, a2);
            const __m256i lo = mixLanes(_mm256_unpacklo_epi8(src, zero),
                                        _mm256_unpacklo_epi8(dst, zero), aLo, alphaLanes);
            const __m256i hi = mixLanes(_mm256_unpackhi_epi8(src, zero),
                                        _mm256_unpackhi_epi8(dst, zero), aHi, alphaLanes);
            __m256i mixed = _mm256_packus_epi16(lo, hi);
            mixed = _mm256_blendv_epi8(mixed, src, opaque);
            mixed = _mm256_blendv_epi8(mixed, dst, clear);
            _mm256_maskstore_epi32(at, in, mixed);
        }
        return s.n;
    }
#endif
};

// A triangle ready to be filled a row at a time: the source position as an affine function of
// the destination position, and the rows whose pixel centres it may hold.
struct Triangle {
    const MeshVertex* corner[3];
    float dudx, dudy, dvdx, dvdy;
    int y0, y1;
    // Its three edges, as where each crosses a row: x = x0 + (y - y0) * slope for y in [top,
    // bottom]. A level edge crosses none.
    struct Edge {
        float x0, y0, slope, top, bottom;
    } edges[3];
    int edgeCount;
};

int floorToInt(float f) {
    const int i = int(f);
    return i - (f < float(i));
}

bool setUp(const PixelBuffer& dst, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
           Triangle& t) {
    const float den = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(den) < 1e-6f) return false;
    t.corner[0] = &a, t.corner[1] = &b, t.corner[2] = &c;
    t.dudx = ((b.u - a.u) * (c.y - a.y) - (c.u - a.u) * (b.y - a.y)) / den;
    t.dudy = ((c.u - a.u) * (b.x - a.x) - (b.u - a.u) * (c.x - a.x)) / den;
    t.dvdx = ((b.v - a.v) * (c.y - a.y) - (c.v - a.v) * (b.y - a.y)) / den;
    t.dvdy = ((c.v - a.v) * (b.x - a.x) - (b.v - a.v) * (c.x - a.x)) / den;
    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    t.y0 = std::max(0, int(std::ceil(minY - 0.5f)));
    t.y1 = std::min(dst.h - 1, int(std::ceil(maxY - 0.5f)) - 1);
    t.edgeCount = 0;
    for (int e = 0; e < 3; ++e) {
        const MeshVertex& p = *t.corner[e];
        const MeshVertex& q = *t.corner[(e + 1) % 3];
        if (p.y == q.y) continue;
        t.edges[t.edgeCount++] = {p.x, p.y, (q.x - p.x) / (q.y - p.y), std::min(p.y, q.y),
                                  std::max(p.y, q.y)};
    }
    return t.y0 <= t.y1;
}

// Fills the pixels of destination row y whose centres lie in the triangle. A centre exactly on
// its right or bottom edge is left to the triangle beyond, so two triangles sharing an edge never
// both lay a pixel over the frame.
template <class Put>
void fillRow(const PixelBuffer& src, const PixelBuffer& dst, const Triangle& t, int y, bool wide,
             const ClearTiles* tiles) {
    const MeshVertex& a = *t.corner[0];
    const float yc = float(y) + 0.5f;
    float left = 1e30f, right = -1e30f;
    for (int e = 0; e < t.edgeCount; ++e) {
        const Triangle::Edge& edge = t.edges[e];
        if (yc < edge.top || yc > edge.bottom) continue;
        const float x = edge.x0 + (yc - edge.y0) * edge.slope;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    if (left > right) return;
    const int x0 = std::max(0, -floorToInt(0.5f - left));
    const int x1 = std::min(dst.w - 1, -floorToInt(0.5f - right) - 1);
    if (x0 > x1) return;
    constexpr float kFixed = 65536.0f;
    const int32_t stepU = int32_t(t.dudx * kFixed), stepV = int32_t(t.dvdx * kFixed);
    // The corner of the four source pixels a destination pixel mixes: half a pixel up and left
    // of where its centre maps to, and half a weight step on, so the weights are the nearest
    // 64ths (a picture left where it is keeps its own pixels, whatever the float sums round).
    const float xc = float(x0) + 0.5f;
    constexpr int32_t kHalfStep = 1 << (kWeightShift - 1);
    int32_t u =
        int32_t((a.u + t.dudx * (xc - a.x) + t.dudy * (yc - a.y) - 0.5f) * kFixed) + kHalfStep;
    int32_t v =
        int32_t((a.v + t.dvdx * (xc - a.x) + t.dvdy * (yc - a.y) - 0.5f) * kFixed) + kHalfStep;
    // The last corners whose four pixels are all inside the source.
    const int32_t maxU = (int32_t(src.w - 1) << 16) - 1, maxV = (int32_t(src.h - 1) << 16) - 1;
    uint32_t* out = dst.pixels + size_t(y) * size_t(dst.pitch);
    // Where the four pixels reach past the source it is held at its edge. The corner moves in a
    // straight line along the span, so that can only be at the span's ends: those pixels are
    // done one by one, and everything between in one go.
    auto outside = [&](int x) {
        const int32_t pu = u + stepU * (x - x0), pv = v + stepV * (x - x0);
        return pu < 0 || pu > maxU || pv < 0 || pv > maxV;
    };
    auto clamped = [&](int x) {
        Put::put(out[x], sampleClamped(src, u + stepU * (x - x0), v + stepV * (x - x0)));
    };
    int first = x0, last = x1;
    for (; first <= last && outside(first); ++first) clamped(first);
    for (; last >= first && outside(last); --last) clamped(last);
    if (first > last) return;
    u += stepU * (first - x0), v += stepV * (first - x0);
    // A row whose source is all clear tiles leaves the frame as it is.
    if (clearAlong(tiles, u, v, u + stepU * (last - first), v + stepV * (last - first))) return;
    const uint32_t* pixels = src.pixels;
    const int pitch = src.pitch;
    // The next row's span reads and writes about the same columns one row down: asked for now,
    // they arrive while this row is done.
    if (y + 1 < dst.h && (v >> 16) + 2 < src.h) {
        const uint32_t* below = pixels + ((v >> 16) + 2) * pitch + (u >> 16);
        uint32_t* next = out + dst.pitch + first;
        for (int k = 0; k <= last - first; k += 16) {
            __builtin_prefetch(below + std::min(k, src.w - 1 - (u >> 16)));
            __builtin_prefetch(next + k, 1);
        }
    }
    int x = first;
#if TINYVET_X86
    if (wide) {
        const int done = Put::eightAtATime(
            {pixels, pitch, out + first, last - first + 1, u, v, stepU, stepV, tiles});
        x += done, u += stepU * done, v += stepV * done;
    }
#else
    (void)wide;
#endif
    for (; x <= last; ++x, u += stepU, v += stepV)
        Put::put(out[x], sampleInside(pixels, pitch, u, v));
}

template <class Put>
void warpAll(const PixelBuffer& source, const PixelBuffer& destination, const MeshVertex* vertices,
             int vertexCount, const int* indices, int indexCount, const ClearTiles* tiles) {
    if (!source.pixels || !destination.pixels || source.w <= 0 || source.h <= 0) return;
    const bool wide = cpuHasAvx2() && !referenceOnly();
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        Triangle t;
        if (!setUp(destination, vertices[a], vertices[b], vertices[c], t)) continue;
        for (int y = t.y0; y <= t.y1; ++y) fillRow<Put>(source, destination, t, y, wide, tiles);
    }
}

}  // namespace

void warpMesh(const PixelBuffer& source, const PixelBuffer& destination, const MeshVertex* vertices,
              int vertexCount, const int* indices, int indexCount) {
    warpAll<Copy>(source, destination, vertices, vertexCount, indices, indexCount, nullptr);
}

void warpMeshOver(const PixelBuffer& source, const PixelBuffer& destination,
                  const MeshVertex* vertices, int vertexCount, const int* indices, int indexCount,
                  const ClearTiles* tiles) {
    if (tiles && (tiles->columns != (source.w + kClearTile - 1) / kClearTile ||
                  tiles->rows != (source.h + kClearTile - 1) / kClearTile))
        tiles = nullptr;  // not this source's
    if (referenceOnly()) tiles = nullptr;
    warpAll<Over>(source, destination, vertices, vertexCount, indices, indexCount, tiles);
}

void findClearTiles(const PixelBuffer& source, std::vector<uint8_t>& clear, ClearTiles& tiles) {
    tiles.columns = (source.w + kClearTile - 1) / kClearTile;
    tiles.rows = (source.h + kClearTile - 1) / kClearTile;
    clear.assign(size_t(tiles.columns) * size_t(tiles.rows), 1);
    for (int y = 0; y < source.h; ++y) {
        const uint32_t* row = source.pixels + size_t(y) * size_t(source.pitch);
        uint8_t* tileRow = clear.data() + size_t(y >> kClearTileShift) * size_t(tiles.columns);
        for (int x = 0; x < source.w; ++x)
            if (row[x] >> 24) tileRow[x >> kClearTileShift] = 0;
    }
    tiles.clear = clear.data();
}

}  // namespace engine::sdl
