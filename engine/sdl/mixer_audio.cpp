/*
 * Plays one music track and many short effects through SDL_mixer, which decodes the files and
 * mixes the music while the effects are mixed here. Calls on the game's thread set up voices
 * (position, level, glide), and SDL's audio thread walks those voices in a post-mix callback,
 * adding them to the music and limiting the sum. One mutex guards the voices between the two
 * threads, and level changes glide so that they do not click. A second class opens the device on a
 * worker thread: until that is done it keeps the latest music and volume requests, then replays
 * them, while effects asked for in the meantime stay silent.
 */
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

// Also the capacity of block_, so mixBlock() must never be given more frames than this at once.
constexpr size_t kBlockFrames = 1024;  // mixed at a time on the audio thread
constexpr int kMostChannels = 8;       // of the device
constexpr float kPi = 3.14159265358979f;

float clamp01(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}  // NaN gives 0

// On failure it undoes what it had started, so the caller has nothing to close. Each failure path
// lifts the stderr hush before its notice, which would otherwise be swallowed with the driver's
// own lines.
bool openDevice(bool showDriverNoise, MixerAudio::Samples samples) {
    std::optional<HushedStderr> hushed;
    if (!showDriverNoise) hushed.emplace();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        hushed.reset();
        notice("audio: no sound device (%s); the game plays silently", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    const Uint16 format = samples == MixerAudio::Samples::Float ? AUDIO_F32SYS : AUDIO_S16SYS;
    // The device may settle on another rate or channel count than asked for here, which is why
    // later code reads the real values back through openedFormat().
    if (Mix_OpenAudio(44100, format, 2, 1024) != 0) {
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

// With no device open the result is the defaults, whose zero format and channel count mixable()
// refuses.
DeviceFormat openedFormat() {
    DeviceFormat device;
    if (Mix_QuerySpec(&device.rate, &device.format, &device.channels) == 0) device = {};
    return device;
}

// mix() tells only two sample types apart, so any other format has to be turned away before a
// MixerAudio exists. The positive channel count and rate also keep the later divisions valid.
bool mixable(const DeviceFormat& device) {
    return (device.format == AUDIO_S16SYS || device.format == AUDIO_F32SYS) &&
           device.channels > 0 && device.channels <= kMostChannels && device.rate > 0;
}

void closeDevice() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

unsigned long long frameNow() {
    return static_cast<unsigned long long>(director().frameCount());
}

// A sample of the device's format as float, full scale 1, and back.
float toFloat(int16_t s) {
    return float(s) * (1.0f / 32768.0f);
}
float toFloat(float s) {
    return s;
}
// The clamp comes before the cast because full scale does not fit: 1.0 gives 32768, which is held
// to 32767, while -1.0 gives -32768 exactly.
void store(int16_t& s, float v) {
    s = int16_t(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}
void store(float& s, float v) {
    s = v;
}

}  // namespace

// Null means the game goes on without sound. The constructor takes an open, mixable device for
// granted, so both checks come first, and a device that opened but cannot be mixed is closed here,
// as no object will own it.
std::unique_ptr<MixerAudio> MixerAudio::open(bool showDriverNoise, Samples samples) {
    if (!openDevice(showDriverNoise, samples)) return nullptr;
    if (!mixable(openedFormat())) {
        const DeviceFormat device = openedFormat();
        notice(
            "audio: the sound device opened as format 0x%x with %d channels, which the game "
            "cannot mix; the game plays silently",
            unsigned(device.format), device.channels);
        closeDevice();
        return nullptr;
    }
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::MixerAudio() : voices_(kVoices), limiter_(openedFormat().rate) {
    const DeviceFormat device = openedFormat();
    rate_ = device.rate;
    format_ = device.format;
    channels_ = device.channels;
    block_.assign(kBlockFrames * size_t(channels_), 0.0f);
    Mix_AllocateChannels(0);  // SDL_mixer plays the music; the effects are mixed here
    // Last on purpose: the audio thread may call back at once, and it needs the format, the
    // channel count, the block and the voices in place.
    Mix_SetPostMix(&MixerAudio::mixCallback, this);
}

MixerAudio::~MixerAudio() {
    Mix_SetPostMix(nullptr, nullptr);  // under SDL's audio lock: no mixing after this
    Mix_HaltMusic();
    // Voices point straight into the chunks' sample memory, so chunks may be freed only once the
    // callback is gone. Entries can be null, for files that failed to load.
    for (auto& [file, sound] : chunks_)
        if (sound) Mix_FreeChunk(sound);
    for (auto& [file, track] : tracks_)
        if (track) Mix_FreeMusic(track);
    closeDevice();
}

// A failed load is kept as a null entry, so a broken file is read and reported once, not at every
// play. The address of the map's key is handed out as the file's identity: it stays put as the map
// grows, and playEffect() compares files by it.
Mix_Chunk* MixerAudio::chunk(const std::string& file, const std::string** key) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) {
        Mix_Chunk* sound = nullptr;
        {
            const LibraryLinesHushed quiet;  // the decoders' own lines on a broken file
            sound = Mix_LoadWAV(assetPath(file).c_str());
        }
        if (!sound) {
            log("audio: sound \"%s\" could not be loaded (%s); it stays silent", file.c_str(),
                Mix_GetError());
            assetFault("sound", file, std::string(Mix_GetError()) + "; it stays silent");
        }
        it = chunks_.emplace(file, sound).first;
    }
    if (key) *key = &it->first;
    return it->second;
}

// Failures are remembered as null here too. Neither cache is touched while mixing, so both are
// used without mutex_.
Mix_Music* MixerAudio::music(const std::string& file) {
    if (auto it = tracks_.find(file); it != tracks_.end()) return it->second;
    const LibraryLinesHushed quiet;  // the decoders' own lines on a broken file
    Mix_Music* track = Mix_LoadMUS(assetPath(file).c_str());
    if (!track) {
        log("audio: music \"%s\" could not be loaded (%s); it stays silent", file.c_str(),
            Mix_GetError());
        assetFault("music", file, std::string(Mix_GetError()) + "; it stays silent");
    }
    return tracks_.emplace(file, track).first->second;
}

// Looks only at what was already asked for: a file never played gives false, as does one that
// failed, and nothing is loaded.
bool MixerAudio::loaded(const std::string& file) const {
    auto effect = chunks_.find(file);
    auto track = tracks_.find(file);
    return (effect != chunks_.end() && effect->second) || (track != tracks_.end() && track->second);
}

// ---- the audio thread ------------------------------------------------------------------------

void MixerAudio::mixCallback(void* self, Uint8* stream, int bytes) {
    static_cast<MixerAudio*>(self)->mix(stream, bytes);
}

void MixerAudio::mix(Uint8* stream, int bytes) {
    if (bytes <= 0) return;
    const size_t width = format_ == AUDIO_S16SYS ? 2 : 4;
    // A frame is one sample for each channel: 8192 bytes of stereo float make 8192 / (4 * 2) =
    // 1024 frames.
    const size_t frames = size_t(bytes) / (width * size_t(channels_));
    // Held for the whole callback, so a change from the game's thread lands between callbacks,
    // never inside one. The game's side must therefore hold it briefly.
    std::lock_guard<std::mutex> lock(mutex_);
    // A request longer than the block is cut up: 2500 frames are mixed as 1024, 1024 and 452.
    for (size_t done = 0; done < frames; done += kBlockFrames) {
        const size_t n = std::min(kBlockFrames, frames - done);
        Uint8* at = stream + done * width * size_t(channels_);
        if (format_ == AUDIO_S16SYS)
            mixBlock(reinterpret_cast<int16_t*>(at), n);
        else
            mixBlock(reinterpret_cast<float*>(at), n);
    }
    framesMixed_ += frames;
}

// Adds every voice to `frames` frames of the music SDL_mixer wrote, then limits the sum.
template <typename Sample>
void MixerAudio::mixBlock(Sample* out, size_t frames) {
    const size_t channels = size_t(channels_);
    float* sum = block_.data();
    for (size_t i = 0; i < frames * channels; ++i) sum[i] = toFloat(out[i]);
    for (Voice& voice : voices_) {
        if (!voice.busy) continue;
        const Sample* data = reinterpret_cast<const Sample*>(voice.data);
        for (size_t f = 0; f < frames; ++f) {
            // The shape runs from 0 to 1: halfway t is 0.5 and so is the shape, at the last frame
            // it is 1. The target is asked for on every frame, so a change made during a glide
            // bends it. After the glide the level is the target itself, which lets the test for
            // zero below be exact.
            if (voice.glided < voice.glideFrames) {
                // A raised cosine: no corner where the glide starts or ends.
                const float t = float(++voice.glided) / float(voice.glideFrames);
                const float shape = 0.5f - 0.5f * std::cos(kPi * t);
                voice.level = voice.from + (voice.target() - voice.from) * shape;
            } else {
                voice.level = voice.target();
            }
            // Silence alone does not end a voice. One turned down to zero by the volume keeps
            // advancing, so it is at the right place when turned up again.
            if (voice.level == 0.0f && (voice.stopping || voice.paused)) {
                if (voice.stopping) voice.busy = false;
                break;  // faded out: gone, or paused and held where it is
            }
            // The empty sound is caught even when looping, since wrapping to 0 would still read
            // past its end.
            if (voice.at >= voice.frames) {
                if (!voice.loop || voice.frames == 0) {
                    voice.busy = false;
                    break;
                }
                voice.at = 0;
            }
            // The cast holds because SDL_mixer converts each chunk to the device's format and
            // channels on loading.
            const Sample* in = data + size_t(voice.at++) * channels;
            float* to = sum + f * channels;
            // Panning applies to stereo only; other layouts get the same level on each channel.
            if (channels == 2) {
                to[0] += toFloat(in[0]) * voice.level * voice.left;
                to[1] += toFloat(in[1]) * voice.level * voice.right;
            } else {
                for (size_t c = 0; c < channels; ++c) to[c] += toFloat(in[c]) * voice.level;
            }
        }
    }
    // Limiting works on the float sum, where music and voices together may exceed full scale, and
    // before the conversion back, which could only clip.
    limiter_.process(sum, frames, channels_);
    for (size_t i = 0; i < frames * channels; ++i) store(out[i], sum[i]);
}

// ---- the game's thread -----------------------------------------------------------------------

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_Music* track = music(file);
    musicFile_ = file;
    if (!track) {
        // Without this the previous track would go on under the new file's name.
        Mix_HaltMusic();
        return;
    }
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    Mix_PlayMusic(track, loop ? -1 : 1);  // from the top, also for the track already playing
    log("audio: frame %llu: music \"%s\" starts", frameNow(), file.c_str());
}

void MixerAudio::pauseBackgroundMusic() {
    // Only a real change is logged; pausing twice leaves one line.
    if (Mix_PlayingMusic() && !Mix_PausedMusic())
        log("audio: frame %llu: music pauses", frameNow());
    Mix_PauseMusic();
}

void MixerAudio::resumeBackgroundMusic() {
    if (!Mix_PausedMusic()) return;
    Mix_ResumeMusic();
    log("audio: frame %llu: music resumes", frameNow());
}

// The voice's level reaches what is asked of it in `seconds`, from wherever it is.
void MixerAudio::glide(Voice& voice, float seconds) {
    voice.from = voice.level;
    voice.glided = 0;
    // At least one frame, so the division in mixBlock() is never by zero. A glide of 0.01 s at
    // 44100 Hz takes 441 frames. Starting from the present level means a resume in the middle of a
    // fade-out turns round without a jump. The caller holds mutex_.
    voice.glideFrames = uint32_t(std::max(1.0f, seconds * float(rate_)));
}

EffectId MixerAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                                float gain) {
    // An id is handed out even when nothing will sound. It then has no entry in plays_, so
    // stopping or asking about it does nothing.
    const EffectId id = nextId_++;
    const std::string* key = nullptr;
    // Loaded before the lock is taken, because reading and decoding a file under it would hold up
    // the audio thread.
    Mix_Chunk* sound = chunk(file, &key);
    if (!sound) return id;
    // For the log: 176400 bytes of 16-bit stereo at 44100 Hz are 176400 / (44100 * 2 * 2) = 1 s.
    const double seconds =
        double(sound->alen) / (double(rate_) * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8));
    const unsigned long long frame = frameNow();
    std::lock_guard<std::mutex> lock(mutex_);
    // The same one-shot asked for twice in one frame would only add up to a louder copy, so the
    // second joins the first's voice at the larger gain: 0.4 then 0.7 at volume 0.5 gives 0.7 *
    // 0.5 = 0.35. Both ids then name one voice, and stopping either stops it.
    if (!loop) {
        auto recent = recent_.find(key);
        if (recent != recent_.end() && recent->second.frame == frame) {
            const Play* first = live(recent->second.id);
            if (first && !voices_[size_t(first->voice)].paused) {
                Voice& voice = voices_[size_t(first->voice)];
                voice.own = std::max(voice.own, clamp01(gain));
                voice.gain = volume_ * voice.own;
                voice.level = voice.gain;
                plays_[id] = *first;
                log("audio: frame %llu: effect \"%s\" (%.3f s) joins id %u", frame, file.c_str(),
                    seconds, recent->second.id);
                return id;
            }
        }
    }
    // A sounding voice is never taken over: with all of them busy, the new sound is the one
    // dropped.
    auto spare =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.busy; });
    if (spare == voices_.end()) {
        log("audio: no free voice for \"%s\"; it is not played", file.c_str());
        return id;
    }
    Voice& voice = *spare;
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Saved across the reset below and raised by one, so ids that still name this voice from an
    // earlier sound no longer match in live().
    const uint32_t generation = voice.generation + 1;
    voice = Voice{};
    voice.generation = generation;
    voice.data = sound->abuf;
    voice.frames = uint32_t(sound->alen / (uint32_t(channels_) * (SDL_AUDIO_BITSIZE(format_) / 8)));
    voice.busy = true;
    voice.loop = loop;
    voice.own = clamp01(gain);
    voice.gain = volume_ * voice.own;
    // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1, pan -1 gives left 1
    // and right 0.
    voice.left = 1 - std::max(0.0f, p);
    voice.right = 1 + std::min(0.0f, p);
    if (loop) {
        glide(voice, kLoopFadeInSeconds);  // a loop starts mid-sound
    } else {
        voice.level = voice.gain;  // a one-shot's own attack
    }
    const int index = int(spare - voices_.begin());
    // Sounds that end by themselves leave their entries behind, so they are swept here once they
    // pile up.
    if (plays_.size() > voices_.size() * 4) forgetFinished();
    plays_[id] = {index, voice.generation, key, loop};
    if (loop) {
        log("audio: frame %llu: loop \"%s\" starts (id %u)", frame, file.c_str(), id);
    } else {
        recent_[key] = {frame, id};
        log("audio: frame %llu: effect \"%s\" (%.3f s)", frame, file.c_str(), seconds);
    }
    return id;
}

