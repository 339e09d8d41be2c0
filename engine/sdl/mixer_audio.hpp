// MixerAudio: the game's audio engine on SDL_mixer (mp3 and wav).
//
// One background track, streamed by SDL_mixer: play starts it from the top (also when it is the
// track already playing), pause keeps its place, resume continues from there and does nothing to
// a playing track. Effects are decoded once by SDL_mixer (to the device's format) and mixed here,
// on the audio thread, into what SDL_mixer made of the music; each play gets a fresh id that
// maps to (voice, generation), and a voice's generation moves on with every play on it, so a
// stale id never stops the sound that took its voice later. Pause-all and resume-all act on what
// is playing at that moment; later plays sound normally. The effects volume is clamped to 0..1
// and applies to effects already playing too. Every file is loaded once and kept; a file that
// will not load logs one line and plays nothing (its plays still get ids). Pitch is not
// supported and is ignored; pan and gain are applied.
//
// Nothing starts or ends with a step: a stopped or paused effect fades out over kFadeSeconds,
// a loop fades in over kLoopFadeInSeconds (it starts mid-sound), and a change of the effects
// volume glides over kFadeSeconds. The game is told at once (a stopped id stops sounding and
// its voice is not offered again until the fade is done). One-shots keep their own attack.
//
// One voice per sound and frame: the same one-shot asked for several times in one frame (a tap
// that finds several lice at once) plays once, at the loudest gain asked, so it is never louder
// than one play; each request still gets its own id and its own log line. Loops always get a
// voice each, as each is stopped by its own id.
//
// The files play at the level they were made at (tools/sound sets their loudness); a limiter on
// the mixed output (limiter.hpp) catches what still stacks up, so no sample reaches full scale.
// The audio thread allocates nothing: the voices and the mixing buffer are made when the device
// opens. Every start and stop of a sound is one line in the debug log with the frame it happened
// in ("audio: frame 812: loop \"Mask.mp3\" starts (id 7)"), which the measuring tools match
// against what was heard.
//
//   if (auto mixer = engine::sdl::MixerAudio::open()) engine::setAudio(std::move(mixer));
//   // else the silent backend (engine::SilentAudio) stays installed
//
// It owns the audio device (opened by open(), closed by the destructor) and every loaded file.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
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
    // The sample format asked of the device: 16-bit (what the game uses) or 32-bit float.
    enum class Samples { Int16, Float };
    // Opens the audio device; null, with one notice line, when it will not open. The sound
    // drivers' own complaints on stderr are hidden unless `showDriverNoise`.
    static std::unique_ptr<MixerAudio> open(bool showDriverNoise = false,
                                            Samples samples = Samples::Int16);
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

    static constexpr float kFadeSeconds = 0.02f;
    static constexpr float kLoopFadeInSeconds = 0.005f;
    static constexpr int kVoices = 256;

    // What a listener would hear, for tests and tools.
    bool isSounding(EffectId id) const;  // playing and not paused
    int voiceOf(EffectId id) const;      // -1 if the id's sound has gone
    float levelOf(EffectId id) const;    // effects volume x gain it plays at; 0 if gone
    int voicesInUse() const;             // voices still sounding, fading out or paused
    uint64_t framesMixed() const { return framesMixed_.load(); }  // by the audio thread
    float effectsVolume() const { return volume_; }
    const std::string& musicFile() const { return musicFile_; }
    bool loaded(const std::string& file) const;  // an effect or a track that loaded

  private:
    MixerAudio();
    struct Play {
        int voice;
        uint32_t generation;
        const std::string* file;  // the key in chunks_, for the log
        bool loop;
    };
    // One sound on the audio thread. The game's thread sets what is asked (under mutex_), the
    // audio thread moves the level towards it and frees the voice when it is done.
    struct Voice {
        const Uint8* data = nullptr;  // the decoded sound, in the device's format
        uint32_t frames = 0;
        uint32_t at = 0;  // the next frame to play
        uint32_t generation = 0;
        bool busy = false;  // holds a sound (sounding, fading out or paused)
        bool loop = false;
        bool stopping = false;  // fading out, then free
        bool paused = false;    // fading out, then held where it is
        float own = 0;          // the gain the game asked for
        float gain = 0;         // effects volume x own
        // The level now, on an S-shaped glide from `from` to target() over `glideFrames`, with
        // `glided` frames of it done (a glide starts from the level where it was).
        float level = 0;
        float from = 0;
        uint32_t glided = 0, glideFrames = 0;
        float left = 1, right = 1;
        float target() const { return stopping || paused ? 0.0f : gain; }
    };
    struct Recent {  // the last one-shot of a file, to join a second request in its frame
        unsigned long long frame;
        EffectId id;
    };
    Mix_Chunk* chunk(const std::string& file, const std::string** key = nullptr);
    Mix_Music* music(const std::string& file);
    static void mixCallback(void* self, Uint8* stream, int bytes);
    void mix(Uint8* stream, int bytes);
    template <typename Sample>
    void mixBlock(Sample* out, size_t frames);
    void glide(Voice& voice, float seconds);
    const Play* live(EffectId id) const;  // with mutex_ held
    void forgetFinished();

    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Music*> tracks_;
    std::unordered_map<EffectId, Play> plays_;
    std::unordered_map<const std::string*, Recent> recent_;
    std::string musicFile_;
    float volume_ = 1.0f;
    EffectId nextId_ = 1;
    // The output as opened.
    int rate_ = 44100;
    Uint16 format_ = 0;
    int channels_ = 0;
    // Shared with the audio thread, under mutex_.
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<float> block_;  // the mixing buffer, kBlockFrames x channels
    Limiter limiter_;
    std::atomic<uint64_t> framesMixed_{0};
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
