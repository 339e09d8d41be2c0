// What the mixer sends to the sound device, read back from SDL's disk driver, which writes the
// whole mix in the device's format into a file: a loop sounds in every quarter second until it
// is stopped, and neither its start nor its stop is a step; a sound asked for many times in one
// frame plays once; files play at their own level; the limiter holds on a 16-bit and on a float
// device.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/pictures.hpp"
#include "engine/sdl/limiter.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "support/harness.hpp"
#include "support/temp_folder.hpp"

namespace {

using engine::sdl::MixerAudio;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kToneAmplitude = 0.4;

// A mono 16-bit WAV at the device's rate.
void writeWav(const std::filesystem::path& path, const std::vector<int16_t>& samples) {
    std::ofstream wav(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    wav.write("RIFF", 4), u32(36 + bytes), wav.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(kRate), u32(kRate * 2), u16(2), u16(16), wav.write("data", 4), u32(bytes);
    for (int16_t s : samples) u16(uint16_t(s));
}

const test::TempFolder& fixtures() {
    static const test::TempFolder folder("mix");
    static const bool written = [] {
        // tone.wav: a low cosine, 100 whole periods of 400 samples, so it loops without a seam
        // and starts at its peak (a start without a fade is a step); its own steps from sample
        // to sample are small, so a cut is a step far above them.
        std::vector<int16_t> tone;
        for (int i = 0; i < 40000; ++i)
            tone.push_back(
                int16_t(std::lrint(kToneAmplitude * 32767 * std::cos(2 * kPi * i / 400))));
        writeWav(folder / "tone.wav", tone);
        // loud.wav: a square wave near full scale; two of them at once are far over it.
        std::vector<int16_t> loud;
        for (int i = 0; i < 44100; ++i) loud.push_back(int16_t((i / 50) % 2 ? 29500 : -29500));
        writeWav(folder / "loud.wav", loud);
        return true;
    }();
    return written ? folder : folder;
}

// The mixer on SDL's disk driver. Frame n of the file is the n-th frame the mixer mixed, so the
// mixer's own count of frames places the game's calls in the file.
class DiskMix {
  public:
    explicit DiskMix(MixerAudio::Samples samples) : samples_(samples) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        mixer_ = MixerAudio::open(false, samples);
        if (mixer_) waitUntil(now() + 2048);  // the device is running
    }
    ~DiskMix() {
        mixer_.reset();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    MixerAudio* mixer() { return mixer_.get(); }
    uint64_t now() const { return mixer_->framesMixed(); }
    void waitUntil(uint64_t frame) const {
        while (mixer_->framesMixed() < frame) SDL_Delay(1);
    }
    // Closes the device and reads the mix back: the left channel, full scale 1.
    std::vector<float> finish() {
        mixer_.reset();
        std::ifstream in(file_, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<float> left;
        if (samples_ == MixerAudio::Samples::Int16) {
            for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
                int16_t s;
                std::memcpy(&s, &bytes[at], 2);
                left.push_back(float(s) / 32768.0f);
            }
        } else {
            for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                float s;
                std::memcpy(&s, &bytes[at], 4);
                left.push_back(s);
            }
        }
        return left;
    }

  private:
    MixerAudio::Samples samples_;
    test::TempFolder folder_{"disk-mix"};
    std::string file_ = (folder_ / "mix.raw").string();
    std::unique_ptr<MixerAudio> mixer_;
};

class SdlMixerMix : public ::testing::Test {
  protected:
    void SetUp() override { engine::setAssetRoot(fixtures().string()); }
    void TearDown() override { engine::setAssetRoot("."); }
    test::Harness harness;
};

double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

std::vector<float> steps(const std::vector<float>& x, size_t from, size_t to) {
    std::vector<float> out;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, x.size()); ++i)
        out.push_back(std::fabs(x[i] - x[i - 1]));
    return out;
}

float percentile(std::vector<float> values, double share) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0f
                          : values[std::min(values.size() - 1, size_t(values.size() * share))];
}

