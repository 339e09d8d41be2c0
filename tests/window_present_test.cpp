// The window on the software renderer hands the display only the rectangles a frame drew: what
// the screen shows must be what showing the whole frame would. A real window under a virtual X
// display is read back from the X server after each present and compared, pixel for pixel, with
// the window's surface (the whole frame as drawn): over random changes to a scene of the game's
// pictures, and after another window scribbled over it and the display asked for it again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/director.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "support/harness.hpp"
#include "support/random_scene.hpp"
#include "support/xvfb_display.hpp"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// SDL's X11 video opens the system bus, whose library keeps an allocation of its own that a leak
// checker finds unreachable at exit: not the game's.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

class WindowPresent : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Kept as long as the program: SDL's X connection may outlive a test.
        static test::XvfbDisplay display({1280, 1024});
        if (display.name().empty()) {
            why_ = display.why();
            return;
        }
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) why_ = SDL_GetError();
    }
    void SetUp() override {
        if (!why_.empty()) GTEST_SKIP() << "no X window: " << why_;
        auto scene = engine::Scene::create();
        layer = scene->addChild(std::make_unique<engine::Layer>());
        harness.run(std::move(scene));
        window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->presentsChangesOnly());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window->window(), &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        x = info.info.x11.display;
        xWindow = info.info.x11.window;
        waitUntilMapped();
    }
    void TearDown() override {
        window.reset();
        engine::director().reset();
    }

    // Until the X server shows the window, what is put in it is lost.
    void waitUntilMapped() {
        for (int i = 0; i < 500; ++i) {
            XWindowAttributes a{};
            XGetWindowAttributes(x, xWindow, &a);
            if (a.map_state == IsViewable) break;
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        pump();
    }
    // Every pending event, as the window's loop would take them.
    static void pump() {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void frame() {
        window->draw();
        window->present();
    }

    // Pixels of the screen that differ from the window's surface (0 when all agree); the first
    // one in `where`.
    long differing(std::string& where) {
        XSync(x, False);
        SDL_Surface* surface = SDL_GetWindowSurface(window->window());
        EXPECT_NE(surface, nullptr) << SDL_GetError();
        if (!surface) return -1;
        XWindowAttributes a{};
        XGetWindowAttributes(x, xWindow, &a);
        if (a.width != surface->w || a.height != surface->h) {
            where = "a window of " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                    " for a surface of " + std::to_string(surface->w) + "x" +
                    std::to_string(surface->h);
            return -1;
        }
        XImage* shown = XGetImage(x, xWindow, 0, 0, unsigned(surface->w), unsigned(surface->h),
                                  AllPlanes, ZPixmap);
        EXPECT_NE(shown, nullptr);
        if (!shown) return -1;
        long count = 0;
        for (int py = 0; py < surface->h; ++py) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                              size_t(py) * size_t(surface->pitch));
            for (int px = 0; px < surface->w; ++px) {
                const unsigned long screen = XGetPixel(shown, px, py) & 0xffffffu;
                if (screen != (row[px] & 0xffffffu) && count++ == 0)
                    where = "(" + std::to_string(px) + ", " + std::to_string(py) + ")";
            }
        }
        XDestroyImage(shown);
        return count;
    }

    static std::string why_;
    test::Harness harness{{600, 800}};
    engine::Layer* layer = nullptr;
    std::unique_ptr<engine::sdl::DesktopWindow> window;
    Display* x = nullptr;
    ::Window xWindow = 0;
};
std::string WindowPresent::why_;

TEST_F(WindowPresent, RandomChangesShowWhatAWholePresentShows) {
    test::RandomScene changes(*layer, 5);
    int partial = 0, still = 0;
    for (int n = 0; n < 240; ++n) {
        changes.change(n);
        if (n % 4 == 0) harness.step();
        frame();
        std::string where;
        ASSERT_EQ(differing(where), 0) << "frame " << n << ", first at " << where;
        const auto& drawn = window->scene().redrawn();
        still += drawn.empty();
        partial += !drawn.empty() && (drawn.size() > 1 || drawn[0].w < 600 || drawn[0].h < 800);
    }
    // The frames shown in part are what this is about; still ones show nothing at all.
    EXPECT_GT(partial, 60);
    EXPECT_GT(still, 0);
}

// Another window drew over this one: the display asks for its pixels again, and the next
// present shows all of them, though nothing in the scene changed.
TEST_F(WindowPresent, AnExposedWindowIsShownWhole) {
    layer->addChild(engine::Sprite::create("popup_bg.png"))->setPosition({384, 512});
    frame();
    frame();
    ASSERT_TRUE(window->scene().redrawn().empty());
    std::string where;
    ASSERT_EQ(differing(where), 0) << where;
    GC gc = XCreateGC(x, xWindow, 0, nullptr);
    XSetForeground(x, gc, 0x00ff00);
    XFillRectangle(x, xWindow, gc, 40, 40, 200, 300);
    XFreeGC(x, gc);
    XClearArea(x, xWindow, 0, 0, 0, 0, True);  // no background: only the expose
    XSync(x, False);
    ASSERT_GT(differing(where), 0);
    pump();
    frame();
    EXPECT_TRUE(window->scene().redrawn().empty());
    EXPECT_EQ(differing(where), 0) << where;
}

}  // namespace
