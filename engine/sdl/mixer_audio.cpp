#include "engine/sdl/mixer_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/hushed_stderr.hpp"

namespace engine::sdl {
namespace {

constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 256;

float clamp01(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}  // NaN gives 0

bool openDevice(bool showDriverNoise) {
    std::optional<HushedStderr> hushed;
    if (!showDriverNoise) hushed.emplace();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        hushed.reset();
        notice("audio: no sound device (%s); the game plays silently", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        hushed.reset();
        notice("audio: the sound device will not open (%s); the game plays silently",
               Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(bool showDriverNoise) {
    if (!openDevice(showDriverNoise)) return nullptr;
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::MixerAudio() {
    const int channels = Mix_AllocateChannels(kFirstChannels);
    generation_.assign(size_t(channels), 0);
    gain_.assign(size_t(channels), 1.0f);
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, sound] : chunks_)
        if (sound) Mix_FreeChunk(sound);
    for (auto& [file, track] : tracks_)
        if (track) Mix_FreeMusic(track);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    Mix_Chunk* sound = Mix_LoadWAV(assetPath(file).c_str());
    if (!sound) {
        log("audio: sound \"%s\" could not be loaded (%s); it stays silent", file.c_str(),
            Mix_GetError());
        assetFault("sound", file, std::string(Mix_GetError()) + "; it stays silent");
    }
    chunks_.emplace(file, sound);
    return sound;
}

Mix_Music* MixerAudio::music(const std::string& file) {
    if (auto it = tracks_.find(file); it != tracks_.end()) return it->second;
    Mix_Music* track = Mix_LoadMUS(assetPath(file).c_str());
    if (!track) {
        log("audio: music \"%s\" could not be loaded (%s); it stays silent", file.c_str(),
            Mix_GetError());
        assetFault("music", file, std::string(Mix_GetError()) + "; it stays silent");
    }
    tracks_.emplace(file, track);
    return track;
}

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_Music* track = music(file);
    musicFile_ = file;
    if (!track) {
        Mix_HaltMusic();
        return;
    }
    Mix_PlayMusic(track, loop ? -1 : 1);  // from the top, also for the track already playing
}

void MixerAudio::pauseBackgroundMusic() {
    Mix_PauseMusic();
}

void MixerAudio::resumeBackgroundMusic() {
    if (Mix_PausedMusic()) Mix_ResumeMusic();
}

int MixerAudio::startOnFreeChannel(Mix_Chunk* sound, bool loop) {
    int channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
    while (channel < 0 && int(generation_.size()) < kMostChannels) {
        const int channels = Mix_AllocateChannels(int(generation_.size()) * 2);
        generation_.resize(size_t(channels), 0);
        gain_.resize(size_t(channels), 1.0f);
        channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
    }
    return channel;
}

EffectId MixerAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                                float gain) {
    const EffectId id = nextId_++;
    Mix_Chunk* sound = chunk(file);
    if (!sound) return id;
    const int channel = startOnFreeChannel(sound, loop);
    if (channel < 0 || size_t(channel) >= generation_.size()) {
        log("audio: no free channel for \"%s\"; it is not played", file.c_str());
        return id;
    }
    const uint32_t generation = ++generation_[size_t(channel)];
    gain_[size_t(channel)] = clamp01(gain);
    applyVolume(channel);
    const float p = std::clamp(pan, -1.0f, 1.0f);
    Mix_SetPanning(channel, Uint8(255 * (1 - std::max(0.0f, p))),
                   Uint8(255 * (1 + std::min(0.0f, p))));
    if (plays_.size() > generation_.size() * 4) forgetFinished();
    plays_[id] = {channel, generation};
    return id;
}

const MixerAudio::Play* MixerAudio::live(EffectId id) const {
    auto it = plays_.find(id);
    if (it == plays_.end()) return nullptr;
    const Play& play = it->second;
    if (generation_[size_t(play.channel)] != play.generation) return nullptr;
    if (!Mix_Playing(play.channel)) return nullptr;
    return &play;
}

void MixerAudio::stopEffect(EffectId id) {
    if (const Play* play = live(id)) Mix_HaltChannel(play->channel);
    plays_.erase(id);
}

void MixerAudio::forgetFinished() {
    for (auto it = plays_.begin(); it != plays_.end();) {
        if (!live(it->first))
            it = plays_.erase(it);
        else
            ++it;
    }
}

void MixerAudio::pauseAllEffects() {
    Mix_Pause(-1);
}
void MixerAudio::resumeAllEffects() {
    Mix_Resume(-1);
}

void MixerAudio::applyVolume(int channel) {
    Mix_Volume(channel, int(volume_ * gain_[size_t(channel)] * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::setEffectsVolume(float volume) {
    volume_ = clamp01(volume);
    for (int c = 0; c < int(generation_.size()); ++c) applyVolume(c);
}

bool MixerAudio::isSounding(EffectId id) const {
    const Play* play = live(id);
    return play && !Mix_Paused(play->channel);
}

int MixerAudio::channelOf(EffectId id) const {
    const Play* play = live(id);
    return play ? play->channel : -1;
}

// ---- the device opened on a worker thread ---------------------------------------------------

std::unique_ptr<DeferredMixerAudio> DeferredMixerAudio::start(bool showDriverNoise) {
    std::unique_ptr<DeferredMixerAudio> audio(new DeferredMixerAudio());
    DeferredMixerAudio* self = audio.get();
    self->opener_ = std::thread([self, showDriverNoise] {
        self->opened(MixerAudio::open(showDriverNoise));
        SDL_TLSCleanup();  // SDL's per-thread state for this thread
    });
    return audio;
}

DeferredMixerAudio::~DeferredMixerAudio() {
    if (opener_.joinable()) opener_.join();
    mixer_.reset();
}

void DeferredMixerAudio::opened(std::unique_ptr<MixerAudio> mixer) {
    std::lock_guard<std::mutex> lock(mutex_);
    settled_ = true;
    mixer_ = std::move(mixer);
    if (!mixer_) return;
    if (volumeSet_) mixer_->setEffectsVolume(volume_);
    if (music_ != Music::None) mixer_->playBackgroundMusic(musicFile_, musicLoop_);
    if (music_ == Music::Paused) mixer_->pauseBackgroundMusic();
}

bool DeferredMixerAudio::settled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settled_;
}

MixerAudio* DeferredMixerAudio::mixer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mixer_.get();
}

void DeferredMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return mixer_->playBackgroundMusic(file, loop);
    music_ = Music::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
}

void DeferredMixerAudio::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return mixer_->pauseBackgroundMusic();
    if (music_ == Music::Playing) music_ = Music::Paused;
}

void DeferredMixerAudio::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return mixer_->resumeBackgroundMusic();
    if (music_ == Music::Paused) music_ = Music::Playing;
}

EffectId DeferredMixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                        float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return earlyIds_ + mixer_->playEffect(file, loop, pitch, pan, gain);
    return ++earlyIds_;
}

void DeferredMixerAudio::stopEffect(EffectId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_ && id > earlyIds_) mixer_->stopEffect(id - earlyIds_);
}

void DeferredMixerAudio::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) mixer_->pauseAllEffects();
}

void DeferredMixerAudio::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) mixer_->resumeAllEffects();
}

void DeferredMixerAudio::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return mixer_->setEffectsVolume(volume);
    volumeSet_ = true;
    volume_ = volume;
}

bool DeferredMixerAudio::isSounding(EffectId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mixer_ && id > earlyIds_ && mixer_->isSounding(id - earlyIds_);
}

}  // namespace engine::sdl
