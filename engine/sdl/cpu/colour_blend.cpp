#include <algorithm>

#include "engine/sdl/cpu/cpu_drawing.hpp"

#if TINYVET_X86
#include <immintrin.h>
#endif

namespace engine::sdl {
namespace {

// Red and blue side by side in one product, green in another: SDL's own way of doing it a pixel
// at a time, and equal to (d * (256 - a) + c * a) >> 8 for every channel.
uint32_t blendPixel(uint32_t d, uint32_t rgb, uint32_t a) {
    const uint32_t dRB = d & 0xff00ff, dG = d & 0xff00;
    return ((dRB + (((rgb & 0xff00ff) - dRB) * a >> 8)) & 0xff00ff) |
           ((dG + (((rgb & 0xff00) - dG) * a >> 8)) & 0xff00) | 0xff000000;
}

#if TINYVET_X86
// Each channel widened to 16 bits, where d * (256 - a) + c * a never overflows.
__attribute__((target("avx2"))) int blendEight(uint32_t* pixels, int count, uint32_t rgb,
                                               uint32_t a) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keep = _mm256_set1_epi16(short(256 - a));
    const __m256i added = _mm256_mullo_epi16(
        _mm256_unpacklo_epi8(_mm256_set1_epi32(int(rgb)), zero), _mm256_set1_epi16(short(a)));
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + x);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep), added), 8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep), added), 8);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    return x;
}
#endif

// At an opacity below 255 SDL weighs the picture's alpha by it first and then divides by 255
// throughout: what a channel keeps depends only on its own value, so it is looked up.
void blendFadedRow(uint32_t* pixels, int count, uint32_t rgb, uint32_t alpha, uint32_t opacity) {
    const uint32_t a = alpha * opacity / 255;
    if (a == 0) return;
    uint8_t keep[256];
    for (uint32_t d = 0; d < 256; ++d) keep[d] = uint8_t((255 - a) * d / 255);
    const uint32_t r = ((rgb >> 16) & 0xff) * a / 255, g = ((rgb >> 8) & 0xff) * a / 255,
                   b = (rgb & 0xff) * a / 255;
    for (int x = 0; x < count; ++x) {
        const uint32_t d = pixels[x];
        pixels[x] = 0xff000000u | (r + keep[(d >> 16) & 0xff]) << 16 |
                    (g + keep[(d >> 8) & 0xff]) << 8 | (b + keep[d & 0xff]);
    }
}

}  // namespace

void blendColourRow(uint32_t* pixels, int count, uint32_t rgb, unsigned alpha, unsigned opacity) {
    const uint32_t a = std::min(alpha, 255u);
    rgb &= 0xffffff;
    if (opacity < 255) return blendFadedRow(pixels, count, rgb, a, opacity);
    if (a == 255) {  // opaque: SDL copies the colour as it is
        std::fill(pixels, pixels + std::max(count, 0), rgb | 0xff000000u);
        return;
    }
    int x = 0;
#if TINYVET_X86
    if (cpuHasAvx2() && !referenceOnly()) x = blendEight(pixels, count, rgb, a);
#endif
    for (; x < count; ++x) pixels[x] = blendPixel(pixels[x], rgb, a);
}

}  // namespace engine::sdl
