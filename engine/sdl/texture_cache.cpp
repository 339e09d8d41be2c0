#include "engine/sdl/texture_cache.hpp"

#include <algorithm>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/sdl/picture_decoder.hpp"
#include "engine/view.hpp"

namespace engine::sdl {
namespace {

constexpr const char kDoubleFolder[] = "2x/";

}  // namespace

int pictureScaleFor(float shownHeight, float designHeight) {
    return designHeight > 0 && shownHeight > kDoublePictureThreshold * designHeight ? 2 : 1;
}

int pictureScaleForView() {
    const GLView* view = director().view();
    if (!view) return 1;
    return pictureScaleFor(view->frameSize().height, view->designResolutionSize().height);
}

std::string TextureCache::fileFor(const std::string& name, int pictureScale) {
    return pictureScale == 2 ? kDoubleFolder + name : name;
}

TextureCache::TextureCache(SDL_Renderer* renderer, int pictureScale, bool linear,
                           PictureDecoder* decoder)
    : renderer_(renderer),
      scale_(pictureScale == 2 ? 2 : 1),
      linear_(linear),
      decoder_(decoder),
      budget_(kDefaultBudgetBytes * size_t(scale_ * scale_)) {}

TextureCache::~TextureCache() {
    for (auto& [name, entry] : byName_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

// A 2x file that would not decode gives way to the 1x one.
DecodedPicture TextureCache::withFallback(const std::string& name, DecodedPicture picture) {
    if (picture.surface || scale_ != 2) return picture;
    log("picture \"%s\" has no 2x file (%s); the 1x one is drawn", name.c_str(),
        picture.error.c_str());
    return PictureDecoder::decode(name);
}

TextureCache::Entry& TextureCache::install(const std::string& name, DecodedPicture picture) {
    Entry& entry = byName_[name];
    entry.lastFrame = frame_;
    if (picture.surface) {
        entry.texture = SDL_CreateTextureFromSurface(renderer_, picture.surface);
        if (!entry.texture) picture.error = SDL_GetError();
        SDL_FreeSurface(picture.surface);
    }
    if (entry.texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(entry.texture, nullptr, nullptr, &w, &h);
        entry.bytes = size_t(w) * size_t(h) * 4;
        held_ += entry.bytes;
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        if (linear_) SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
        if (picture.opaque) opaque_.insert(entry.texture);
    } else {
        log("picture \"%s\" could not be decoded for drawing (%s); it is not drawn", name.c_str(),
            picture.error.c_str());
    }
    return entry;
}

SDL_Texture* TextureCache::get(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    const std::string file = fileFor(name, scale_);
    DecodedPicture picture;
    if (!decoder_ || !decoder_->take(file, picture)) picture = PictureDecoder::decode(file);
    return install(name, withFallback(name, std::move(picture))).texture;
}

SDL_Texture* TextureCache::get(const Picture* picture) {
    if (!picture || !picture->found) return nullptr;
    if (auto it = byPicture_.find(picture); it != byPicture_.end()) {
        it->second->lastFrame = frame_;
        return it->second->texture;
    }
    SDL_Texture* texture = get(picture->name);
    byPicture_.emplace(picture, &byName_.at(picture->name));
    return texture;
}

void TextureCache::prefetch(const Picture* picture) {
    if (!decoder_ || !picture || !picture->found) return;
    if (auto it = byName_.find(picture->name); it != byName_.end()) {
        it->second.lastFrame = frame_;
        return;
    }
    decoder_->request(fileFor(picture->name, scale_));
}

int TextureCache::uploadDecoded(double budgetSeconds) {
    if (!decoder_) return 0;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double ticks = budgetSeconds * double(SDL_GetPerformanceFrequency());
    int uploaded = 0;
    std::string file;
    DecodedPicture picture;
    while (double(SDL_GetPerformanceCounter() - start) < ticks &&
           decoder_->takeAny(file, picture)) {
        const std::string name = scale_ == 2 ? file.substr(sizeof kDoubleFolder - 1) : file;
        if (byName_.count(name)) {
            SDL_FreeSurface(picture.surface);  // drawn (and decoded) meanwhile
        } else {
            install(name, withFallback(name, std::move(picture)));
            ++uploaded;
        }
        picture = {};
    }
    return uploaded;
}

void TextureCache::nextFrame() {
    trim();
    ++frame_;
}

void TextureCache::setBudgetBytes(size_t bytes) {
    budget_ = bytes;
    trim();
}

// Destroys the least recently drawn textures until the held pixels fit the budget again.
void TextureCache::trim() {
    if (held_ <= budget_) return;
    byAge_.clear();
    for (const auto& [name, entry] : byName_)
        if (entry.texture && entry.lastFrame < frame_) byAge_.push_back({entry.lastFrame, &name});
    std::sort(byAge_.begin(), byAge_.end());
    for (const auto& [frame, name] : byAge_) {
        if (held_ <= budget_) break;
        auto it = byName_.find(*name);
        Entry* entry = &it->second;
        for (auto p = byPicture_.begin(); p != byPicture_.end();)
            p = p->second == entry ? byPicture_.erase(p) : std::next(p);
        opaque_.erase(entry->texture);
        SDL_DestroyTexture(entry->texture);
        held_ -= entry->bytes;
        byName_.erase(it);
    }
}

}  // namespace engine::sdl
