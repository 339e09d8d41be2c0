#include "engine/sdl/desktop_window.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/hushed_stderr.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/sdl/picture_decoder.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/view.hpp"

namespace engine::sdl {
namespace {

void applyContextAttributes() {
    const ContextAttributes& a = GLView::contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
}

// The frame scaled down (never up) to fit nine tenths of the display's usable area.
SDL_Point fittedWindowSize(Size frame) {
    float fit = 1.0f;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        fit = std::min(
            {1.0f, 0.9f * float(usable.w) / frame.width, 0.9f * float(usable.h) / frame.height});
    return {std::max(1, int(std::lround(frame.width * fit))),
            std::max(1, int(std::lround(frame.height * fit)))};
}

// Whether the machine has a graphics device OpenGL could draw with. Without one, OpenGL is drawn
// by the CPU through a general-purpose rasteriser, which costs several times the CPU and more than
// twice the memory of SDL's own software renderer for the same frames.
bool hasGraphicsDevice() {
#if defined(__linux__)
    std::error_code ec;
    for (const char* node : {"/dev/nvidia0", "/dev/dxg"})
        if (std::filesystem::exists(node, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
#else
    return true;
#endif
}

// Whether the window's renderer is to be the software one from the start: SDL_RENDER_DRIVER,
// when set, picks the renderer by name as SDL documents; otherwise a machine with no graphics
// device draws with it.
bool softwareFirst() {
    if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        return SDL_strcasecmp(named, "software") == 0;
    return !hasGraphicsDevice();
}

SDL_Renderer* makeRenderer(SDL_Window* window, bool software) {
    // The window's own surface (used by the software renderer) is plain memory handed to the
    // display; left to itself SDL would load OpenGL just to ask whether it could do better.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (software && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        log("window: no graphics device, so the software renderer draws "
            "(SDL_RENDER_DRIVER=opengl asks for OpenGL)");
        if (SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE))
            return software;
    }
    if (SDL_Renderer* accelerated = SDL_CreateRenderer(
            window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE))
        return accelerated;
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The pixel formats of the renderer expected to draw (SDL_RENDER_DRIVER's, the software one, or
// the first SDL lists), before it is made; empty if SDL cannot say.
std::vector<Uint32> expectedTextureFormats(bool software) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name) continue;
        const bool wanted = named      ? SDL_strcasecmp(info.name, named) == 0
                            : software ? SDL_strcmp(info.name, "software") == 0
                                       : true;
        if (wanted) return {info.texture_formats, info.texture_formats + info.num_texture_formats};
    }
    return {};
}

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(const GLView& view, const std::string& title,
                                                   int largestPictureScale) {
    applyContextAttributes();
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
#if defined(__GLIBC__)
    // Decoded pictures are big and live only until they are uploaded. With a fixed threshold
    // each one is mapped on its own and goes back to the system when freed, rather than the heap
    // growing to hold the biggest few (glibc raises its threshold after such frees otherwise).
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
    // The window shows the frame scaled down to fit the display: the 2x set is for a frame that
    // is big and shown big, never for one shrunk into a window that 1x pictures already fill.
    const SDL_Point size = fittedWindowSize(view.frameSize());
    const float design = view.designResolutionSize().height;
    const auto shownScale = [&](float windowHeight) {
        return std::min(pictureScaleFor(std::min(view.frameSize().height, windowHeight), design),
                        largestPictureScale);
    };
    // The software renderer pays for scaling a picture on every frame it draws, so for it the
    // pictures are made once at the size they show on screen (output pixels per design unit).
    const auto unitOn = [&](float outputW, float outputH) {
        const Size frame = view.frameSize();
        return std::min(outputW / frame.width, outputH / frame.height) * view.scale();
    };
    // The first screen's pictures decode while the window and its renderer are being made.
    int pictureScale = shownScale(float(size.y));
    const bool expectSoftware = softwareFirst();
    float prescale = expectSoftware ? unitOn(float(size.x), float(size.y)) : 0.0f;
    const auto decodeFirstScreen = [&] {
        w->decoder_ = std::make_unique<PictureDecoder>();
        w->decoder_->setScale(prescale > 0 ? prescale / float(pictureScale) : 1.0f);
        w->decoder_->setTextureFormats(expectedTextureFormats(expectSoftware));
        if (const Node* first = director().runningScene())
            SceneRenderer::forEachPicture(*first, [&](const Picture* p) {
                if (p && p->found)
                    w->decoder_->request(TextureCache::fileFor(p->name, pictureScale));
            });
    };
    decodeFirstScreen();
    // A child's first touch always counts: the click that brings the window to the front
    // reaches the game too, and so does a drag that starts with it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.x, size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        log("window: could not be made (%s)", SDL_GetError());
        return nullptr;
    }
    w->renderer_ = makeRenderer(w->window_, expectSoftware);
    if (!w->renderer_) {
        log("window: no renderer (%s)", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0)
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (info.name && SDL_strncmp(info.name, "opengl", 6) == 0)
        w->glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // A high-density display has more pixels than the window has points, and the renderer may
    // not be the one expected: what was decoded for the wrong sizes is decoded again.
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(w->renderer_, &outputW, &outputH) == 0 && outputW > 0 &&
        outputH > 0) {
        const int shownSet = shownScale(float(outputH));
        const float shownUnit = software ? unitOn(float(outputW), float(outputH)) : 0.0f;
        if (shownSet != pictureScale || std::fabs(shownUnit - prescale) > 1e-4f) {
            pictureScale = shownSet;
            prescale = shownUnit;
            decodeFirstScreen();
        }
    }
    // Linear scaling is free on a GPU; the software renderer pays for it on every frame.
    w->textures_ =
        std::make_unique<TextureCache>(w->renderer_, pictureScale, !software, w->decoder_.get());
    w->textures_->setPrescale(prescale);
    w->scene_ = std::make_unique<SceneRenderer>(w->renderer_, *w->textures_);
    SceneRenderer* scene = w->scene_.get();
    setPicturePreparer([scene](const Picture* picture) { scene->prepareLater(picture); });
    // The software renderer made on a window draws into the window's own surface.
    w->surfacePresent_ = software && SDL_RenderGetWindow(w->renderer_) == w->window_;
    if (w->surfacePresent_) SDL_AddEventWatch(&DesktopWindow::watchEvent, w.get());
    return w;
}