// Null once the sound has ended, is fading out after a stop, or has lost its voice to a later one;
// a paused sound still counts as live. The caller holds mutex_, as the audio thread clears busy,
// and the pointer is good only until the entry is erased.
const MixerAudio::Play* MixerAudio::live(EffectId id) const {
    auto it = plays_.find(id);
    if (it == plays_.end()) return nullptr;
    const Play& play = it->second;
    const Voice& voice = voices_[size_t(play.voice)];
    if (voice.generation != play.generation || !voice.busy || voice.stopping) return nullptr;
    return &play;
}

void MixerAudio::stopEffect(EffectId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const Play* play = live(id)) {
        Voice& voice = voices_[size_t(play->voice)];
        // The voice stays busy through the fade, so it cannot be reused before it is silent; the
        // id is dead at once.
        voice.stopping = true;
        glide(voice, kFadeSeconds);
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Voice& voice : voices_) {
            // Stopping voices are left to finish their fade and free themselves.
            if (!voice.busy || voice.stopping || voice.paused) continue;
            voice.paused = true;
            glide(voice, kFadeSeconds);
        }
    }
    log("audio: frame %llu: effects pause", frameNow());
}

void MixerAudio::resumeAllEffects() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Voice& voice : voices_) {
            if (!voice.busy || voice.stopping || !voice.paused) continue;
            voice.paused = false;
            // The sound goes on from the frame where its fade-out ended, as mixBlock() does not
            // advance a silent paused voice.
            glide(voice, kFadeSeconds);
        }
    }
    log("audio: frame %llu: effects resume", frameNow());
}

