/*
 * Draws the scene into a memory surface with SDL's software renderer and writes pictures out as
 * PNG. The canvas builds surface, renderer, texture cache and scene renderer in that order, each
 * needing the earlier ones, and stays idle if there is no renderer. Both savePng() and
 * saveRendererPng() end in saveSurfacePng(), which does the error checks and removes a failed
 * file.
 */
#include "engine/sdl/offscreen_canvas.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/log.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"

namespace engine::sdl {

OffscreenCanvas::OffscreenCanvas(Size framePx) {
    // Fractions are cut off and an empty size becomes 1 x 1.
    const int w = std::max(1, int(framePx.width)), h = std::max(1, int(framePx.height));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log("screenshots: the software renderer could not start (%s); none are written",
            SDL_GetError());
        return;
    }
    textures_ = std::make_unique<TextureCache>(renderer_, pictureScaleForView());
    scene_ = std::make_unique<SceneRenderer>(renderer_, *textures_);
    scene_->setOutputSurface(surface_);
}

OffscreenCanvas::~OffscreenCanvas() {
    // Released in reverse order of creation, since each part uses the ones made before it.
    scene_.reset();
    textures_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenCanvas::drawFrame() {
    if (!renderer_) return;
    scene_->drawFrame();
    // SDL may queue drawing commands; flushing makes the pixels reach surface_ before it is read.
    SDL_RenderFlush(renderer_);
}

bool OffscreenCanvas::savePng(const std::string& path) {
    if (!renderer_) return false;
    drawFrame();
    return saveSurfacePng(surface_, path);
}

bool saveSurfacePng(SDL_Surface* surface, const std::string& path) {
    // Through a stdio file whose errors are looked at: the encoder does not see a short write
    // (a full disk), and would leave half a picture behind saying all went well.
    std::FILE* file = surface ? std::fopen(path.c_str(), "wb") : nullptr;
    // SDL_FALSE leaves the stdio file open when the encoder closes its wrapper, so it can be
    // checked below.
    bool ok = file && IMG_SavePNG_RW(surface, SDL_RWFromFP(file, SDL_FALSE), 1) == 0;
    if (file) {
        const bool written = std::fflush(file) == 0 && !std::ferror(file);
        // Saved at once, because fclose() may overwrite errno.
        const int error = errno;
        // fclose() stands first so that short-circuiting cannot skip it.
        ok = (std::fclose(file) == 0) && written && ok;
        if (!ok && written) SDL_SetError("%s", IMG_GetError());
        if (!written) SDL_SetError("%s", std::strerror(error));
        if (!ok) std::remove(path.c_str());
    } else if (surface) {
        SDL_SetError("%s", std::strerror(errno));
    }
    if (!ok) log("screenshot \"%s\" could not be written (%s)", path.c_str(), SDL_GetError());
    return ok;
}

bool saveRendererPng(SDL_Renderer* renderer, const SDL_Rect* area, const std::string& path) {
    int w = 0, h = 0;
    if (area) {
        w = area->w;
        h = area->h;
    } else {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
    // A null area reads the whole output, matching the size taken above.
    bool ok = shot && SDL_RenderReadPixels(renderer, area, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                           shot->pitch) == 0;
    if (!ok) {
        log("screenshot \"%s\" could not be read back (%s)", path.c_str(), SDL_GetError());
    } else {
        ok = saveSurfacePng(shot, path);
    }
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace engine::sdl