TEST_F(SdlMixerMix, ALoopSoundsInEveryQuarterSecondUntilStoppedAndStartsAndStopsWithoutAStep) {
    DiskMix mix(MixerAudio::Samples::Int16);
    MixerAudio* mixer = mix.mixer();
    if (!mixer) GTEST_SKIP() << "SDL's disk audio driver does not open here";
    // Each call lands between two device buffers, somewhere from the count read before it to
    // one buffer after the count read after it.
    const uint64_t asked = mix.now();
    const engine::EffectId loop = mixer->playEffect("tone.wav", true, 1, 0, 1);
    const uint64_t startedBy = mix.now() + 1024;
    // Past the end of the file (0.91 s), so the loop has come round.
    mix.waitUntil(asked + uint64_t(1.6 * kRate));
    const uint64_t stopped = mix.now();
    mixer->stopEffect(loop);
    const uint64_t stoppedBy = mix.now() + 1024;
    EXPECT_FALSE(mixer->isSounding(loop)) << "the game hears the stop at once";
    mix.waitUntil(stoppedBy + uint64_t(0.2 * kRate));
    const std::vector<float> x = mix.finish();
    ASSERT_GT(x.size(), stoppedBy + uint64_t(0.15 * kRate));

    // It sounds, at the file's own level, in every quarter second from its start to its stop.
    const size_t quarter = kRate / 4;
    const size_t from = size_t(startedBy) + 1024;
    for (size_t at = from; at + quarter <= stopped; at += quarter) {
        SCOPED_TRACE(testing::Message()
                     << "the quarter second from " << double(at) / kRate << " s");
        EXPECT_NEAR(20 * std::log10(rms(x, at, at + quarter)),
                    20 * std::log10(kToneAmplitude / std::sqrt(2.0)), 0.2);
    }
    // No step at its start or its stop above the tone's own steps (1 % for the 16-bit rounding).
    const float own = percentile(steps(x, from, size_t(stopped)), 0.99);
    ASSERT_GT(own, 0.0f);
    const std::vector<float> start = steps(x, size_t(asked), from);
    const std::vector<float> stop = steps(x, size_t(stopped), x.size());
    EXPECT_LE(*std::max_element(start.begin(), start.end()), own * 1.01f)
        << "the loop starts with a click";
    EXPECT_LE(*std::max_element(stop.begin(), stop.end()), own * 1.01f)
        << "the loop stops with a click";
    // ... and it is gone within 100 ms of the stop.
    for (size_t i = size_t(stoppedBy) + kRate / 10; i < x.size(); ++i)
        ASSERT_EQ(x[i], 0.0f) << "at " << double(i) / kRate << " s";
}

TEST_F(SdlMixerMix, TheSameSoundAskedForManyTimesInOneFramePlaysOnceAndEachRequestCounts) {
    DiskMix mix(MixerAudio::Samples::Int16);
    MixerAudio* mixer = mix.mixer();
    if (!mixer) GTEST_SKIP() << "SDL's disk audio driver does not open here";
    const uint64_t asked = mix.now();
    std::vector<engine::EffectId> ids;
    for (int i = 0; i < 11; ++i) ids.push_back(mixer->playEffect("tone.wav", false, 1, 0, 1));
    EXPECT_EQ(mixer->voicesInUse(), 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_TRUE(mixer->isSounding(ids[i])) << "request " << i;
        if (i) {
            EXPECT_NE(ids[i], ids[i - 1]);
        }
    }
    size_t lines = 0, joined = 0;
    for (const std::string& line : harness.log()) {
        lines += line.find("effect \"tone.wav\"") != std::string::npos;
        joined += line.find("joins id") != std::string::npos;
    }
    EXPECT_EQ(lines, 11u);
    EXPECT_EQ(joined, 10u);
    // A loop of the same file is a sound of its own, and so is the next frame's request (after
    // the stretch of the mix read below).
    mix.waitUntil(asked + uint64_t(0.3 * kRate));
    const engine::EffectId loop = mixer->playEffect("tone.wav", true, 1, 0, 1);
    EXPECT_EQ(mixer->voicesInUse(), 2);
    mixer->stopEffect(loop);
    while (mixer->voicesInUse() > 1) SDL_Delay(1);  // its fade-out is done
    harness.step();
    mixer->playEffect("tone.wav", false, 1, 0, 1);
    EXPECT_EQ(mixer->voicesInUse(), 2);
    const std::vector<float> x = mix.finish();
    // Eleven requests sound as one: the tone's own peak, nowhere near eleven times it.
    float peak = 0;
    for (size_t i = size_t(asked); i < size_t(asked) + size_t(0.25 * kRate); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    EXPECT_NEAR(peak, kToneAmplitude, 0.01);
}

// Two loud loops at once, far over full scale together, on a 16-bit and on a float device: the
// limiter bends the sum under its ceiling, and the mix is still loud (limited, not silenced).
TEST_F(SdlMixerMix, TwoLoudLoopsAtOnceStayUnderTheCeilingOnEveryDeviceFormat) {
    const struct {
        const char* name;
        MixerAudio::Samples samples;
    } cases[] = {{"16-bit", MixerAudio::Samples::Int16}, {"float", MixerAudio::Samples::Float}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiskMix mix(c.samples);
        MixerAudio* mixer = mix.mixer();
        if (!mixer) GTEST_SKIP() << "SDL's disk audio driver does not open here";
        const uint64_t asked = mix.now();
        mixer->playEffect("loud.wav", true, 1, 0, 1);
        mixer->playEffect("loud.wav", true, 1, 0, 1);
        mix.waitUntil(asked + uint64_t(0.5 * kRate));
        const std::vector<float> x = mix.finish();
        float peak = 0;
        for (float v : x) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, engine::sdl::Limiter::kCeiling);
        EXPECT_GT(peak, engine::sdl::Limiter::bent(29500.0f / 32768.0f) - 0.01f);
    }
}

}  // namespace