void MixerAudio::setEffectsVolume(float volume) {
    if (clamp01(volume) != volume_)
        log("audio: frame %llu: effects volume %.2f", frameNow(), double(clamp01(volume)));
    volume_ = clamp01(volume);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& voice : voices_) {
        if (!voice.busy) continue;
        // Worked out from the sound's own gain each time, so changes do not compound: own 0.5 at
        // volume 0.4 gives 0.2, and back at volume 1 gives 0.5 again.
        voice.gain = volume_ * voice.own;
        glide(voice, kFadeSeconds);
    }
}

bool MixerAudio::isSounding(EffectId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Play* play = live(id);
    return play && !voices_[size_t(play->voice)].paused;
}

int MixerAudio::voiceOf(EffectId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Play* play = live(id);
    return play ? play->voice : -1;
}

// The gain the sound is meant to have, not the momentary level in a glide.
float MixerAudio::levelOf(EffectId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Play* play = live(id);
    return play ? voices_[size_t(play->voice)].gain : 0.0f;
}

// Counts paused voices and those still fading out as well.
int MixerAudio::voicesInUse() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.busy; }));
}

// ---- the device opened on a worker thread ---------------------------------------------------

std::unique_ptr<DeferredMixerAudio> DeferredMixerAudio::start(bool showDriverNoise,
                                                              std::function<void(Stage)> atStage) {
    prepareSdlForThreads();
    std::unique_ptr<DeferredMixerAudio> audio(new DeferredMixerAudio());
    DeferredMixerAudio* self = audio.get();
    // The thread keeps a bare pointer to the object, which stays valid because the destructor
    // joins the thread first. The stage callback runs on this thread too, and at Stage::Opened
    // settled() is still false.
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

// The lock is held through the replay, so a call from the game waits and cannot slip in before the
// older requests. The volume is set first, and music that was paused meanwhile is started and then
// paused, leaving it ready to resume.
void DeferredMixerAudio::opened(std::unique_ptr<MixerAudio> mixer) {
    std::lock_guard<std::mutex> lock(mutex_);
    settled_ = true;
    mixer_ = std::move(mixer);
    if (!mixer_) return;
    if (volumeSet_) mixer_->setEffectsVolume(volume_);
    if (music_ != Music::None) mixer_->playBackgroundMusic(musicFile_, musicLoop_);
    if (music_ == Music::Paused) mixer_->pauseBackgroundMusic();
}

// True after a failed opening too; mixer() then stays null.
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
    // Only the latest request is kept, so an earlier track is never heard.
    music_ = Music::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
}

