// MixerAudio: the game's audio engine on SDL_mixer (mp3 and wav).
//
// One background track: play starts it from the top (also when it is the track already
// playing), pause keeps its place, resume continues from there and does nothing to a playing
// track. Effects play on mixer channels; each play gets a fresh id that maps to (channel,
// generation), and a channel's generation moves on with every play on it, so a stale id never
// stops the sound that took its channel later. Pause-all and resume-all act on what is playing at
// that moment; later plays sound normally. The effects volume is clamped to 0..1 and applies to
// effects already playing too. Every file is loaded once and kept; a file that will not load
// logs one line and plays nothing (its plays still get ids). Pitch is not supported by the mixer
// and is ignored; pan and gain are applied.
//
// The mix: each file is measured once when it loads (its mean level over the parts that sound)
// and turned down to a common level, effects to kEffectsLevelDb and the music to kMusicLevelDb,
// well under the effects; a file already quieter is left as it is. A limiter on the mixed
// output (limiter.hpp) catches what still stacks up, so no sample reaches full scale. The
// channel volumes stay the game's own (effects volume x gain). Every start and stop of a sound
// is one line in the debug log with the frame it happened in ("audio: frame 812: loop
// \"Mask.mp3\" starts (id 7)"), which the measuring tools match against what was heard.
//
//   if (auto mixer = engine::sdl::MixerAudio::open()) engine::setAudio(std::move(mixer));
//   // else the silent backend (engine::SilentAudio) stays installed
//
// It owns the audio device (opened by open(), closed by the destructor) and every loaded file.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"
#include "engine/sdl/limiter.hpp"

namespace engine::sdl {

class MixerAudio final : public Audio {
  public:
    // Opens the audio device; null, with one notice line, when it will not open. The sound
    // drivers' own complaints on stderr are hidden unless `showDriverNoise`.
    static std::unique_ptr<MixerAudio> open(bool showDriverNoise = false);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    EffectId playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(EffectId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    // The level each file is brought to, in dB of RMS against full scale.
    static constexpr float kEffectsLevelDb = -22.0f;
    static constexpr float kMusicLevelDb = -31.0f;

    // What a listener would hear, for tests and tools.
    bool isSounding(EffectId id) const;  // playing and not paused
    int channelOf(EffectId id) const;    // -1 if the id's sound has gone
    float effectsVolume() const { return volume_; }
    const std::string& musicFile() const { return musicFile_; }
    // The volume (0..MIX_MAX_VOLUME) a loaded file plays at before the channel's own, or -1.
    int fileVolume(const std::string& file) const;

  private:
    MixerAudio();
    struct Play {
        int channel;
        uint32_t generation;
        const std::string* file;  // the key in chunks_, for the log
        bool loop;
    };
    struct Track {
        Mix_Music* music;
        int volume;
    };
    Mix_Chunk* chunk(const std::string& file, const std::string** key = nullptr);
    const Track& music(const std::string& file);
    static void limit(void* self, Uint8* stream, int bytes);
    int startOnFreeChannel(Mix_Chunk* sound, bool loop);
    const Play* live(EffectId id) const;
    void applyVolume(int channel);
    void forgetFinished();

    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Track> tracks_;
    std::unordered_map<std::string, int> fileVolumes_;
    std::unordered_map<EffectId, Play> plays_;
    std::vector<uint32_t> generation_;
    std::vector<float> gain_;
    std::string musicFile_;
    float volume_ = 1.0f;
    EffectId nextId_ = 1;
    // The output as opened, for the limiter (run on the audio thread only).
    Uint16 format_ = 0;
    int channels_ = 0;
    Limiter limiter_;
};

// DeferredMixerAudio: the mixer, with the sound device opened on a worker thread, so a slow or
// missing device never holds up the first frame.
//
// start() returns at once. Until the device is open the game's calls are kept as state: the
// background track (playing or paused) and the effects volume are applied the moment it opens;
// effects asked for meanwhile are not heard (their ids are valid and stopping them does
// nothing). Once open, every call goes straight to the MixerAudio. If the device will not open,
// the game stays silent, with the one notice line MixerAudio::open() writes. (While the drivers
// are hushed, the engine's own log lines still reach stderr; see HushedStderr.) start() settles
// SDL's shared lazy state first (prepareSdlForThreads), so the worker's first audio conversion
// never meets another thread's first use of SDL.
//
//   engine::setAudio(engine::sdl::DeferredMixerAudio::start());
//
// It owns the worker (joined before it dies) and the MixerAudio once there is one.
class DeferredMixerAudio final : public Audio {
  public:
    // Where the worker stands when it calls the `atStage` given to start(), on its own thread.
    enum class Stage {
        BeforeOpen,  // it has not touched the device yet
        Opened,      // the device is open (or would not open); the game's calls are still kept
    };
    // `showDriverNoise` as for MixerAudio::open(). `atStage`, if given, is called at each stage;
    // tests hold the worker there to put the game's calls before, between or after them.
    static std::unique_ptr<DeferredMixerAudio> start(bool showDriverNoise = false,
                                                     std::function<void(Stage)> atStage = {});
    ~DeferredMixerAudio() override;
    DeferredMixerAudio(const DeferredMixerAudio&) = delete;
    DeferredMixerAudio& operator=(const DeferredMixerAudio&) = delete;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    EffectId playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(EffectId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    // Whether the device has opened or failed to (for tests and tools).
    bool settled() const;
    // The open mixer, or null (not yet, or no device).
    MixerAudio* mixer() const;
    bool isSounding(EffectId id) const;

  private:
    DeferredMixerAudio() = default;
    void opened(std::unique_ptr<MixerAudio> mixer);

    mutable std::mutex mutex_;
    std::thread opener_;
    std::unique_ptr<MixerAudio> mixer_;
    bool settled_ = false;
    // Kept until the device opens.
    enum class Music { None, Playing, Paused } music_ = Music::None;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool volumeSet_ = false;
    float volume_ = 1.0f;
    // Ids handed out before the device opened; the mixer's own ids are shifted past them.
    EffectId earlyIds_ = 0;
};

}  // namespace engine::sdl
