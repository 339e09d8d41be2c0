#include "engine/sdl/texture_cache.hpp"

#include <SDL_image.h>

#include "engine/log.hpp"
#include "engine/pictures.hpp"

namespace engine::sdl {

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextureCache::~TextureCache() {
    for (auto& [name, texture] : byName_)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* TextureCache::get(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    SDL_Texture* texture = IMG_LoadTexture(renderer_, assetPath(name).c_str());
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else {
        log("picture \"%s\" could not be decoded for drawing (%s); it is not drawn", name.c_str(),
            IMG_GetError());
    }
    byName_.emplace(name, texture);
    return texture;
}

SDL_Texture* TextureCache::get(const Picture* picture) {
    if (!picture || !picture->found) return nullptr;
    if (auto it = byPicture_.find(picture); it != byPicture_.end()) return it->second;
    SDL_Texture* texture = get(picture->name);
    byPicture_.emplace(picture, texture);
    return texture;
}

}  // namespace engine::sdl
