/*
 * Until arrived_ flips, which happens once, music calls only update a remembered state; afterwards
 * they pass straight to mixer_, and music_, musicFile_ and musicLoop_ are no longer updated.
 */
#include "app/web/page_audio.hpp"

namespace app::web {

PageAudio::PageAudio(std::unique_ptr<engine::Audio> mixer) : mixer_(std::move(mixer)) {}

void PageAudio::filesArrived() {
    if (arrived_) return;
    arrived_ = true;
    if (music_ == Music::None) return;
    // A paused request is started first and then paused, so a later resume, which by then goes
    // directly to the mixer, has a track to continue.
    mixer_->playBackgroundMusic(musicFile_, musicLoop_);
    if (music_ == Music::Paused) mixer_->pauseBackgroundMusic();
}

void PageAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (arrived_) return mixer_->playBackgroundMusic(file, loop);
    // The latest request wins and clears a pause: play A, pause, play B leaves B as Playing.
    music_ = Music::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
}

void PageAudio::pauseBackgroundMusic() {
    if (arrived_) return mixer_->pauseBackgroundMusic();
    // A pause with no request kept leaves None, so filesArrived() starts nothing.
    if (music_ == Music::Playing) music_ = Music::Paused;
}

void PageAudio::resumeBackgroundMusic() {
    if (arrived_) return mixer_->resumeBackgroundMusic();
    if (music_ == Music::Paused) music_ = Music::Playing;
}

engine::EffectId PageAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                       float gain) {
    if (!arrived_) return 0;
    return mixer_->playEffect(file, loop, pitch, pan, gain);
}

void PageAudio::stopEffect(engine::EffectId id) {
    mixer_->stopEffect(id);
}
void PageAudio::pauseAllEffects() {
    mixer_->pauseAllEffects();
}
void PageAudio::resumeAllEffects() {
    mixer_->resumeAllEffects();
}
void PageAudio::setEffectsVolume(float volume) {
    mixer_->setEffectsVolume(volume);
}

}  // namespace app::web