// An event watch sees each event as SDL queues it, before any filter or the loop's handling.
int SDLCALL DesktopWindow::watchEvent(void* self, SDL_Event* event) {
    auto* w = static_cast<DesktopWindow*>(self);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != SDL_GetWindowID(w->window_))
        return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            w->showWhole_ = true;
            break;
        default:
            break;
    }
    return 0;
}

DesktopWindow::~DesktopWindow() {
    if (surfacePresent_) SDL_DelEventWatch(&DesktopWindow::watchEvent, this);
    if (scene_) setPicturePreparer({});
    scene_.reset();
    textures_.reset();
    decoder_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

int DesktopWindow::shownPictureScale() const {
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    const GLView& view = *director().view();
    return pictureScaleFor(std::min(view.frameSize().height, float(outputH)),
                           view.designResolutionSize().height);
}

void DesktopWindow::setPictureScale(int pictureScale) {
    textures_->setPictureScale(pictureScale);
}

Size DesktopWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

int DesktopWindow::pictureScale() const {
    return textures_->pictureScale();
}

// The scene renderer does its drawing before it returns, and OpenGL is told to get on with it
// while the frame waits to be shown, so the present is only the hand-over to the window and how
// long a frame took to draw does not move when it shows.
void DesktopWindow::draw() {
    scene_->drawFrame();
    if (glFlush_) glFlush_();
}
void DesktopWindow::drawnOver(const SDL_Rect& area) {
    scene_->drawnOver(area);
}

// The software renderer's own present copies the whole surface to the display every frame;
// here only what the frame drew goes (the pixels around it are still there from before).
void DesktopWindow::present() {
    if (!surfacePresent_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    SDL_RenderFlush(renderer_);  // anything drawn after draw()
    const std::vector<SDL_Rect>& drawn = scene_->redrawn();
    const int shown = showWhole_.exchange(false)
                          ? SDL_UpdateWindowSurface(window_)
                          : SDL_UpdateWindowSurfaceRects(window_, drawn.data(), int(drawn.size()));
    // A surface lost to a change of size since the frame was drawn (SDL's own present fails the
    // same way): the next frame is drawn and shown whole.
    if (shown != 0) showWhole_ = true;
}

bool DesktopWindow::setIcon(const std::string& path) {
    SDL_Surface* icon = nullptr;
    {
        const LibraryLinesHushed quiet;  // libpng's own line on a broken file
        icon = IMG_Load(path.c_str());
    }
    if (!icon) {
        log("window: icon \"%s\" could not be read (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
}

bool DesktopWindow::isFullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopWindow::toggleFullscreen() {
    if (SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log("window: fullscreen could not be switched (%s)", SDL_GetError());
}

bool DesktopWindow::saveFramePng(const std::string& path) {
    const SDL_FRect f = scene_->frameRect();
    const SDL_Rect area{int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(f.w)),
                        int(std::lround(f.h))};
    return saveRendererPng(renderer_, &area, path);
}

}  // namespace engine::sdl
