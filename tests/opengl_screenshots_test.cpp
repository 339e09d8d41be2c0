// The autoplay's stages drawn by SDL's OpenGL renderer (the one a window gets on a machine with a
// graphics device), held against the references the software renderer made. Here OpenGL is
// Mesa's software GL, in an offscreen EGL context or, where that does not start, in a window on
// a virtual X display of the test's own; where neither starts the test is skipped and says why.
//
// The two renderers filter and round differently along the edges of pictures, so the tolerance
// is wider than the software references' own, yet narrow enough that a dimmer painted solid
// black, a picture left out or one drawn at the wrong opacity breaks it (the first test shows it
// on a stage's own reference).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "support/sdl/stage_shots.hpp"
#include "support/xvfb_display.hpp"

namespace {

namespace fs = std::filesystem;
using test::row;
using test::Shot;

// OpenGL places a picture at its exact position and filters it there, where the software
// renderer rounds it to whole pixels: an edge may land half a pixel aside and softer. So a pixel
// of the shot differs when one of its channels lies more than 16 outside the range of the
// reference's pixels around its place (one pixel at half size either way), and a stage matches
// while at most 0.1 % of its pixels differ (a picture of 28 x 28 pixels on the frame).
constexpr test::Tolerance kTolerance{16, 0.001, 1};

// A window of the frame's size drawn by SDL's OpenGL renderer, read back after each frame.
class OpenGlCanvas {
  public:
    // Null, with `why` saying what failed, where no OpenGL renderer starts.
    static std::unique_ptr<OpenGlCanvas> open(int w, int h, std::string& why) {
        std::unique_ptr<OpenGlCanvas> c(new OpenGlCanvas());
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        // An offscreen EGL context needs nothing else running; a virtual X display is the other
        // way Mesa's GL draws without a screen.
        for (const char* driver : {"offscreen", "x11"}) {
            if (std::string(driver) == "x11") {
                // Kept as long as the video subsystem, to the end of the program.
                static test::XvfbDisplay display({w + 64, h + 64});
                if (display.name().empty()) {
                    why += "; x11: " + display.why();
                    continue;
                }
                setenv("DISPLAY", display.name().c_str(), 1);
            }
            if (c->start(driver, w, h)) return c;
            why += std::string(why.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
            c->stop();
        }
        return nullptr;
    }
    ~OpenGlCanvas() { stop(); }

    // Which GL drew, and in what: "llvmpipe (LLVM 15.0.6, 256 bits), offscreen".
    const std::string& what() const { return what_; }

    SDL_Surface* draw() {
        scene_->drawFrame();
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                               frame_->pixels, frame_->pitch) == 0;
        EXPECT_TRUE(read) << SDL_GetError();
        SDL_RenderPresent(renderer_);
        return read ? frame_.get() : nullptr;
    }

  private:
    OpenGlCanvas() = default;

    bool start(const char* driver, int w, int h) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        video_ = true;
        window_ = SDL_CreateWindow("Tiny Vet", 0, 0, w, h, SDL_WINDOW_OPENGL);
        if (!window_) return false;
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        SDL_RendererInfo info{};
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return false;
        if (std::string(info.name) != "opengl") {
            SDL_SetError("the renderer is %s, not opengl", info.name);
            return false;
        }
        int outW = 0, outH = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW != w || outH != h) {
            SDL_SetError("the window draws %dx%d pixels, not %dx%d", outW, outH, w, h);
            return false;
        }
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
        what_ =
            std::string(gl ? reinterpret_cast<const char*>(gl) : "an unnamed GL") + ", " + driver;
        if (!pinnedGl_) pinnedGl_ = SDL_GL_LoadLibrary(nullptr) == 0;
        textures_ = std::make_unique<engine::sdl::TextureCache>(renderer_);
        scene_ = std::make_unique<engine::sdl::SceneRenderer>(renderer_, *textures_);
        frame_ = test::filled(w, h, 0);
        return true;
    }
    // Once a GL library has been loaded the video subsystem stays up to the end of the program
    // (a leak checker then finds the driver's and SDL's own allocations still held, not lost);
    // a driver that did not start is shut down for the next to try.
    void stop() {
        scene_.reset();
        textures_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        renderer_ = nullptr;
        window_ = nullptr;
        if (video_ && !pinnedGl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }

    static inline bool pinnedGl_ = false;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::sdl::TextureCache> textures_;
    std::unique_ptr<engine::sdl::SceneRenderer> scene_;
    Shot frame_;
    std::string what_;
};