void DeferredMixerAudio::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return mixer_->pauseBackgroundMusic();
    // With no music asked for there is nothing to pause, and the state stays None.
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
    // Ids given out before the mixer existed come first, and its own are shifted past them. With
    // earlyIds_ at 3, the mixer's 5 becomes 8; stopEffect(8) passes on 5 and stopEffect(3) does
    // nothing. The count stops growing once there is a mixer, so the shift stays constant.
    if (mixer_) return earlyIds_ + mixer_->playEffect(file, loop, pitch, pan, gain);
    return ++earlyIds_;
}

void DeferredMixerAudio::stopEffect(EffectId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_ && id > earlyIds_) mixer_->stopEffect(id - earlyIds_);
}

void DeferredMixerAudio::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing is remembered without a mixer, as no effect is sounding then.
    if (mixer_) mixer_->pauseAllEffects();
}

void DeferredMixerAudio::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) mixer_->resumeAllEffects();
}

void DeferredMixerAudio::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mixer_) return mixer_->setEffectsVolume(volume);
    // Marks that a volume was asked for at all; otherwise the mixer keeps the one it starts with.
    volumeSet_ = true;
    volume_ = volume;
}

bool DeferredMixerAudio::isSounding(EffectId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mixer_ && id > earlyIds_ && mixer_->isSounding(id - earlyIds_);
}

}  // namespace engine::sdl
