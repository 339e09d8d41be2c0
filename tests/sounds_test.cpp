// Checks the eight sounds the way the desktop game hears them: decoded by SDL_mixer (libmpg123
// for MP3), each with its file's channels and rate, as long as its row says, at its loudness
// target (EBU R128, measured here) and under the peak limit; and the loops joined end to start
// without a click or a gap, the title tune also through SDL_mixer's own looping of music.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "game/asset_list.hpp"

namespace {

constexpr int kRate = 44100;
// The game plays each file as it is, so these are the mix: the loops, the music 12 LU under them,
// the rewards over them and the taps under them (tools/sound/make_sounds.py sets them).
constexpr double kLoopLufs = -20.0;
constexpr double kMusicLufs = kLoopLufs - 12.0;
constexpr double kRewardLufs = kLoopLufs + 2.0;
constexpr double kPickLufs = kLoopLufs - 2.0;
constexpr double kTapLufs = kLoopLufs - 4.0;
constexpr double kToleranceLu = 1.0;
constexpr double kPeakLimit = 0.708;  // -3 dBFS: a true peak at most -3 dBTP has samples under it

std::string assetPath(const std::string& name) {
    const char* env = std::getenv("TINYVET_ASSET_DIR");
    return std::string(env && *env ? env : TINYVET_ASSET_DIR) + "/" + name;
}

// ---- the file's own format, read from its header ----------------------------------------------

struct Format {
    int channels = 0;
    int rate = 0;
};

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

Format wavFormat(const std::vector<unsigned char>& b) {
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + le32(&b[at + 4])) {
        if (std::equal(b.begin() + at, b.begin() + at + 4, "fmt ") && at + 16 <= b.size())
            return {b[at + 10] | b[at + 11] << 8, int(le32(&b[at + 12]))};
    }
    return {};
}

