// PageAudio: the page's sound, with the title music held back until its file is in.
//
// The first frame needs only the main menu's pictures, so the sounds come with the later files
// (tinyvet-rest.data). The main menu asks for its music when it is built, before that; the
// request (and a pause or resume after it) is kept and played once filesArrived() says the
// files are in, so the music starts then and no line says a file is missing. Effects asked for
// before (none can be: touches wait for the same files) are left out. From then on every call
// goes straight to the mixer.
//
//   auto page = std::make_unique<app::web::PageAudio>(std::move(mixer));
//   app::web::PageAudio* audio = page.get();
//   engine::setAudio(std::move(page));
//   ...
//   audio->filesArrived();
#pragma once

#include <memory>
#include <string>

#include "engine/audio.hpp"

namespace app::web {

class PageAudio final : public engine::Audio {
  public:
    explicit PageAudio(std::unique_ptr<engine::Audio> mixer);

    void filesArrived();
    bool waiting() const { return !arrived_; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    engine::EffectId playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) override;
    void stopEffect(engine::EffectId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

  private:
    enum class Music { None, Playing, Paused };
    std::unique_ptr<engine::Audio> mixer_;
    bool arrived_ = false;
    Music music_ = Music::None;
    std::string musicFile_;
    bool musicLoop_ = false;
};

}  // namespace app::web
