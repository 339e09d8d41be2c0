/*
 * Holds the process-wide audio backend and the recording one that turns calls into readable state.
 * The backend sits in a function-local static made on first use, so audio() has an object to
 * return even before setAudio is called. Each recording method first appends the raw call to
 * calls_, then updates the music fields, effects_ or volume_, which the query methods read back.
 */
#include "engine/audio.hpp"

#include <algorithm>

namespace engine {
namespace {

std::unique_ptr<Audio>& backend() {
    static std::unique_ptr<Audio> instance = std::make_unique<SilentAudio>();
    return instance;
}

}  // namespace

Audio& audio() {
    return *backend();
}

Audio& setAudio(std::unique_ptr<Audio> next) {
    // Assigning destroys the previous backend, so a reference kept from an earlier audio() call
    // must not be used afterwards.
    backend() = next ? std::move(next) : std::make_unique<SilentAudio>();
    return *backend();
}

RecordingAudio* recordingAudio() {
    return dynamic_cast<RecordingAudio*>(backend().get());
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    calls_.push_back({Call::PlayMusic, file, loop});
    musicFile_ = file;
    musicPlaying_ = true;
}

void RecordingAudio::pauseBackgroundMusic() {
    calls_.push_back({Call::PauseMusic, {}});
    musicPlaying_ = false;
}

void RecordingAudio::resumeBackgroundMusic() {
    calls_.push_back({Call::ResumeMusic, {}});
    // With no track played yet there is nothing to resume, so the state stays silent though the
    // call is recorded.
    if (!musicFile_.empty()) musicPlaying_ = true;
}

EffectId RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    const EffectId id = nextId_++;
    calls_.push_back({Call::PlayEffect, file, loop, pitch, pan, gain, 0, id});
    // A one-shot effect is over as far as state goes; only loops keep sounding.
    effects_.push_back({id, file, loop, loop, false});
    return id;
}

void RecordingAudio::stopEffect(EffectId id) {
    calls_.push_back({Call::StopEffect, {}, false, 1, 0, 1, 0, id});
    for (Effect& e : effects_)
        if (e.id == id) e.playing = false;
}

void RecordingAudio::pauseAllEffects() {
    calls_.push_back({Call::PauseAll, {}});
    // One-shots are stored as not playing, so this marks only loops that have not been stopped.
    for (Effect& e : effects_)
        if (e.playing) e.paused = true;
}

void RecordingAudio::resumeAllEffects() {
    calls_.push_back({Call::ResumeAll, {}});
    for (Effect& e : effects_) e.paused = false;
}

void RecordingAudio::setEffectsVolume(float volume) {
    calls_.push_back({Call::Volume, {}, false, 1, 0, 1, volume});
    // The record keeps the volume as asked and only the state is clamped: 1.5 is recorded as 1.5
    // and heard as 1.0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

std::vector<std::string> RecordingAudio::effectsPlayed(size_t from) const {
    std::vector<std::string> files;
    for (size_t i = from; i < calls_.size(); ++i)
        if (calls_[i].call == Call::PlayEffect) files.push_back(calls_[i].file);
    return files;
}

std::vector<std::string> RecordingAudio::loopsSounding() const {
    std::vector<std::string> files;
    for (const Effect& e : effects_)
        if (e.loop && e.playing && !e.paused) files.push_back(e.file);
    return files;
}

// The pointer goes into effects_, so a later playEffect may move the array and leave it dangling.
const RecordingAudio::Effect* RecordingAudio::effect(EffectId id) const {
    for (const Effect& e : effects_)
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace engine