// The first MPEG audio frame header after any ID3v2 tag.
Format mp3Format(const std::vector<unsigned char>& b) {
    size_t at = 0;
    if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        at = 10 + (b[6] << 21 | b[7] << 14 | b[8] << 7 | b[9]);
    for (; at + 4 <= b.size(); ++at) {
        if (b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) continue;
        const int version = (b[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int index = (b[at + 2] >> 2) & 3;
        if (version == 1 || index == 3) continue;
        static const int kMpeg1[] = {44100, 48000, 32000};
        const int rate = kMpeg1[index] / (version == 3 ? 1 : version == 2 ? 2 : 4);
        return {(b[at + 3] >> 6) == 3 ? 1 : 2, rate};
    }
    return {};
}

Format fileFormat(const std::string& file) {
    const auto bytes = fileBytes(assetPath(file));
    return file.ends_with(".wav") ? wavFormat(bytes) : mp3Format(bytes);
}

// ---- loudness (EBU R128 / ITU-R BS.1770, one channel) -----------------------------------------

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double operator()(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighting: a high shelf (+4 dB over about 1.7 kHz), then a high-pass near 38 Hz.
std::vector<double> kWeighted(const std::vector<double>& x) {
    const double pi = 3.14159265358979323846;
    double k = std::tan(pi * 1681.974450955533 / kRate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / kRate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<double> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] = highPass(shelf(x[i]));
    return out;
}

double lufs(double meanSquare) {
    return -0.691 + 10 * std::log10(std::max(meanSquare, 1e-12));
}

// Loudness of every window of the given length, a tenth of a second apart.
std::vector<double> windows(const std::vector<double>& weighted, double seconds) {
    const size_t length = size_t(seconds * kRate), hop = kRate / 10;
    std::vector<double> squares(weighted.size() + 1, 0.0);
    for (size_t i = 0; i < weighted.size(); ++i)
        squares[i + 1] = squares[i] + weighted[i] * weighted[i];
    std::vector<double> out;
    for (size_t end = length; end <= weighted.size(); end += hop)
        out.push_back(lufs((squares[end] - squares[end - length]) / double(length)));
    return out;
}

double integrated(const std::vector<double>& weighted) {
    std::vector<double> blocks;  // 400 ms blocks, 75 % overlap, above the absolute gate
    for (double l : windows(weighted, 0.4))
        if (l > -70) blocks.push_back(l);
    auto mean = [](const std::vector<double>& ls) {
        double sum = 0;
        for (double l : ls) sum += std::pow(10.0, (l + 0.691) / 10);
        return lufs(sum / double(std::max<size_t>(1, ls.size())));
    };
    const double gate = mean(blocks) - 10;
    std::vector<double> kept;
    for (double l : blocks)
        if (l > gate) kept.push_back(l);
    return mean(kept);
}

enum class Kind { Music, Loop, Once };

// The level a sound is set by: the music's integrated loudness over two rounds, a loop's loudest
// 3 s while it plays on, a one-shot's loudest 400 ms (silence before and after it).
double level(const std::vector<double>& x, Kind kind) {
    std::vector<double> played;
    if (kind == Kind::Once) {
        played.assign(kRate / 2, 0.0);
        played.insert(played.end(), x.begin(), x.end());
        played.resize(played.size() + kRate, 0.0);
    } else {
        const size_t rounds = std::max<size_t>(2, (9 * kRate) / x.size() + 1);
        for (size_t r = 0; r < rounds; ++r) played.insert(played.end(), x.begin(), x.end());
    }
    const auto weighted = kWeighted(played);
    if (kind == Kind::Music) return integrated(weighted);
    const auto ls = windows(weighted, kind == Kind::Loop ? 3.0 : 0.4);
    return *std::max_element(ls.begin(), ls.end());
}

// ---- decoding as the game does ----------------------------------------------------------------

class Sounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never play on the test machine
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The samples of a sound as an effect (Mix_LoadWAV), the buffer a looping channel repeats.
    static std::vector<double> decode(const char* file) {
        std::vector<double> x;
        Mix_Chunk* chunk = Mix_LoadWAV(assetPath(file).c_str());
        EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
        if (!chunk) return x;
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        for (size_t i = 0; i < chunk->alen / sizeof(Sint16); ++i) x.push_back(s[i] / 32768.0);
        Mix_FreeChunk(chunk);
        return x;
    }
};

struct SoundRow {
    const char* file;
    double minSeconds, maxSeconds;
    Kind kind;
    double lufs;
};

const SoundRow kSounds[] = {
    {"news_intro.mp3", 29.9, 30.1, Kind::Music, kMusicLufs},
    {"Button Tap.wav", 0.2, 0.3, Kind::Once, kTapLufs},
    {"Click_1.mp3", 0.1, 0.3, Kind::Once, kTapLufs},
    {"Bell.mp3", 0.6, 1.5, Kind::Once, kRewardLufs},
    {"Level_Finish.mp3", 2.0, 3.5, Kind::Once, kRewardLufs},
    {"Mask.mp3", 0.99, 1.01, Kind::Loop, kLoopLufs},
    {"Shower.mp3", 1.99, 2.01, Kind::Loop, kLoopLufs},
    {"Twizzer.mp3", 0.2, 0.45, Kind::Once, kPickLufs},
};

TEST_F(Sounds, EachDecodesWithItsFormatLengthLoudnessAndPeak) {
    ASSERT_EQ(std::size(kSounds), game::soundsLoaded().size());
    for (const auto& row : kSounds) {
        SCOPED_TRACE(row.file);
        EXPECT_TRUE(game::isLoadedAsset(row.file));
        const Format format = fileFormat(row.file);
        EXPECT_EQ(format.channels, 1);
        EXPECT_EQ(format.rate, kRate);
        const auto x = decode(row.file);
        ASSERT_FALSE(x.empty());
        const double seconds = double(x.size()) / kRate;
        EXPECT_GE(seconds, row.minSeconds);
        EXPECT_LE(seconds, row.maxSeconds);
        EXPECT_NEAR(level(x, row.kind), row.lufs, kToleranceLu);
        double peak = 0;
        for (double v : x) peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, kPeakLimit) << "clipped or too close to full scale";
    }
}

// ---- loop seams -------------------------------------------------------------------------------

struct Seam {
    double step;     // the jump across the join
    double ownStep;  // the largest jump between neighbouring samples within 20 ms of it
    double quietMs;  // the longest run below -50 dBFS that touches the join
};

// Looks at a joined stream around sample `join` (the first sample of the new round).
Seam seamAt(const std::vector<double>& x, size_t join) {
    const size_t near = kRate / 50;
    Seam s{std::abs(x[join] - x[join - 1]), 0, 0};
    for (size_t i = join - near; i < join + near; ++i)
        if (i != join) s.ownStep = std::max(s.ownStep, std::abs(x[i] - x[i - 1]));
    const double quiet = std::pow(10.0, -50 / 20.0);
    size_t from = join, to = join;
    while (from > 0 && std::abs(x[from - 1]) < quiet) --from;
    while (to < x.size() && std::abs(x[to]) < quiet) ++to;
    s.quietMs = 1000.0 * double(to - from) / kRate;
    return s;
}

// The end of a sound followed by its start, as a looping channel plays it.
std::vector<double> joined(const std::vector<double>& x, size_t& join) {
    const size_t half = std::min<size_t>(x.size() / 2, kRate / 10);
    std::vector<double> j(x.end() - long(half), x.end());
    join = j.size();
    j.insert(j.end(), x.begin(), x.begin() + long(half));
    return j;
}

TEST_F(Sounds, LoopsJoinEndToStartWithoutAClickOrAGap) {
    for (const char* file : {"news_intro.mp3", "Mask.mp3", "Shower.mp3"}) {
        SCOPED_TRACE(file);
        const auto x = decode(file);
        ASSERT_GT(x.size(), size_t(kRate / 2));
        size_t join = 0;
        const auto j = joined(x, join);
        const Seam s = seamAt(j, join);
        EXPECT_LE(s.step, s.ownStep) << "the join jumps further than the sound itself does";
        EXPECT_LE(s.quietMs, 5.0) << "a gap at the join";
    }
}

TEST_F(Sounds, TheDropperDripStartsAndEndsSoItsLoopDoesNotClick) {
    // The dropper loops the tap: a drop, then a pause, then the next drop from silence.
    const auto x = decode("Button Tap.wav");
    ASSERT_GT(x.size(), 100u);
    size_t join = 0;
    const auto j = joined(x, join);
    EXPECT_LE(std::abs(x.back()), 0.001);
    EXPECT_LE(std::abs(x.front()), 0.01);
    EXPECT_LE(std::abs(j[join] - j[join - 1]), 0.01);
}

// The title tune played as music, looping, from just before its end: what SDL_mixer hands the
// device across the join is the end of the tune and then its very start, sample for sample.
struct Capture {
    std::mutex lock;
    std::vector<double> samples;
    static void hook(void* self, Uint8* stream, int bytes) {
        auto* c = static_cast<Capture*>(self);
        std::lock_guard<std::mutex> hold(c->lock);
        const auto* s = reinterpret_cast<const Sint16*>(stream);
        for (int i = 0; i < bytes / 2; ++i) c->samples.push_back(s[i] / 32768.0);
    }
    size_t size() {
        std::lock_guard<std::mutex> hold(lock);
        return samples.size();
    }
};

TEST_F(Sounds, TheTitleTuneLoopsAsMusicWithoutAGap) {
    const auto chunk = decode("news_intro.mp3");
    ASSERT_GT(chunk.size(), size_t(kRate));
    Mix_Music* music = Mix_LoadMUS(assetPath("news_intro.mp3").c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);

    const double lead = 0.25;  // seconds of the tune before its end
    Capture capture;
    Mix_SetPostMix(&Capture::hook, &capture);
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
    ASSERT_EQ(Mix_SetMusicPosition(double(chunk.size()) / kRate - lead), 0) << Mix_GetError();
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        capture.samples.clear();  // anything mixed before the jump
    }
    // The dummy device pulls the stream at its own pace; half a second is soon there.
    for (int i = 0; i < 3000 && capture.size() < size_t(kRate); ++i) SDL_Delay(10);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_FreeMusic(music);

    std::lock_guard<std::mutex> hold(capture.lock);
    const auto& got = capture.samples;
    ASSERT_GE(got.size(), size_t(kRate / 2));
    // Find the tune's first 20 ms in what was played; it must follow the end directly.
    const size_t probe = kRate / 50;
    size_t join = 0;
    for (size_t i = 1; i + probe < got.size() && !join; ++i)
        if (std::equal(chunk.begin(), chunk.begin() + long(probe), got.begin() + long(i))) join = i;
    ASSERT_NE(join, 0u) << "the tune's start never came round again";
    ASSERT_GE(join, size_t(kRate / 10));
    for (size_t k = 1; k <= size_t(kRate / 10); ++k)
        ASSERT_EQ(got[join - k], chunk[chunk.size() - k]) << "sample " << k << " before the join";
    const Seam s = seamAt(got, join);
    EXPECT_LE(s.step, s.ownStep);
    EXPECT_LE(s.quietMs, 5.0);
}

}  // namespace
