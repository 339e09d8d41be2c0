#include "engine/sdl/texture_cache.hpp"

#include <SDL_image.h>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/view.hpp"

namespace engine::sdl {

int pictureScaleForView() {
    const GLView* view = director().view();
    if (!view || view->designResolutionSize().height <= 0) return 1;
    return view->frameSize().height > kDoublePictureThreshold * view->designResolutionSize().height
               ? 2
               : 1;
}

TextureCache::TextureCache(SDL_Renderer* renderer, int pictureScale, bool linear)
    : renderer_(renderer), scale_(pictureScale == 2 ? 2 : 1), linear_(linear) {}

TextureCache::~TextureCache() {
    for (auto& [name, texture] : byName_)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* TextureCache::get(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    SDL_Texture* texture = decode(name);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        if (linear_) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    } else {
        log("picture \"%s\" could not be decoded for drawing (%s); it is not drawn", name.c_str(),
            IMG_GetError());
    }
    byName_.emplace(name, texture);
    return texture;
}

SDL_Texture* TextureCache::decode(const std::string& name) {
    if (scale_ == 2) {
        const std::string doubled = assetPath("2x/" + name);
        if (SDL_Texture* texture = IMG_LoadTexture(renderer_, doubled.c_str())) return texture;
        log("picture \"%s\" has no 2x file (%s); the 1x one is drawn", name.c_str(),
            IMG_GetError());
    }
    return IMG_LoadTexture(renderer_, assetPath(name).c_str());
}

SDL_Texture* TextureCache::get(const Picture* picture) {
    if (!picture || !picture->found) return nullptr;
    if (auto it = byPicture_.find(picture); it != byPicture_.end()) return it->second;
    SDL_Texture* texture = get(picture->name);
    byPicture_.emplace(picture, texture);
    return texture;
}

}  // namespace engine::sdl