// A shot drawn the way OpenGL may draw it passes; one with a fault the eye sees does not. The
// picture: a wall with a framed card on it (80 x 60 at half size) and a small button (28 x 28).
TEST(OpenGlScreenshots, TheToleranceTakesSoftEdgesButNotADarkDimmerAMissingPictureOrAWrongOpacity) {
    const auto stage = [](Uint32 card, int buttonSize, Uint32 dim) {
        Shot s = test::filled(384, 512, 0xff7fb8e0u);
        SDL_Rect frame{100, 200, 80, 60}, inside{104, 204, 72, 52};
        SDL_FillRect(s.get(), &frame, 0xff4a2a1au);
        SDL_FillRect(s.get(), &inside, card);
        SDL_Rect button{300, 20, buttonSize, buttonSize};
        SDL_FillRect(s.get(), &button, 0xfff0c040u);
        for (int y = 0; y < s->h; ++y)
            for (Uint32& p : std::span(row(s.get(), y), size_t(s->w)))
                for (int shift : {16, 8, 0}) {
                    const Uint32 c = (p >> shift & 0xff) * (dim & 0xff) / 255;
                    p = (p & ~(0xffu << shift)) | c << shift;
                }
        return s;
    };
    const Shot reference = stage(0xfff6e3c0u, 28, 255);
    // Every edge half a pixel aside: each pixel the mean of itself and its left neighbour.
    Shot aside = stage(0xfff6e3c0u, 28, 255);
    for (int y = 0; y < aside->h; ++y)
        for (int x = aside->w - 1; x > 0; --x) {
            Uint32& p = row(aside.get(), y)[x];
            const Uint32 left = row(aside.get(), y)[x - 1];
            Uint32 mean = 0xff000000u;
            for (int shift : {16, 8, 0})
                mean |= Uint32((test::channel(p, shift) + test::channel(left, shift) + 1) / 2)
                        << shift;
            p = mean;
        }
    struct Case {
        const char* what;
        Shot shot;
        bool matches;
    };
    Case cases[] = {
        {"the same", stage(0xfff6e3c0u, 28, 255), true},
        {"every edge half a pixel aside and softer", std::move(aside), true},
        {"a shade lighter everywhere", stage(0xfffbe8c5u, 28, 255), true},
        {"the button left out", stage(0xfff6e3c0u, 0, 255), false},
        {"the card at half its opacity", stage(0xffbbcdd0u, 28, 255), false},
        {"the whole frame dimmed to black", stage(0xfff6e3c0u, 28, 0), false},
        {"the whole frame a tenth darker", stage(0xfff6e3c0u, 28, 230), false},
    };
    for (Case& c : cases) {
        Shot diff;
        const long differing = test::differingPixels(c.shot.get(), reference.get(),
                                                     kTolerance.channel, diff, kTolerance.reach);
        EXPECT_EQ(double(differing) <= kTolerance.differingShare * 384 * 512, c.matches)
            << c.what << ": " << differing << " pixels differ";
    }
}

// The whole game by the autoplay on a 768 x 1024 frame drawn by OpenGL: every stage looks as the
// software renderer drew it (the popups' dimmers, the wave grid, the faded pictures included).
TEST(OpenGlScreenshots, EveryStageMatchesTheSoftwareReferences) {
    std::string why;
    std::shared_ptr<OpenGlCanvas> canvas;
    const auto shots = test::playStages([&]() -> test::DrawFrame {
        canvas = OpenGlCanvas::open(768, 1024, why);
        if (!canvas) return nullptr;
        return [canvas] { return canvas->draw(); };
    });
    if (!canvas) {
        // Where the machine was set up for the tests, OpenGL must start.
        if (const char* need = std::getenv("TINYVET_REQUIRE_OPENGL"); need && *need == '1')
            FAIL() << "no OpenGL renderer starts (" << why << ")";
        GTEST_SKIP() << "no OpenGL renderer starts here (" << why << ")";
    }
    std::printf("drawn by %s\n", canvas->what().c_str());
    canvas.reset();
    ASSERT_FALSE(shots.empty());
    test::compareWithReferences(shots, kTolerance, TINYVET_REFERENCE_DIR, TINYVET_OPENGL_DIFF_DIR,
                                "OpenGL draws this stage unlike the software renderer");
}

}  // namespace
