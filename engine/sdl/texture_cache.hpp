// TextureCache: the GPU (or software) texture of every picture, decoded once per file name.
//
// Textures belong to one SDL_Renderer, so each renderer (the window's, an offscreen canvas's)
// has its own cache. get() decodes the file from engine::assetPath(name) with SDL_image the
// first time a picture is asked for and keeps the texture until the cache dies; later calls are
// a pointer lookup. A picture the core could not read (size 0 x 0) draws nothing without a new
// log line; a file that SDL_image cannot decode logs one line and draws nothing from then on.
// Textures are scaled with linear filtering unless the cache is made without it (a software
// renderer drawing every frame, where linear scaling costs twice the CPU). A cache with picture
// scale 2 decodes the 2x set
// ("2x/<name>", every picture rendered at twice its size) and falls back to the 1x file, with
// one log line, where a 2x file is missing; sprites keep the 1x size as their box and draw the
// 2x texture into it, so only the sharpness changes.
//
//   engine::sdl::TextureCache textures(renderer);
//   if (SDL_Texture* t = textures.get(sprite->picture())) SDL_RenderCopyF(renderer, t, ...);
//
// The cache owns its textures; callers never destroy them.
#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>

namespace engine {
struct Picture;
}

namespace engine::sdl {

// The 2x set is used when the frame is more than this many times the design height.
constexpr float kDoublePictureThreshold = 1.5f;

// 2 when the director's view shows a frame more than 1.5 times its design height, else 1.
int pictureScaleForView();

class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer, int pictureScale = 1, bool linear = true);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a picture, or null if it cannot be drawn.
    SDL_Texture* get(const Picture* picture);
    // The texture of a file by bare name, or null (logged once) if it cannot be decoded.
    SDL_Texture* get(const std::string& name);

    SDL_Renderer* renderer() const { return renderer_; }
    int pictureScale() const { return scale_; }
    // How many files have been decoded (or tried) so far.
    size_t decodedCount() const { return byName_.size(); }

  private:
    SDL_Texture* decode(const std::string& name);

    SDL_Renderer* renderer_;
    int scale_;
    bool linear_;
    std::unordered_map<std::string, SDL_Texture*> byName_;
    std::unordered_map<const Picture*, SDL_Texture*> byPicture_;
};

}  // namespace engine::sdl
