// DesktopWindow: the game's window on a desktop, with its renderer and drawing.
//
// open() asks SDL for the GL surface attributes the game chose (engine::GLView::
// contextAttributes()), then makes a resizable window with the given title, showing the
// device frame scaled down to fit the display (portrait, about nine tenths of the usable
// height), and an accelerated renderer with vsync (the software one if that fails, and on a
// machine with no graphics device, where OpenGL would only be the CPU drawing at a higher cost;
// SDL_RENDER_DRIVER names one instead). draw() fills
// the window's drawable with the letterboxed frame; present() shows it: on the software renderer,
// which keeps its frame in the window's own surface and draws again only what changed, it hands
// the display only the rectangles drawn (the whole window after a whole redraw, a change of size
// or an expose; nothing when nothing changed), rather than copying every pixel each frame; on
// OpenGL the whole frame. drawnOver() tells it of drawing over the frame after draw() (a ring
// over it), which is then shown and drawn away again. saveFramePng() reads the
// frame part of the last drawing back into a PNG (call it between draw and present).
// setIcon() gives the window a picture file as its icon; toggleFullscreen() switches between
// the window and the whole desktop.
//
//   auto window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
//   window->draw(); window->present();
//
// The pictures of the scene running when the window opens start decoding on a worker thread
// before the renderer is made, and later screens' pictures decode there ahead of their first
// frame. The 2x picture set is drawn when the frame and the window's pixels are both more than
// 1.5 times the design height, so a big frame shrunk to fit a small display draws the 1x set
// (open() can be held to the 1x set, and setPictureScale() switch it once the 2x files are
// there; shownPictureScale() says which one the window's pixels call for). The
// window owns its SDL window, renderer, picture decoder, texture cache and scene renderer. SDL
// video must be initialised before open() and stay so while the window lives.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/geometry.hpp"

namespace engine {
class GLView;
}

namespace engine::sdl {

class TextureCache;
class SceneRenderer;
class PictureDecoder;

class DesktopWindow {
  public:
    // Null (logged) if the window or its renderer cannot be made.
    static std::unique_ptr<DesktopWindow> open(const GLView& view, const std::string& title,
                                               int largestPictureScale = 2);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SceneRenderer& scene() { return *scene_; }
    // 1 or 2: the picture set the window draws.
    int pictureScale() const;
    // The set the frame and the window's pixels call for now, whatever the window draws.
    int shownPictureScale() const;
    void setPictureScale(int pictureScale);
    const TextureCache& textures() const { return *textures_; }
    // The window's size in window coordinates (what mouse and finger events use).
    Size windowSize() const;
    bool hasVsync() const { return vsync_; }

    void draw();
    // Output pixels drawn over the frame since draw(), by someone other than the scene.
    void drawnOver(const SDL_Rect& area);
    void present();
    // Whether present() hands the display only the rectangles drawn.
    bool presentsChangesOnly() const { return surfacePresent_; }
    bool saveFramePng(const std::string& path);
    // False (logged) if the picture cannot be read.
    bool setIcon(const std::string& path);
    void toggleFullscreen();
    bool isFullscreen() const;

  private:
    DesktopWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<PictureDecoder> decoder_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    bool vsync_ = false;
    void (*glFlush_)() = nullptr;  // OpenGL's, when the renderer draws with it
    // The software renderer draws into the window's surface, and present() shows rectangles of it.
    bool surfacePresent_ = false;
    // The display lost the window's pixels or their size changed (seen as SDL queues the event):
    // the next present shows the whole surface.
    std::atomic<bool> showWhole_{true};
    static int SDLCALL watchEvent(void* self, SDL_Event* event);
};

}  // namespace engine::sdl
