#include "engine/sdl/mixer_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/hushed_stderr.hpp"
#include "engine/sdl/sdl_threads.hpp"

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

// The rate, sample format and channels the sound device was opened with.
struct DeviceFormat {
    int rate = 44100;
    Uint16 format = 0;
    int channels = 0;
};

DeviceFormat openedFormat() {
    DeviceFormat device;
    if (Mix_QuerySpec(&device.rate, &device.format, &device.channels) == 0) device = {};
    return device;
}

unsigned long long frameNow() {
    return static_cast<unsigned long long>(director().frameCount());
}

// The mean power of `count` samples as float, full scale 1.
template <typename Sample>
double blockPower(const Sample* samples, size_t count, double scale) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = double(samples[i]) * scale;
        sum += v * v;
    }
    return count ? sum / double(count) : 0.0;
}

// A sound's level in dB of RMS against full scale: the mean power of its 100 ms blocks that
// sound at all (above -60 dB), so the silence around a short effect does not count. NaN when
// the format is not one the mixer opens with or nothing sounds.
double soundLevelDb(const Uint8* data, size_t bytes, const DeviceFormat& device) {
    if (device.channels <= 0 || device.rate <= 0) return NAN;
    const bool s16 = device.format == AUDIO_S16SYS;
    const bool f32 = device.format == AUDIO_F32SYS;
    if (!s16 && !f32) return NAN;
    const size_t width = s16 ? 2 : 4;
    const size_t count = bytes / width;
    const size_t block = size_t(device.rate / 10) * size_t(device.channels);
    constexpr double kGate = 1e-6;  // -60 dB
    double sum = 0;
    size_t blocks = 0;
    for (size_t at = 0; at < count; at += block) {
        const size_t n = std::min(block, count - at);
        const double power =
            s16 ? blockPower(reinterpret_cast<const int16_t*>(data) + at, n, 1.0 / 32768.0)
                : blockPower(reinterpret_cast<const float*>(data) + at, n, 1.0);
        if (power > kGate) {
            sum += power;
            ++blocks;
        }
    }
    if (blocks == 0) return NAN;
    return 10.0 * std::log10(sum / double(blocks));
}

// The volume that brings a sound of `levelDb` down to `targetDb`; a quieter one stays as it is.
int volumeFor(double levelDb, float targetDb) {
    if (!std::isfinite(levelDb) || levelDb <= targetDb) return MIX_MAX_VOLUME;
    const double gain = std::pow(10.0, (double(targetDb) - levelDb) / 20.0);
    return std::clamp(int(std::lround(gain * MIX_MAX_VOLUME)), 1, MIX_MAX_VOLUME);
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(bool showDriverNoise) {
    if (!openDevice(showDriverNoise)) return nullptr;
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::MixerAudio() : limiter_(openedFormat().rate) {
    const int channels = Mix_AllocateChannels(kFirstChannels);
    generation_.assign(size_t(channels), 0);
    gain_.assign(size_t(channels), 1.0f);
    const DeviceFormat device = openedFormat();
    format_ = device.format;
    channels_ = device.channels;
    if (format_ == AUDIO_S16SYS || format_ == AUDIO_F32SYS)
        Mix_SetPostMix(&MixerAudio::limit, this);
    else
        log("audio: the device's sample format 0x%x has no limiter; loud moments may clip",
            unsigned(format_));
}

MixerAudio::~MixerAudio() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, sound] : chunks_)
        if (sound) Mix_FreeChunk(sound);
    for (auto& [file, track] : tracks_)
        if (track.music) Mix_FreeMusic(track.music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& file, const std::string** key) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) {
        Mix_Chunk* sound = Mix_LoadWAV(assetPath(file).c_str());
        if (!sound) {
            log("audio: sound \"%s\" could not be loaded (%s); it stays silent", file.c_str(),
                Mix_GetError());
            assetFault("sound", file, std::string(Mix_GetError()) + "; it stays silent");
        } else {
            const int volume =
                volumeFor(soundLevelDb(sound->abuf, sound->alen, openedFormat()), kEffectsLevelDb);
            Mix_VolumeChunk(sound, volume);
            fileVolumes_[file] = volume;
        }
        it = chunks_.emplace(file, sound).first;
    }
    if (key) *key = &it->first;
    return it->second;
}

