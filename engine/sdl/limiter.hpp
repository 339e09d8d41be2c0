// Limiter: keeps the mixed output off full scale, whatever plays at once.
//
// It works on interleaved frames in place, one audio callback at a time: below the threshold
// (-6 dBFS) a frame passes untouched; above it the frame's peak is bent along a soft knee that
// approaches the ceiling (-1 dBFS) and never reaches it, so even a frame the mixer saturated
// leaves below full scale. The gain drops at once on a loud frame and comes back over about
// 80 ms, so a burst is turned down smoothly instead of being cut. All channels of a frame share
// one gain, which keeps the stereo picture. It allocates nothing and does a compare per sample
// while nothing is loud.
//
//   engine::sdl::Limiter limiter(44100);
//   limiter.process(samples, frames, 2);   // int16_t or float samples, in the audio callback
//
// Its only state is the gain, so one limiter serves one output stream.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine::sdl {

class Limiter {
  public:
    static constexpr float kThreshold = 0.5f;  // -6 dBFS
    static constexpr float kCeiling = 0.891f;  // -1 dBFS
    static constexpr float kReleaseSeconds = 0.08f;

    explicit Limiter(int sampleRate)
        : release_(std::exp(-1.0f / (kReleaseSeconds * float(sampleRate > 0 ? sampleRate : 1)))) {}

    void process(int16_t* samples, size_t frames, int channels) {
        run(samples, frames, channels, 1.0f / 32768.0f,
            [](int16_t& s, float g) { s = int16_t(std::lrint(float(s) * g)); });
    }
    void process(float* samples, size_t frames, int channels) {
        run(samples, frames, channels, 1.0f, [](float& s, float g) {
            // A float stream may carry samples beyond full scale; they are bent like the rest.
            s *= g;
        });
    }

    float gain() const { return gain_; }

    // The peak a frame of peak `x` (full scale 1) leaves with: itself up to the threshold, then
    // a soft knee towards the ceiling.
    static float bent(float x) {
        if (x <= kThreshold) return x;
        const float room = kCeiling - kThreshold;
        return kThreshold + room * std::tanh((x - kThreshold) / room);
    }

  private:
    template <typename Sample, typename Apply>
    void run(Sample* samples, size_t frames, int channels, float scale, Apply apply) {
        if (channels <= 0) return;
        for (size_t f = 0; f < frames; ++f) {
            Sample* frame = samples + f * size_t(channels);
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c) peak = std::fmax(peak, std::fabs(float(frame[c])));
            peak *= scale;
            // The gain comes back towards 1, but never above what this frame allows.
            float gain = 1.0f - (1.0f - gain_) * release_;
            if (peak * gain > kThreshold) gain = std::fmin(gain, bent(peak) / peak);
            gain_ = gain;
            if (gain < 1.0f)
                for (int c = 0; c < channels; ++c) apply(frame[c], gain);
        }
    }

    float release_;
    float gain_ = 1.0f;
};

}  // namespace engine::sdl
