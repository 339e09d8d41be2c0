// Two software renderers on frames of one size and layout, drawing the director's scene as a
// window on the software renderer does (pictures scaled by nearest pixels, the picture set for
// the view, held at the size they show when `prescaled`): `kept` keeps its frame and draws only
// what changed, `whole` draws every frame whole.
//
//   test::WindowLikeFrames frames({540, 960}, SDL_PIXELFORMAT_RGB888, true);
//   frames.kept.drawing->drawFrame();
//   frames.whole.drawing->drawFrame();  // then compare frames.kept.surface, frames.whole.surface
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/director.hpp"
#include "engine/geometry.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/view.hpp"

namespace test {

struct WindowLikeFrames {
    struct Side {
        SDL_Surface* surface = nullptr;
        SDL_Renderer* renderer = nullptr;
        std::unique_ptr<engine::sdl::TextureCache> textures;
        std::unique_ptr<engine::sdl::SceneRenderer> drawing;
    };

    WindowLikeFrames(engine::Size size, Uint32 format, bool prescaled) {
        for (Side* side : {&kept, &whole}) {
            side->surface =
                SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32, format);
            side->renderer = SDL_CreateSoftwareRenderer(side->surface);
            side->textures = std::make_unique<engine::sdl::TextureCache>(
                side->renderer, engine::sdl::pictureScaleForView(), false);
            if (prescaled) side->textures->setPrescale(engine::director().view()->scale());
            side->drawing =
                std::make_unique<engine::sdl::SceneRenderer>(side->renderer, *side->textures);
            side->drawing->setOutputSurface(side->surface);
        }
        whole.drawing->setRedrawWhole(true);
    }
    ~WindowLikeFrames() {
        for (Side* side : {&kept, &whole}) {
            side->drawing.reset();
            side->textures.reset();
            SDL_DestroyRenderer(side->renderer);
            SDL_FreeSurface(side->surface);
        }
    }
    WindowLikeFrames(const WindowLikeFrames&) = delete;
    WindowLikeFrames& operator=(const WindowLikeFrames&) = delete;

    Side kept, whole;
};

}  // namespace test