const MixerAudio::Track& MixerAudio::music(const std::string& file) {
    if (auto it = tracks_.find(file); it != tracks_.end()) return it->second;
    const std::string path = assetPath(file);
    Track track{Mix_LoadMUS(path.c_str()), MIX_MAX_VOLUME};
    if (!track.music) {
        log("audio: music \"%s\" could not be loaded (%s); it stays silent", file.c_str(),
            Mix_GetError());
        assetFault("music", file, std::string(Mix_GetError()) + "; it stays silent");
    } else if (Mix_Chunk* whole = Mix_LoadWAV(path.c_str())) {
        // The track streams as it plays; its level is measured once on a decoded copy.
        track.volume =
            volumeFor(soundLevelDb(whole->abuf, whole->alen, openedFormat()), kMusicLevelDb);
        Mix_FreeChunk(whole);
        fileVolumes_[file] = track.volume;
    }
    return tracks_.emplace(file, track).first->second;
}

int MixerAudio::fileVolume(const std::string& file) const {
    auto it = fileVolumes_.find(file);
    return it == fileVolumes_.end() ? -1 : it->second;
}

void MixerAudio::limit(void* self, Uint8* stream, int bytes) {
    auto* mixer = static_cast<MixerAudio*>(self);
    const int channels = mixer->channels_;
    if (bytes <= 0 || channels <= 0) return;
    if (mixer->format_ == AUDIO_S16SYS)
        mixer->limiter_.process(reinterpret_cast<int16_t*>(stream),
                                size_t(bytes) / (2 * size_t(channels)), channels);
    else if (mixer->format_ == AUDIO_F32SYS)
        mixer->limiter_.process(reinterpret_cast<float*>(stream),
                                size_t(bytes) / (4 * size_t(channels)), channels);
}

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    const Track& track = music(file);
    musicFile_ = file;
    if (!track.music) {
        Mix_HaltMusic();
        return;
    }
    Mix_VolumeMusic(track.volume);
    Mix_PlayMusic(track.music, loop ? -1 : 1);  // from the top, also for the track already playing
    log("audio: frame %llu: music \"%s\" starts", frameNow(), file.c_str());
}

void MixerAudio::pauseBackgroundMusic() {
    if (Mix_PlayingMusic() && !Mix_PausedMusic())
        log("audio: frame %llu: music pauses", frameNow());
    Mix_PauseMusic();
}

void MixerAudio::resumeBackgroundMusic() {
    if (!Mix_PausedMusic()) return;
    Mix_ResumeMusic();
    log("audio: frame %llu: music resumes", frameNow());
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
    const std::string* key = nullptr;
    Mix_Chunk* sound = chunk(file, &key);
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
    plays_[id] = {channel, generation, key, loop};
    const DeviceFormat device = openedFormat();
    const double seconds = device.channels > 0
                               ? double(sound->alen) / (double(device.rate) * device.channels *
                                                        (SDL_AUDIO_BITSIZE(device.format) / 8))
                               : 0.0;
    if (loop)
        log("audio: frame %llu: loop \"%s\" starts (id %u)", frameNow(), file.c_str(), id);
    else
        log("audio: frame %llu: effect \"%s\" (%.3f s)", frameNow(), file.c_str(), seconds);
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
    if (const Play* play = live(id)) {
        Mix_HaltChannel(play->channel);
        if (play->loop)
            log("audio: frame %llu: loop \"%s\" stops (id %u)", frameNow(), play->file->c_str(),
                id);
    }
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
    // SDL_mixer marks a paused channel with the time of the pause and takes a time of 0 for "not
    // paused", so a pause in the first millisecond of SDL's clock would leave every sound playing.
    // That millisecond is waited out (it can only be right after the device opened).
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(-1);
    log("audio: frame %llu: effects pause", frameNow());
}
void MixerAudio::resumeAllEffects() {
    Mix_Resume(-1);
    log("audio: frame %llu: effects resume", frameNow());
}

void MixerAudio::applyVolume(int channel) {
    Mix_Volume(channel, int(volume_ * gain_[size_t(channel)] * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::setEffectsVolume(float volume) {
    if (clamp01(volume) != volume_)
        log("audio: frame %llu: effects volume %.2f", frameNow(), double(clamp01(volume)));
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

std::unique_ptr<DeferredMixerAudio> DeferredMixerAudio::start(bool showDriverNoise,
                                                              std::function<void(Stage)> atStage) {
    prepareSdlForThreads();
    std::unique_ptr<DeferredMixerAudio> audio(new DeferredMixerAudio());
    DeferredMixerAudio* self = audio.get();
    self->opener_ = std::thread([self, showDriverNoise, atStage = std::move(atStage)] {
        if (atStage) atStage(Stage::BeforeOpen);
        std::unique_ptr<MixerAudio> mixer = MixerAudio::open(showDriverNoise);
        if (atStage) atStage(Stage::Opened);
        self->opened(std::move(mixer));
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
