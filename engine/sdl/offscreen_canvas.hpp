// OffscreenCanvas: draws the game into memory with SDL's software renderer, for screenshots.
//
// It needs no display and no video driver: a surface of the device frame's size, a software
// renderer on it, its own texture cache and scene renderer. savePng() draws what the director
// has on screen at that moment and writes it as a PNG (IMG_SavePNG). saveRendererPng() reads the
// frame back from any renderer (the window's) and saves it the same way.
//
//   engine::sdl::OffscreenCanvas canvas({600, 800});
//   canvas.savePng("/tmp/shots/main_menu.png");
//
// The canvas owns its surface, renderer, textures and scene renderer.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/geometry.hpp"

namespace engine::sdl {

class TextureCache;
class SceneRenderer;

class OffscreenCanvas {
  public:
    explicit OffscreenCanvas(Size framePx);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Draws the director's scene(s) into the surface.
    void drawFrame();
    // Draws and writes a PNG; false (logged) if it could not be written.
    bool savePng(const std::string& path);

    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* renderer() const { return renderer_; }
    TextureCache& textures() { return *textures_; }
    SceneRenderer& scene() { return *scene_; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
};

// Reads `area` (null: the whole output) of what `renderer` has drawn and writes it as a PNG.
bool saveRendererPng(SDL_Renderer* renderer, const SDL_Rect* area, const std::string& path);

// Writes a surface as a PNG; false (logged, SDL_GetError() saying why, no file left) on failure.
bool saveSurfacePng(SDL_Surface* surface, const std::string& path);

}  // namespace engine::sdl
