// Audio: the interface the game plays sound through, and a recording fake.
//
// One background track (play, pause keeping its place, resume from there; resuming a playing
// track does nothing) and any number of effects. Every play of an effect returns a fresh id that
// is never reused, so stopping a stale id never stops another sound. Pause-all and resume-all act
// on the effects playing at that moment; they are not a mode, and later plays sound normally.
// Any effects volume above 1.0 is full volume. The active backend is process-wide: the desktop
// installs the mixer one when a sound device opens; otherwise (headless, no device) the
// SilentAudio below stays, the default, which keeps nothing however long the game runs. Tests
// install the RecordingAudio fake, which keeps every call so they can read back what was heard.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

using EffectId = unsigned int;

class Audio {
  public:
    virtual ~Audio() = default;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual EffectId playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopEffect(EffectId id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

Audio& audio();
// Installs a backend (null puts a fresh SilentAudio back). Returns the one installed.
Audio& setAudio(std::unique_ptr<Audio> backend);

// Plays nothing and remembers nothing but the next effect id, so its memory never grows.
class SilentAudio : public Audio {
  public:
    void playBackgroundMusic(const std::string&, bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    EffectId playEffect(const std::string&, bool, float, float, float) override {
        return nextId_++;
    }
    void stopEffect(EffectId) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}

  private:
    EffectId nextId_ = 1;
};

// Records every call, hands out ids and keeps the state a listener would hear. It grows with
// every call: a test's tool, never a backend for a long run.
class RecordingAudio : public Audio {
  public:
    enum class Call {
        PlayMusic,
        PauseMusic,
        ResumeMusic,
        PlayEffect,
        StopEffect,
        PauseAll,
        ResumeAll,
        Volume
    };
    struct Record {
        Call call;
        std::string file;
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1, volume = 0;
        EffectId id = 0;
    };
    struct Effect {
        EffectId id;
        std::string file;
        bool loop;
        bool playing;
        bool paused;
    };

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    EffectId playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(EffectId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    const std::vector<Record>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Files of effect plays in order (optionally only since call index `from`).
    std::vector<std::string> effectsPlayed(size_t from = 0) const;
    // Looping effects still sounding (not stopped, not paused).
    std::vector<std::string> loopsSounding() const;
    const Effect* effect(EffectId id) const;
    const std::string& musicFile() const { return musicFile_; }
    bool musicPlaying() const { return musicPlaying_; }
    // The effects volume as heard: clamped to 0..1.
    float effectsVolume() const { return volume_; }

  private:
    std::vector<Record> calls_;
    std::vector<Effect> effects_;
    std::string musicFile_;
    bool musicPlaying_ = false;
    float volume_ = 1.0f;
    EffectId nextId_ = 1;
};

// The installed backend as a RecordingAudio, or null if another kind is installed.
RecordingAudio* recordingAudio();

}  // namespace engine
