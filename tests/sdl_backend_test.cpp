// The SDL backend on SDL's dummy drivers: what the software renderer puts into a surface, how
// mouse, finger, key and window events reach the game, the fixed-step clock, and the mixer's
// effect ids.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/input_record.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "engine/scene.hpp"
#include "engine/sdl/cpu/cpu_drawing.hpp"
#include "engine/sdl/desktop_host.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/frame_clock.hpp"
#include "engine/sdl/hushed_stderr.hpp"
#include "engine/sdl/lifecycle.hpp"
#include "engine/sdl/limiter.hpp"
#include "engine/sdl/main_loop.hpp"
#include "engine/sdl/mixer_audio.hpp"
#include "engine/sdl/offscreen_canvas.hpp"
#include "engine/sdl/picture_decoder.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/sdl_threads.hpp"
#include "engine/sdl/texture_cache.hpp"
#include "engine/sdl/touch_input.hpp"
#include "engine/sprite.hpp"
#include "engine/wave_grid.hpp"
#include "game/screens.hpp"
#include "support/harness.hpp"
#include "support/recording_app.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// A folder of small made-up pictures and sounds, written once for the whole program.
const std::string& fixtureFolder() {
    static const std::string folder = [] {
        static const test::TempFolder scratch("sdl");
        const fs::path dir = scratch.path();
        // Four quarters: top left, top right, bottom left, bottom right.
        auto quarters = [&](const char* name, int w, int h, Rgb tl, Rgb tr, Rgb bl, Rgb br) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            auto fill = [&](int x, int y, int fw, int fh, Rgb c) {
                SDL_Rect r{x, y, fw, fh};
                SDL_FillRect(s, &r,
                             SDL_MapRGBA(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b), 255));
            };
            fill(0, 0, w / 2, h / 2, tl);
            fill(w / 2, 0, w - w / 2, h / 2, tr);
            fill(0, h / 2, w / 2, h - h / 2, bl);
            fill(w / 2, h / 2, w - w / 2, h - h / 2, br);
            IMG_SavePNG(s, (dir / name).c_str());
            SDL_FreeSurface(s);
        };
        quarters("red.png", 40, 40, kRed, kRed, kRed, kRed);
        quarters("green.png", 40, 40, kGreen, kGreen, kGreen, kGreen);
        quarters("blue.png", 40, 40, kBlue, kBlue, kBlue, kBlue);
        quarters("red_blue.png", 40, 20, kRed, kBlue, kRed, kBlue);  // left red, right blue
        quarters("corners.png", 40, 40, kRed, kBlue, kGreen, kWhite);
        // The 2x set has corners only (red.png is missing there).
        fs::create_directories(dir / "2x");
        quarters("2x/corners.png", 80, 80, kRed, kBlue, kGreen, kWhite);
        // Green with a see-through top-left quarter; and a plain RGB file with no alpha at all.
        SDL_Surface* holed =
            SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(holed, nullptr, SDL_MapRGBA(holed->format, 0, 255, 0, 255));
        const SDL_Rect hole{0, 0, 20, 20};
        SDL_FillRect(holed, &hole, SDL_MapRGBA(holed->format, 0, 255, 0, 0));
        IMG_SavePNG(holed, (dir / "green_holed.png").c_str());
        SDL_FreeSurface(holed);
        SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 0, 0, 255));
        IMG_SavePNG(rgb, (dir / "blue_rgb.png").c_str());
        SDL_FreeSurface(rgb);
        // A card: an opaque red middle in a see-through blue frame, its corners clear.
        SDL_Surface* card = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool edgeX = x < 4 || x >= 36, edgeY = y < 4 || y >= 36;
                static_cast<Uint32*>(card->pixels)[y * (card->pitch / 4) + x] = edgeX && edgeY ? 0u
                                                                                : edgeX || edgeY
                                                                                    ? 0x602040ffu
                                                                                    : 0xffff0000u;
            }
        IMG_SavePNG(card, (dir / "card.png").c_str());
        SDL_FreeSurface(card);
        // A dimmer: every pixel black at alpha 140.
        SDL_Surface* dim = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(dim, nullptr, SDL_MapRGBA(dim->format, 0, 0, 0, 140));
        IMG_SavePNG(dim, (dir / "dim.png").c_str());
        SDL_FreeSurface(dim);
        std::ofstream(dir / "dots.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>50</real>
<key>emissionRate</key><real>100</real>
<key>particleLifespan</key><real>5</real>
<key>speed</key><real>0</real>
<key>startParticleSize</key><real>20</real>
<key>finishParticleSize</key><real>20</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>
<key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>
<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>1</real>
<key>textureFileName</key><string>blue.png</string>
</dict></plist>
)";
        // One second of a quiet tone, 16-bit mono at 22050 Hz.
        std::ofstream wav(dir / "tone.wav", std::ios::binary);
        const uint32_t samples = 22050, bytes = samples * 2;
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        wav.write("RIFF", 4), u32(36 + bytes), wav.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
        u32(22050), u32(44100), u16(2), u16(16), wav.write("data", 4), u32(bytes);
        for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t((i / 25) % 2 ? 2000 : -2000)));
        wav.close();
        return dir.string();
    }();
    return folder;
}

class SdlBackend : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void useFixtures() { engine::setAssetRoot(fixtureFolder()); }
};

// ---- drawing ----------------------------------------------------------------------------------

bool near(Rgb a, Rgb b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

#define EXPECT_RGB(actual, expected)                                                               \
    do {                                                                                           \
        const Rgb a_ = (actual), e_ = (expected);                                                  \
        EXPECT_TRUE(near(a_, e_)) << "got (" << a_.r << "," << a_.g << "," << a_.b << ") wanted (" \
                                  << e_.r << "," << e_.g << "," << e_.b << ")";                    \
    } while (0)

// A 384 x 512 frame: half a pixel per design unit, so design (x, y) is pixel (x / 2, 512 - y / 2).
class SdlDrawing : public SdlBackend {
  protected:
    SdlDrawing() : harness({384, 512}) { useFixtures(); }

    engine::Layer* start() {
        auto scene = engine::Scene::create();
        layer = scene->addChild(std::make_unique<engine::Layer>());
        harness.run(std::move(scene));
        return layer;
    }
    engine::Sprite* sprite(const char* picture, engine::Vec2 at, int z = 0,
                           engine::Node* parent = nullptr) {
        auto* s = (parent ? parent : layer)->addChild(engine::Sprite::create(picture), z);
        s->setPosition(at);
        return s;
    }
    Rgb pixelAtDesign(engine::Vec2 design) {
        return pixel(int(design.x / 2), int(512 - design.y / 2));
    }
    Rgb pixel(int x, int y) {
        SDL_Surface* s = canvas.surface();
        const Uint32 value = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        Uint8 r, g, b;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return {r, g, b};
    }
    void draw() { canvas.drawFrame(); }
    // corners.png drawn at scale 1 around `at`: its four colours in their quarters, and black
    // just outside it on either side.
    void expectCornersAround(engine::Vec2 at) {
        EXPECT_RGB(pixelAtDesign(at + engine::Vec2(-10, 10)), kRed);
        EXPECT_RGB(pixelAtDesign(at + engine::Vec2(10, 10)), kBlue);
        EXPECT_RGB(pixelAtDesign(at + engine::Vec2(-10, -10)), kGreen);
        EXPECT_RGB(pixelAtDesign(at + engine::Vec2(10, -10)), kWhite);
        EXPECT_RGB(pixelAtDesign(at + engine::Vec2(-24, 0)), kBlack);
        EXPECT_RGB(pixelAtDesign(at + engine::Vec2(24, 0)), kBlack);
    }
    // corners.png from the 2x set, red.png (which has no 2x file) from the 1x one, said once.
    void expectTheDoubledSet(engine::sdl::TextureCache& doubled) {
        int w = 0, h = 0;
        SDL_QueryTexture(doubled.get("corners.png"), nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 80);
        EXPECT_EQ(h, 80);
        SDL_QueryTexture(doubled.get("red.png"), nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 40);
        size_t fallbacks = 0;
        for (const std::string& line : harness.log())
            fallbacks += line.find("\"red.png\" has no 2x file") != std::string::npos;
        EXPECT_EQ(fallbacks, 1u);
    }

    test::Harness harness;
    engine::sdl::OffscreenCanvas canvas{{384, 512}};
    engine::Layer* layer = nullptr;
};

TEST_F(SdlDrawing, ASpritesPixelsLandWhereItsBoxSays) {
    start();
    engine::Sprite* red = sprite("red.png", {200, 300});
    const engine::Rect box = red->boundingBox();  // 180..220 x 280..320
    ASSERT_EQ(box, engine::Rect(180, 280, 40, 40));
    draw();
    EXPECT_RGB(pixelAtDesign({200, 300}), kRed);
    EXPECT_RGB(pixelAtDesign({box.minX() + 3, box.minY() + 3}), kRed);
    EXPECT_RGB(pixelAtDesign({box.maxX() - 3, box.maxY() - 3}), kRed);
    EXPECT_RGB(pixelAtDesign({box.minX() - 4, 300}), kBlack);
    EXPECT_RGB(pixelAtDesign({box.maxX() + 4, 300}), kBlack);
    EXPECT_RGB(pixelAtDesign({200, box.maxY() + 4}), kBlack);
    EXPECT_RGB(pixelAtDesign({200, box.minY() - 4}), kBlack);
}

TEST_F(SdlDrawing, AnchorScaleAndRotationFollowTheBox) {
    start();
    engine::Sprite* corner = sprite("red.png", {400, 100});
    corner->setAnchorPoint({0, 0});
    corner->setScale(2.0f, 0.5f);  // 80 x 20 from (400, 100)
    engine::Sprite* turned = sprite("red_blue.png", {600, 600});
    turned->setRotation(90);  // a quarter turn clockwise: red on top, blue below
    draw();
    EXPECT_RGB(pixelAtDesign({404, 104}), kRed);
    EXPECT_RGB(pixelAtDesign({476, 116}), kRed);
    EXPECT_RGB(pixelAtDesign({486, 110}), kBlack);
    EXPECT_RGB(pixelAtDesign({440, 126}), kBlack);
    EXPECT_RGB(pixelAtDesign({600, 612}), kRed);
    EXPECT_RGB(pixelAtDesign({600, 588}), kBlue);
    EXPECT_RGB(pixelAtDesign({616, 600}), kBlack);  // 20 wide once turned
}

TEST_F(SdlDrawing, ANegativeScaleMirrorsThePicture) {
    start();
    struct Case {
        engine::Vec2 scale;
        float rotation;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {{1, 1}, 0, kRed, kBlue, kGreen, kWhite},    // as drawn
        {{-1, 1}, 0, kBlue, kRed, kWhite, kGreen},   // mirrored left to right
        {{1, -1}, 0, kGreen, kWhite, kRed, kBlue},   // upside down
        {{-1, -1}, 0, kWhite, kGreen, kBlue, kRed},  // both: half a turn
        {{-1, 1}, 90, kWhite, kBlue, kGreen, kRed},  // mirrored, then a quarter turn clockwise
    };
    std::vector<engine::Vec2> at;
    for (size_t i = 0; i < std::size(cases); ++i) {
        at.push_back({100.0f + 130.0f * float(i), 500});
        engine::Sprite* s = sprite("corners.png", at.back());
        s->setScale(cases[i].scale.x, cases[i].scale.y);
        s->setRotation(cases[i].rotation);
    }
    draw();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_RGB(pixelAtDesign(at[i] + engine::Vec2(-10, 10)), cases[i].topLeft);
        EXPECT_RGB(pixelAtDesign(at[i] + engine::Vec2(10, 10)), cases[i].topRight);
        EXPECT_RGB(pixelAtDesign(at[i] + engine::Vec2(-10, -10)), cases[i].bottomLeft);
        EXPECT_RGB(pixelAtDesign(at[i] + engine::Vec2(10, -10)), cases[i].bottomRight);
    }
}

TEST_F(SdlDrawing, ASkewedPictureIsDrawnAsAQuad) {
    start();
    engine::Node* stretched = layer->addChild(engine::Node::create());
    stretched->setPosition({400, 300});
    stretched->setScale(2.0f, 1.0f);
    sprite("red.png", {0, 0}, 0, stretched)->setRotation(45);  // a diamond, twice as wide as high
    draw();
    EXPECT_RGB(pixelAtDesign({400, 300}), kRed);
    EXPECT_RGB(pixelAtDesign({445, 300}), kRed);
    EXPECT_RGB(pixelAtDesign({400, 322}), kRed);
    EXPECT_RGB(pixelAtDesign({430, 320}), kBlack);
    EXPECT_RGB(pixelAtDesign({370, 280}), kBlack);
}

TEST_F(SdlDrawing, AnEmittersParticlesAreDrawnWhereTheyLive) {
    start();
    engine::Emitter* dots = layer->addChild(engine::Emitter::create("dots.plist"));
    dots->setPosition({300, 300});
    harness.frames(12);
    ASSERT_GT(dots->liveCount(), 0);
    draw();
    EXPECT_RGB(pixelAtDesign({300, 300}), kBlue);
    EXPECT_RGB(pixelAtDesign({300, 340}), kBlack);
    dots->setVisible(false);
    draw();
    EXPECT_RGB(pixelAtDesign({300, 300}), kBlack);
}

TEST_F(SdlDrawing, AWaveGridDrawsItsChildrenThroughItsMesh) {
    start();
    engine::WaveGrid* grid = layer->addChild(engine::WaveGrid::create(), 3);
    grid->addChild(engine::Sprite::create("red.png"))->setPosition({400, 500});
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    harness.frames(20);
    ASSERT_TRUE(grid->hasWave());
    draw();
    EXPECT_RGB(pixelAtDesign({400, 500}), kRed);  // moved by at most 10 units, half a picture
    EXPECT_RGB(pixelAtDesign({400, 560}), kBlack);
    EXPECT_RGB(pixelAtDesign({100, 100}), kBlack);
}

// The software renderer keeps the grid's children's picture between frames; it must follow them
// when they move, change picture or fade, and leave what lies under the grid showing around them.
TEST_F(SdlDrawing, AWaveGridFollowsItsChildrenAndLeavesWhatIsUnderItShowing) {
    start();
    sprite("green.png", {400, 500}, 0)->setScale(6.0f);  // 240 x 240 units under the grid
    engine::WaveGrid* grid = layer->addChild(engine::WaveGrid::create(), 3);
    engine::Sprite* child = grid->addChild(engine::Sprite::create("red.png"));
    child->setPosition({400, 500});
    grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
    harness.frames(20);
    draw();
    EXPECT_RGB(pixelAtDesign({400, 500}), kRed);
    {
        SCOPED_TRACE("around the child the frame shows through");
        EXPECT_RGB(pixelAtDesign({400, 560}), kGreen);
    }
    draw();
    {
        SCOPED_TRACE("a second frame of the same children");
        EXPECT_RGB(pixelAtDesign({400, 500}), kRed);
    }

    child->setPosition({300, 400});
    harness.frames(1);
    draw();
    {
        SCOPED_TRACE("the child moved");
        EXPECT_RGB(pixelAtDesign({300, 400}), kRed);
    }
    EXPECT_RGB(pixelAtDesign({400, 500}), kGreen);

    child->setPicture("blue.png");
    draw();
    {
        SCOPED_TRACE("the child changed picture");
        EXPECT_RGB(pixelAtDesign({300, 400}), kBlue);
    }

    child->setOpacity(0);
    draw();
    {
        SCOPED_TRACE("the child faded out");
        EXPECT_RGB(pixelAtDesign({300, 400}), kGreen);
    }
    EXPECT_RGB(pixelAtDesign({100, 100}), kBlack);
}

// A picture of one see-through colour (the dimmer behind a popup) is filled in rather than read
// pixel by pixel: it must darken what is under it as the picture itself would, at any opacity,
// upright or turned (which draws the picture the ordinary way).
TEST_F(SdlDrawing, AOneColourSeeThroughPictureDarkensWhatIsUnderItAsThePictureWould) {
    struct Case {
        int opacity;
        float rotation;
        int green;  // what is left of the green under it
    };
    const Case cases[] = {{255, 0, 255 * 115 / 255},
                          {128, 0, 255 - 140 * 128 / 255},
                          {255, 10, 255 * 115 / 255},
                          {0, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << ", turned " << c.rotation);
        start();
        sprite("green.png", {400, 500})->setScale(8.0f);
        engine::Sprite* dimmer = sprite("dim.png", {400, 500}, 1);
        dimmer->setScale(4.0f);
        dimmer->setOpacity(c.opacity);
        dimmer->setRotation(c.rotation);
        draw();
        const Rgb under = pixelAtDesign({400, 500});
        EXPECT_EQ(under.r, 0);
        EXPECT_NEAR(under.g, c.green, 2);
        EXPECT_EQ(under.b, 0);
        EXPECT_RGB(pixelAtDesign({400, 640}), kGreen);  // outside the dimmer
    }
}

// A card drawn at its own size has its opaque middle copied and only its frame blended: the
// pixels must be exactly those of blending the whole picture over what is under it.
TEST_F(SdlDrawing, ACardWithAnOpaqueMiddleLooksAsIfBlendedWhole) {
    start();
    sprite("green.png", {400, 500})->setScale(8.0f);
    sprite("card.png", {400, 500}, 1)->setScale(2.0f);  // 40 x 40 pixels from (180, 242)
    draw();
    SDL_Rect core{};
    EXPECT_TRUE(canvas.textures().opaqueCore(canvas.textures().get("card.png"), core));
    EXPECT_EQ(core.x, 4);  // inside the frame
    EXPECT_EQ(core.w, 32);
    EXPECT_EQ(core.h, 32);

    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(expected, nullptr, SDL_MapRGBA(expected->format, 0, 255, 0, 255));
    SDL_Surface* card = IMG_Load((fs::path(fixtureFolder()) / "card.png").c_str());
    ASSERT_TRUE(expected && card);
    SDL_SetSurfaceBlendMode(card, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(card, nullptr, expected, nullptr);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(static_cast<Uint32*>(expected->pixels)[y * (expected->pitch / 4) + x],
                       expected->format, &r, &g, &b);
            const Rgb got = pixel(180 + x, 242 + y);
            differing += got.r != r || got.g != g || got.b != b;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_RGB(pixel(180, 242), kGreen);  // a clear corner
    EXPECT_RGB(pixel(200, 262), kRed);    // the middle
    EXPECT_RGB(pixel(178, 262), kGreen);  // beside the card
    SDL_FreeSurface(card);
    SDL_FreeSurface(expected);
}

TEST_F(SdlDrawing, InvisibleNodesAndTheirChildrenDrawNothing) {
    start();
    sprite("red.png", {200, 200})->setVisible(false);
    engine::Node* group = layer->addChild(engine::Node::create());
    sprite("blue.png", {600, 200}, 0, group);
    group->setVisible(false);
    sprite("green.png", {400, 600})->setOpacity(0);
    draw();
    EXPECT_RGB(pixelAtDesign({200, 200}), kBlack);
    EXPECT_RGB(pixelAtDesign({600, 200}), kBlack);
    EXPECT_RGB(pixelAtDesign({400, 600}), kBlack);
}

TEST_F(SdlDrawing, NegativeZDrawsBeforeTheNodeAndItsOtherChildren) {
    start();
    sprite("red.png", {200, 200}, 0);
    sprite("green.png", {200, 200}, -1);  // added later, but behind
    sprite("blue.png", {600, 200}, 2);
    sprite("green.png", {600, 200}, 1);  // lower z: under the blue one
    sprite("red.png", {400, 800});
    sprite("blue.png", {400, 800});  // equal z: the later one on top
    // Children of a drawing node: z -1 goes under it, z 0 over it.
    engine::Sprite* parent = sprite("red.png", {200, 600});
    sprite("green.png", {20, 20}, -1, parent);  // the parent's centre, in its own space
    engine::Sprite* other = sprite("red.png", {600, 600});
    sprite("green.png", {20, 20}, 0, other);
    draw();
    EXPECT_RGB(pixelAtDesign({200, 200}), kRed);
    EXPECT_RGB(pixelAtDesign({600, 200}), kBlue);
    EXPECT_RGB(pixelAtDesign({400, 800}), kBlue);
    EXPECT_RGB(pixelAtDesign({200, 600}), kRed);
    EXPECT_RGB(pixelAtDesign({600, 600}), kGreen);
}

TEST_F(SdlDrawing, OpacityBlendsThePictureOverWhatIsBehind) {
    start();
    sprite("red.png", {200, 200})->setOpacity(128);
    draw();
    const Rgb half = pixelAtDesign({200, 200});
    EXPECT_NEAR(half.r, 128, 6);
    EXPECT_EQ(half.g, 0);
}

TEST_F(SdlDrawing, AFadeDarkensTheOldSceneThenBringsUpTheNewOne) {
    start();
    sprite("red.png", {200, 200});
    auto next = engine::Scene::create();
    auto* nextLayer = next->addChild(std::make_unique<engine::Layer>());
    nextLayer->addChild(engine::Sprite::create("blue.png"))->setPosition({200, 200});
    engine::director().replaceScene(std::move(next), 1.0f);
    harness.step(0.25);
    draw();
    EXPECT_NEAR(pixelAtDesign({200, 200}).r, 128, 8);
    EXPECT_EQ(pixelAtDesign({200, 200}).b, 0);
    harness.step(0.5);  // 0.75 of the way
    draw();
    EXPECT_NEAR(pixelAtDesign({200, 200}).b, 128, 8);
    EXPECT_EQ(pixelAtDesign({200, 200}).r, 0);
    harness.step(0.5);
    draw();
    EXPECT_RGB(pixelAtDesign({200, 200}), kBlue);
}

TEST_F(SdlDrawing, AMissingPictureLogsOnceAndDrawsNothing) {
    start();
    sprite("no_such_picture.png", {200, 200});
    sprite("red.png", {600, 200});
    draw();
    draw();
    EXPECT_RGB(pixelAtDesign({600, 200}), kRed);
    EXPECT_RGB(pixelAtDesign({200, 200}), kBlack);
    size_t mentions = 0;
    for (const std::string& line : harness.log())
        mentions += line.find("no_such_picture.png") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
}

TEST_F(SdlDrawing, TheTextureCacheDecodesEachFileOnce) {
    start();
    for (int i = 0; i < 5; ++i) sprite("red.png", {100.0f + 100 * i, 500});
    engine::sdl::TextureCache& cache = canvas.textures();
    draw();
    draw();
    EXPECT_EQ(cache.decodedCount(), 1u);
    EXPECT_EQ(cache.get("red.png"), cache.get(engine::pictures().get("red.png")));
}

TEST_F(SdlDrawing, The2xSetDrawsIntoThe1xBoxAndAMissing2xFileFallsBack) {
    start();
    engine::Sprite* corners = sprite("corners.png", {200, 300});
    engine::Sprite* red = sprite("red.png", {400, 300});
    engine::sdl::TextureCache doubled(canvas.renderer(), 2);
    engine::sdl::SceneRenderer scene(canvas.renderer(), doubled);
    scene.drawFrame();
    SDL_RenderFlush(canvas.renderer());

    EXPECT_EQ(corners->boundingBox(), engine::Rect(180, 280, 40, 40));  // the 1x box
    EXPECT_EQ(red->boundingBox(), engine::Rect(380, 280, 40, 40));
    expectTheDoubledSet(doubled);

    // The pixels land where the 1x box says, corner colours in place; the fallback draws too.
    expectCornersAround({200, 300});
    EXPECT_RGB(pixelAtDesign({400, 300}), kRed);
}

// The web page starts on the 1x set and switches once the 2x files have arrived: what is held
// is remade from the 2x set (a missing 2x file falls back, said once), and pixels stay where the
// 1x box says; switching back remakes the 1x textures.
TEST_F(SdlDrawing, SwitchingThePictureSetRemakesWhatIsHeld) {
    start();
    sprite("corners.png", {200, 300});
    sprite("red.png", {400, 300});
    engine::sdl::TextureCache cache(canvas.renderer(), 1);
    engine::sdl::SceneRenderer scene(canvas.renderer(), cache);
    scene.drawFrame();
    int w = 0, h = 0;
    SDL_QueryTexture(cache.get("corners.png"), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 40);

    cache.setPictureScale(2);
    EXPECT_EQ(cache.pictureScale(), 2);
    EXPECT_EQ(cache.budgetBytes(), 4 * engine::sdl::TextureCache::kDefaultBudgetBytes);
    scene.drawFrame();
    SDL_RenderFlush(canvas.renderer());
    expectTheDoubledSet(cache);
    expectCornersAround({200, 300});
    EXPECT_RGB(pixelAtDesign({400, 300}), kRed);

    cache.setPictureScale(1);
    SDL_QueryTexture(cache.get("corners.png"), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 40);
}

TEST(SdlPictureSet, The2xSetIsForFramesMoreThanOneAndAHalfTimesTheDesignHeight) {
    struct Case {
        engine::Size frame;
        int scale;
    };
    for (const Case& c : {Case{{600, 800}, 1}, Case{{768, 1024}, 1}, Case{{1152, 1536}, 1},
                          Case{{1152, 1537}, 2}, Case{{1080, 1920}, 2}, Case{{2048, 1536}, 1}}) {
        SCOPED_TRACE(c.frame.height);
        test::Harness harness(c.frame);
        EXPECT_EQ(engine::sdl::pictureScaleForView(), c.scale);
    }
}

TEST(SdlPictureSet, TheSetFollowsTheHeightShown) {
    struct Case {
        float shown, design;
        int scale;
    };
    for (const Case& c : {Case{1536, 1024, 1}, Case{1537, 1024, 2}, Case{2048, 1024, 2},
                          Case{921, 1024, 1}, Case{2000, 0, 1}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(engine::sdl::pictureScaleFor(c.shown, c.design), c.scale);
    }
}

TEST_F(SdlDrawing, TheCacheKnowsOpaquePicturesFromTheirPixels) {
    engine::sdl::TextureCache& cache = canvas.textures();
    EXPECT_TRUE(cache.isOpaque(cache.get("red.png"))) << "alpha channel, all 255";
    EXPECT_TRUE(cache.isOpaque(cache.get("blue_rgb.png"))) << "no alpha channel";
    EXPECT_FALSE(cache.isOpaque(cache.get("green_holed.png"))) << "a see-through quarter";
    EXPECT_FALSE(cache.isOpaque(nullptr));
}

// Opaque pictures skip blending only where that cannot change a pixel: at full opacity.
TEST_F(SdlDrawing, OpaquePicturesCoverWhatIsBehindAndSeeThroughOnesStillLetItShow) {
    start();
    sprite("red.png", {200, 200});
    sprite("green_holed.png", {200, 200}, 1);  // its top-left quarter shows the red
    sprite("red.png", {600, 200});
    sprite("blue_rgb.png", {600, 200}, 1)->setOpacity(128);
    sprite("red.png", {200, 600});
    sprite("blue_rgb.png", {200, 600}, 1);
    draw();
    EXPECT_RGB(pixelAtDesign({190, 210}), kRed);
    EXPECT_RGB(pixelAtDesign({210, 190}), kGreen);
    const Rgb half = pixelAtDesign({600, 200});
    EXPECT_NEAR(half.r, 127, 6);
    EXPECT_NEAR(half.b, 128, 6);
    EXPECT_RGB(pixelAtDesign({200, 600}), kBlue);
}

// The cache keeps to its pixel budget by dropping what was drawn longest ago, never what the
// frame on screen shows; a dropped picture comes back when it is drawn again.
TEST_F(SdlDrawing, TheCacheKeepsToItsBudgetAndBringsDroppedPicturesBack) {
    start();
    engine::sdl::TextureCache& cache = canvas.textures();
    // One small picture, and the copy of it stretched to the half size the frame draws it at.
    cache.setBudgetBytes(40 * 40 * 4 + 20 * 20 * 4);
    engine::Sprite* red = sprite("red.png", {200, 200});
    engine::Sprite* green = sprite("green.png", {600, 200});
    draw();
    EXPECT_EQ(cache.decodedCount(), 2u) << "both are on screen, so both stay";
    EXPECT_RGB(pixelAtDesign({200, 200}), kRed);
    EXPECT_RGB(pixelAtDesign({600, 200}), kGreen);
    red->setVisible(false);
    draw();
    draw();
    EXPECT_EQ(cache.decodedCount(), 1u);
    EXPECT_LE(cache.heldBytes(), cache.budgetBytes());
    red->setVisible(true);
    green->setVisible(false);
    draw();
    EXPECT_RGB(pixelAtDesign({200, 200}), kRed);
    EXPECT_RGB(pixelAtDesign({600, 200}), kBlack);
}

// Over its budget the cache still keeps every picture the frame on screen shows: drawn again in
// the next frame, none is read from its file again (the files are changed underneath to tell).
TEST_F(SdlDrawing, OverItsBudgetTheCacheKeepsWhatEveryFrameDraws) {
    start();
    const fs::path folder(fixtureFolder());
    fs::copy_file(folder / "red.png", folder / "kept_red.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(folder / "green.png", folder / "kept_green.png",
                  fs::copy_options::overwrite_existing);
    engine::sdl::TextureCache& cache = canvas.textures();
    cache.setBudgetBytes(40 * 40 * 4);  // one of the two
    sprite("kept_red.png", {200, 200});
    sprite("kept_green.png", {600, 200});
    draw();
    for (const char* name : {"kept_red.png", "kept_green.png"})
        fs::copy_file(folder / "blue.png", folder / name, fs::copy_options::overwrite_existing);
    for (int frame = 0; frame < 3; ++frame) {
        draw();
        EXPECT_RGB(pixelAtDesign({200, 200}), kRed);
        EXPECT_RGB(pixelAtDesign({600, 200}), kGreen);
    }
    EXPECT_EQ(cache.decodedCount(), 2u);
}

// The copies the software renderer draws opaque pictures from (stretched once to the size the
// frame shows them at, here half theirs) count in the cache's budget: over it, those the frame
// on screen draws are kept (the same copies, frame after frame); a picture no longer drawn goes
// with its copy, and a copy goes with its texture when that is remade.
TEST_F(SdlDrawing, TheStretchedCopiesCountInTheBudgetAndStayWhileTheFrameDrawsThem) {
    start();
    engine::sdl::TextureCache& cache = canvas.textures();
    engine::Sprite* red = sprite("red.png", {200, 200});
    sprite("green.png", {600, 200});
    draw();
    SDL_Texture* redTexture = cache.get("red.png");
    SDL_Texture* greenTexture = cache.get("green.png");
    SDL_Texture* redCopy = cache.heldCopy(redTexture, 20, 20);
    SDL_Texture* greenCopy = cache.heldCopy(greenTexture, 20, 20);
    ASSERT_NE(redCopy, nullptr);
    ASSERT_NE(greenCopy, nullptr);
    EXPECT_EQ(cache.heldCopies(), 2u);
    EXPECT_EQ(cache.heldBytes(), 2u * (40 * 40 * 4 + 20 * 20 * 4));
    cache.setBudgetBytes(1);
    for (int frame = 0; frame < 3; ++frame) {
        draw();
        EXPECT_EQ(cache.heldCopy(redTexture, 20, 20), redCopy);
        EXPECT_EQ(cache.heldCopy(greenTexture, 20, 20), greenCopy);
        EXPECT_RGB(pixelAtDesign({200, 200}), kRed);
        EXPECT_RGB(pixelAtDesign({600, 200}), kGreen);
    }
    red->setVisible(false);
    draw();
    draw();
    EXPECT_EQ(cache.decodedCount(), 1u);
    EXPECT_EQ(cache.heldCopies(), 1u);
    EXPECT_EQ(cache.heldBytes(), 40u * 40 * 4 + 20 * 20 * 4);
    cache.setBudgetBytes(size_t(64) << 20);
    cache.setPrescale(0.25f);  // the green picture is remade (10 x 10) when next asked for
    draw();
    EXPECT_EQ(cache.heldCopies(), 1u) << "the old texture's copy went with it";
    EXPECT_EQ(cache.heldBytes(), 10u * 10 * 4 + 20 * 20 * 4);
    EXPECT_RGB(pixelAtDesign({600, 200}), kGreen);
}

// With a decoder, a scene that arrives through a fade has its pictures decoded and uploaded while
// the old scene is still what the fade shows, so its first frame decodes nothing.
TEST_F(SdlDrawing, TheNextScenesPicturesAreReadyBeforeItsFirstFrame) {
    engine::sdl::PictureDecoder decoder;
    engine::sdl::TextureCache cache(canvas.renderer(), 1, true, &decoder);
    engine::sdl::SceneRenderer renderer(canvas.renderer(), cache);
    start();
    sprite("red.png", {200, 200});
    renderer.drawFrame();
    ASSERT_EQ(cache.decodedCount(), 1u);

    auto next = engine::Scene::create();
    auto* nextLayer = next->addChild(std::make_unique<engine::Layer>());
    for (const char* name : {"green.png", "corners.png", "blue.png"})
        nextLayer->addChild(engine::Sprite::create(name))->setPosition({600, 600});
    engine::director().replaceScene(std::move(next), 1.0f);
    // The first half of the fade shows the old scene only; give the worker time between frames.
    for (int i = 0; i < 20 && cache.decodedCount() < 4; ++i) {
        harness.step(1.0 / 60);
        renderer.drawFrame();
        if (decoder.pending() > 0) SDL_Delay(5);
    }
    EXPECT_LT(engine::director().fadeProgress(), 0.5f);
    EXPECT_EQ(cache.decodedCount(), 4u);
    EXPECT_EQ(decoder.pending(), 0u);
}

// A picture bigger than a stripe goes up a few rows per call and counts as there only once
// whole; a frame that wants it before then has the rest sent at once, so no frame shows part of
// a picture.
class SdlStripes : public SdlDrawing {
  protected:
    void startStriping() {
        start();
        sprite("corners.png", {200, 300});
        cache.setUploadStripeBytes(1);  // a row at a time
        cache.prefetch(engine::pictures().get("corners.png"));
        for (int i = 0; i < 400 && !cache.uploading(); ++i) {
            cache.uploadDecoded(1e-6);
            if (!cache.uploading()) SDL_Delay(2);
        }
        ASSERT_TRUE(cache.uploading());
        EXPECT_EQ(cache.decodedCount(), 0u);
    }
    void expectCornersWhole() {
        SDL_RenderFlush(canvas.renderer());
        EXPECT_FALSE(cache.uploading());
        EXPECT_EQ(cache.decodedCount(), 1u);
        expectCornersAround({200, 300});
    }
    engine::sdl::PictureDecoder decoder;
    engine::sdl::TextureCache cache{canvas.renderer(), 1, false, &decoder};
    engine::sdl::SceneRenderer renderer{canvas.renderer(), cache};
};

TEST_F(SdlStripes, ABigPictureGoesUpOverSeveralCalls) {
    startStriping();
    int calls = 1;
    for (; cache.uploading() && calls < 10000; ++calls) cache.uploadDecoded(1e-6);
    EXPECT_GT(calls, 2);
    renderer.drawFrame();
    expectCornersWhole();
}

TEST_F(SdlStripes, AFrameThatWantsAHalfSentPictureHasTheRestSentAtOnce) {
    startStriping();
    renderer.drawFrame();
    expectCornersWhole();
}

// Decoded ahead at picture scale 2: the 2x file where there is one, the 1x one (with its one log
// line) where there is not.
TEST_F(SdlDrawing, The2xSetDecodesAheadAndFallsBackToThe1xFile) {
    engine::sdl::PictureDecoder decoder;
    engine::sdl::TextureCache doubled(canvas.renderer(), 2, true, &decoder);
    doubled.prefetch(engine::pictures().get("corners.png"));
    doubled.prefetch(engine::pictures().get("red.png"));
    for (int i = 0; i < 100 && doubled.decodedCount() < 2; ++i) {
        doubled.uploadDecoded(1.0);
        if (doubled.decodedCount() < 2) SDL_Delay(5);
    }
    ASSERT_EQ(doubled.decodedCount(), 2u);
    expectTheDoubledSet(doubled);
    EXPECT_EQ(doubled.budgetBytes(), 4 * engine::sdl::TextureCache::kDefaultBudgetBytes);
}

// While stderr is hushed for the sound drivers, the engine's own lines still get through.
TEST_F(SdlBackend, HushedStderrHidesOtherWritesButNotTheEnginesLines) {
    const test::TempFolder scratch("hush");
    const fs::path file = scratch / "stderr";
    std::fflush(stderr);
    const int original = dup(STDERR_FILENO);
    FILE* capture = std::fopen(file.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), STDERR_FILENO);
    {
        engine::sdl::HushedStderr hushed;
        std::fprintf(stderr, "driver noise\n");
        engine::notice("audio: no sound device (test); the game plays silently");
    }
    std::fprintf(stderr, "after the hush\n");
    std::fflush(stderr);
    dup2(original, STDERR_FILENO);
    close(original);
    std::fclose(capture);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("driver noise"), std::string::npos);
    EXPECT_NE(text.find("audio: no sound device (test)"), std::string::npos);
    EXPECT_NE(text.find("after the hush"), std::string::npos);
}

TEST_F(SdlBackend, TheDecoderHandsOverWhatWasAskedForAndSaysWhyAFileFailed) {
    useFixtures();
    engine::sdl::PictureDecoder decoder;
    engine::sdl::DecodedPicture picture;
    EXPECT_FALSE(decoder.take("red.png", picture)) << "never asked for";
    decoder.request("red.png");
    decoder.request("red.png");
    decoder.request("no_such_picture.png");
    ASSERT_TRUE(decoder.take("red.png", picture));
    ASSERT_NE(picture.surface, nullptr);
    EXPECT_EQ(picture.surface->w, 40);
    EXPECT_TRUE(picture.opaque);
    SDL_FreeSurface(picture.surface);
    ASSERT_TRUE(decoder.take("no_such_picture.png", picture));
    EXPECT_EQ(picture.surface, nullptr);
    EXPECT_FALSE(picture.error.empty());
    EXPECT_EQ(decoder.pending(), 0u);
    decoder.request("green.png");  // never taken: freed with the decoder
}

// Prescaled pictures: a cache made for 0.5 output pixels per design unit (this canvas's) holds
// each picture at the size it shows, resized with linear filtering on the decoder's threads and
// on the spot alike, and what lands on screen is the same as from full-size pictures: where the
// box says, drawn at scale 1 or scaled.
class SdlPrescaled : public SdlDrawing {
  protected:
    SdlPrescaled() { cache.setPrescale(0.5f); }
    void drawWithCache() {
        renderer.drawFrame();
        SDL_RenderFlush(canvas.renderer());
    }
    static SDL_Point sizeOf(SDL_Texture* t) {
        SDL_Point p{0, 0};
        SDL_QueryTexture(t, nullptr, nullptr, &p.x, &p.y);
        return p;
    }
    engine::sdl::PictureDecoder decoder;
    engine::sdl::TextureCache cache{canvas.renderer(), 1, false, &decoder};
    engine::sdl::SceneRenderer renderer{canvas.renderer(), cache};
};

TEST_F(SdlPrescaled, PicturesAreHeldAtTheSizeTheyShow) {
    EXPECT_FLOAT_EQ(decoder.scale(), 0.5f);
    cache.prefetch(engine::pictures().get("corners.png"));  // resized on a worker
    for (int i = 0; i < 200 && cache.decodedCount() == 0; ++i) {
        cache.uploadDecoded(1.0);
        if (cache.decodedCount() == 0) SDL_Delay(2);
    }
    const SDL_Point ahead = sizeOf(cache.get("corners.png"));
    EXPECT_EQ(ahead.x, 20);
    EXPECT_EQ(ahead.y, 20);
    const SDL_Point onTheSpot = sizeOf(cache.get("red_blue.png"));  // resized at first use
    EXPECT_EQ(onTheSpot.x, 20);
    EXPECT_EQ(onTheSpot.y, 10);
    EXPECT_EQ(cache.heldBytes(), size_t(20 * 20 + 20 * 10) * 4);
}

TEST_F(SdlPrescaled, APrescaledPictureLandsWhereItsBoxSays) {
    start();
    sprite("corners.png", {200, 300});
    engine::Sprite* wide = sprite("red_blue.png", {500, 600});
    wide->setScale(2.0f);  // 80 x 40 from 460..540 x 580..620
    drawWithCache();
    expectCornersAround({200, 300});
    EXPECT_RGB(pixelAtDesign({470, 600}), kRed);
    EXPECT_RGB(pixelAtDesign({530, 600}), kBlue);
    EXPECT_RGB(pixelAtDesign({452, 600}), kBlack);
    EXPECT_RGB(pixelAtDesign({500, 626}), kBlack);
}

// A new prescale (the window was resized) remakes what is held: with a decoder the old texture is
// drawn until its remake is up, without one the remake is made when next asked for.
TEST_F(SdlPrescaled, ANewPrescaleRemakesWhatIsHeld) {
    ASSERT_EQ(sizeOf(cache.get("corners.png")).x, 20);
    cache.setPrescale(0.25f);
    EXPECT_EQ(sizeOf(cache.get("corners.png")).x, 20) << "drawn as it was meanwhile";
    for (int i = 0; i < 200 && sizeOf(cache.get("corners.png")).x == 20; ++i) {
        cache.uploadDecoded(1.0);
        SDL_Delay(2);
    }
    EXPECT_EQ(sizeOf(cache.get("corners.png")).x, 10);
    EXPECT_EQ(cache.heldBytes(), size_t(10 * 10) * 4);
    EXPECT_EQ(cache.decodedCount(), 1u);

    engine::sdl::TextureCache alone(canvas.renderer(), 1, false);
    alone.setPrescale(0.5f);
    ASSERT_EQ(sizeOf(alone.get("corners.png")).x, 20);
    alone.setPrescale(0.25f);
    EXPECT_EQ(sizeOf(alone.get("corners.png")).x, 10);
    EXPECT_EQ(alone.heldBytes(), size_t(10 * 10) * 4);
}

// Whatever a picture's state when the scale changes (queued, being decoded, or done and not yet
// taken), what is handed over is at the new scale.
TEST_F(SdlBackend, TheDecoderHandsOverPicturesAtTheScaleAskedForLast) {
    useFixtures();
    for (const int waitMs : {0, 1, 30}) {
        SCOPED_TRACE(waitMs);
        engine::sdl::PictureDecoder decoder;
        decoder.request("red.png");
        decoder.request("corners.png");
        SDL_Delay(Uint32(waitMs));
        decoder.setScale(0.5f);
        for (const char* name : {"red.png", "corners.png"}) {
            engine::sdl::DecodedPicture picture;
            ASSERT_TRUE(decoder.take(name, picture));
            ASSERT_NE(picture.surface, nullptr);
            EXPECT_EQ(picture.surface->w, 20) << name;
            SDL_FreeSurface(picture.surface);
        }
    }
}

// A 16000 x 9000 picture would take 576 MB decoded: its header alone says so, and the decoder is
// never asked (the file holds nothing past its header, which the decoder would fail on with
// another reason). The line gives its width and height as the file has them.
TEST_F(SdlDrawing, APictureAboveTheLargestTheGameDecodesIsNeverDecoded) {
    start();
    std::string header = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {16000u, 9000u})
        for (int shift = 24; shift >= 0; shift -= 8) header += char((v >> shift) & 0xff);
    std::ofstream(fs::path(fixtureFolder()) / "huge.png", std::ios::binary) << header;
    harness.clearLog();
    engine::sdl::TextureCache& cache = canvas.textures();
    EXPECT_EQ(cache.get("huge.png"), nullptr);
    EXPECT_EQ(cache.get("huge.png"), nullptr);
    EXPECT_EQ(harness.log(),
              std::vector<std::string>{"picture \"huge.png\" could not be decoded for "
                                       "drawing (it is 16000x9000, larger than "
                                       "the game decodes); it is not drawn"});
    sprite("huge.png", {200, 200});  // the sprite is an empty one and draws nothing
    draw();
    EXPECT_RGB(pixelAtDesign({200, 200}), kBlack);

    // A 2x file above the limit: the 1x one is drawn instead.
    const fs::path folder(fixtureFolder());
    fs::create_directories(folder / "2x");
    fs::copy_file(folder / "red.png", folder / "limit.png", fs::copy_options::overwrite_existing);
    std::ofstream(folder / "2x" / "limit.png", std::ios::binary) << header;
    harness.clearLog();
    engine::sdl::TextureCache doubled(canvas.renderer(), 2);
    SDL_Texture* texture = doubled.get("limit.png");
    ASSERT_NE(texture, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(harness.log(), std::vector<std::string>{"picture \"limit.png\" has no 2x file (it is "
                                                      "16000x9000, larger than the game "
                                                      "decodes); the 1x one is drawn"});
}

// ---- touches and keys -------------------------------------------------------------------------

struct Seen {
    std::vector<std::string> events;
    std::vector<engine::Vec2> points;
};

class SdlInput : public SdlBackend {
  protected:
    SdlInput() : harness({384, 512}) {
        auto scene = engine::Scene::create();
        engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
        auto touch = std::make_shared<engine::TouchListener>();
        auto record = [this](const char* what) {
            return [this, what](const engine::Touch& t) {
                seen.events.push_back(what);
                seen.points.push_back(t.location);
            };
        };
        touch->onBegan = [this](const engine::Touch& t) {
            seen.events.push_back("began");
            seen.points.push_back(t.location);
            return true;
        };
        touch->onMoved = record("moved");
        touch->onEnded = record("ended");
        touch->onCancelled = record("cancelled");
        engine::events().addTouchListener(touch, layer);
        auto keys = std::make_shared<engine::KeyListener>();
        keys->onReleased = [this](int code) { this->keys.push_back(code); };
        engine::events().addKeyListener(keys, layer);
        harness.run(std::move(scene));
        harness.step();
    }

    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event keyUp(SDL_Keycode key, SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        return e;
    }

    test::Harness harness;
    engine::sdl::TouchInput input{{384, 512}, {384, 512}};
    Seen seen;
    std::vector<int> keys;
};

TEST_F(SdlInput, MouseButtonAndDragBecomeOneTouchWithNoHover) {
    input.handle(mouseMotion(10, 10));  // hover: nothing
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 312));
    input.handle(mouseMotion(110, 312));
    input.handle(mouseMotion(120, 312));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 120, 312));
    input.handle(mouseMotion(130, 300));  // hover again
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    EXPECT_EQ(seen.points.front(), engine::Vec2(200, 400));  // pixel (100, 312) in GL units
    EXPECT_EQ(seen.points.back(), engine::Vec2(240, 400));
}

TEST_F(SdlInput, APressAndReleaseWithoutMotionMakesNoMove) {
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 50, 50));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(SdlInput, WindowPointsMapThroughTheLetterboxToFramePixels) {
    // A window twice the frame, and then one wider than the frame's shape.
    input.setWindowSize({768, 1024});
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 200, 624));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 200, 624));
    input.setWindowSize({1000, 512});
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 308 + 100, 312));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 308 + 100, 312));
    ASSERT_EQ(seen.points.size(), 4u);
    EXPECT_EQ(seen.points[0], engine::Vec2(200, 400));
    EXPECT_EQ(seen.points[2], engine::Vec2(200, 400));
    EXPECT_EQ(input.toFrame(384, 256), engine::Vec2(100 - 24, 256));
}

TEST_F(SdlInput, FingersAreTouchesAndMouseEventsMadeUpFromThemAreDropped) {
    input.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 96, 256, SDL_TOUCH_MOUSEID));
    input.handle(finger(SDL_FINGERMOTION, 77, 0.30f, 0.5f));
    input.handle(mouseMotion(115, 256, SDL_TOUCH_MOUSEID));
    input.handle(finger(SDL_FINGERUP, 77, 0.30f, 0.5f));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 115, 256, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(seen.points.front(), engine::Vec2(192, 512));
}

TEST_F(SdlInput, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    input.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    input.handle(finger(SDL_FINGERMOTION, 5, 0.6f, 0.5f));
    input.handle(mouseMotion(110, 100));
    input.handle(finger(SDL_FINGERUP, 5, 0.6f, 0.5f));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 110, 100));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_FALSE(harness.log().empty());  // the dispatcher's line about the second finger
}

TEST_F(SdlInput, LosingFocusCancelsTheTouchDownButIsNotTheBackground) {
    test::RecordingApp app;
    engine::sdl::Lifecycle lifecycle(&input);
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    lifecycle.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    input.handle(mouseMotion(120, 100));
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 120, 100));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_FALSE(lifecycle.inBackground());
    EXPECT_TRUE(app.calls.empty());
    // The unfocused window still shows the game and takes its clicks.
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    EXPECT_EQ(seen.events.back(), "began");
    lifecycle.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    lifecycle.handle(window(SDL_WINDOWEVENT_HIDDEN));  // still away: no second call
    EXPECT_TRUE(lifecycle.inBackground());
    EXPECT_EQ(seen.events.back(), "cancelled");
    lifecycle.handle(window(SDL_WINDOWEVENT_RESTORED));
    lifecycle.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(SdlInput, TheSystemsLifecycleEventsMapToBackgroundAndForeground) {
    test::RecordingApp app;
    engine::sdl::Lifecycle lifecycle(&input);
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    lifecycle.handle(e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    lifecycle.handle(e);
    lifecycle.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    lifecycle.handle(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
}

// Every window shape: a red square drawn at a design point, found in the window's pixels, then
// touched there with the mouse and with a finger, must reach the game at that design point.
struct WindowShape {
    engine::Size frame;   // the device frame, in pixels
    engine::Size window;  // the window, in window coordinates
};

class TouchMapping : public SdlBackend {
  protected:
    // The centre of the red pixels in a window-sized drawing, in window coordinates.
    static engine::Vec2 drawnAt(engine::Size window) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
            0, int(window.width), int(window.height), 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        double sx = 0, sy = 0, n = 0;
        {
            engine::sdl::TextureCache textures(renderer);
            engine::sdl::SceneRenderer scene(renderer, textures);
            scene.drawFrame();
            SDL_RenderFlush(renderer);
            for (int y = 0; y < surface->h; ++y)
                for (int x = 0; x < surface->w; ++x) {
                    Uint8 r, g, b;
                    const auto* row =
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
                    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g,
                               &b);
                    if (r > 128 && g < 64 && b < 64) sx += x + 0.5, sy += y + 0.5, n += 1;
                }
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        if (n == 0) return {-1, -1};
        return {float(sx / n), float(sy / n)};
    }
};

TEST_F(TouchMapping, APointDrawnAtADesignPointIsTouchedThereWithTheMouseAndAFinger) {
    const WindowShape shapes[] = {
        {{384, 512}, {384, 512}},   // the frame's own size
        {{384, 512}, {768, 1024}},  // the same shape, twice as big
        {{384, 512}, {1000, 512}},  // wider: bars left and right
        {{384, 512}, {384, 900}},   // taller: bars above and below
        {{384, 512}, {333, 517}},   // odd sizes, taller
        {{384, 512}, {1001, 777}},  // odd sizes, wider
        {{540, 960}, {600, 1400}},  // a phone frame, narrower design width, taller window
        {{540, 960}, {1280, 720}},  // the phone frame in a landscape window
    };
    const engine::Vec2 points[] = {{384, 512}, {200, 300}, {300, 900}, {100, 80}};
    for (const WindowShape& shape : shapes) {
        for (const engine::Vec2 design : points) {
            SCOPED_TRACE(testing::Message()
                         << "frame " << shape.frame.width << "x" << shape.frame.height
                         << ", window " << shape.window.width << "x" << shape.window.height
                         << ", design point (" << design.x << ", " << design.y << ")");
            test::Harness harness(shape.frame);
            useFixtures();
            auto scene = engine::Scene::create();
            engine::Layer* layer = scene->addChild(std::make_unique<engine::Layer>());
            layer->addChild(engine::Sprite::create("red.png"))->setPosition(design);
            std::vector<engine::Vec2> touched;
            auto listener = std::make_shared<engine::TouchListener>();
            listener->onBegan = [&](const engine::Touch& t) {
                touched.push_back(t.location);
                return true;
            };
            engine::events().addTouchListener(listener, layer);
            harness.run(std::move(scene));
            harness.step();

            const engine::Vec2 at = drawnAt(shape.window);
            ASSERT_GE(at.x, 0) << "the square is not on screen";
            engine::sdl::TouchInput input(shape.window, shape.frame);
            // Drawing snaps the square to whole pixels and the mouse lands on whole pixels: a
            // point may be off by a pixel and a half, in design units.
            const float fit = std::min(shape.window.width / shape.frame.width,
                                       shape.window.height / shape.frame.height);
            const float slack = 1.5f * 1024.0f / (shape.frame.height * fit);
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(std::lround(at.x));
            e.button.y = int(std::lround(at.y));
            input.handle(e);
            e.type = SDL_MOUSEBUTTONUP;
            input.handle(e);
            e = {};
            e.type = SDL_FINGERDOWN;
            e.tfinger.fingerId = 3;
            e.tfinger.x = at.x / shape.window.width;
            e.tfinger.y = at.y / shape.window.height;
            input.handle(e);
            e.type = SDL_FINGERUP;
            input.handle(e);

            ASSERT_EQ(touched.size(), 2u);
            EXPECT_NEAR(touched[0].x, design.x, slack) << "mouse";
            EXPECT_NEAR(touched[0].y, design.y, slack) << "mouse";
            EXPECT_NEAR(touched[1].x, design.x, slack) << "finger";
            EXPECT_NEAR(touched[1].y, design.y, slack) << "finger";
        }
    }
}

TEST_F(SdlInput, EscapeBackspaceAndTheBackKeyAreSixAndNoOtherKeyIs) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        bool back;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true},    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true},
        {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, true},  {SDLK_a, SDL_SCANCODE_A, false},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, false},   {SDLK_SPACE, SDL_SCANCODE_SPACE, false},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, false},   {SDLK_UNKNOWN, SDL_Scancode(6), false},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::sdl::keyCodeFor(c.key, c.scancode) == engine::kKeyBack, c.back) << c.key;
    }
    input.handle(keyUp(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    SDL_Event down = keyUp(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    down.type = SDL_KEYDOWN;
    input.handle(down);  // only releases count
    input.handle(keyUp(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    EXPECT_EQ(keys, (std::vector<int>{6, 6}));
}

TEST_F(SdlInput, EveryInputMeetsThePlatformFilterBeforeTheGame) {
    test::RecordingApp app;
    engine::sdl::Lifecycle lifecycle(&input);
    std::vector<engine::InputKind> filtered;
    bool letThrough = false;  // a replay holds the window's own input back
    engine::setInputFilter([&](const engine::InputEvent& e) {
        filtered.push_back(e.kind);
        return letThrough;
    });
    auto play = [&] {
        input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 312));
        input.handle(mouseMotion(110, 312));
        input.handle(mouseButton(SDL_MOUSEBUTTONUP, 110, 312));
        input.handle(keyUp(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
        lifecycle.handle(window(SDL_WINDOWEVENT_MINIMIZED));
        lifecycle.handle(window(SDL_WINDOWEVENT_RESTORED));
    };
    play();
    EXPECT_TRUE(seen.events.empty());
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(app.calls.empty());
    letThrough = true;  // a recording lets everything pass
    play();
    engine::setInputFilter(nullptr);
    using K = engine::InputKind;
    const std::vector<K> round{K::TouchBegan, K::TouchMoved, K::TouchEnded,
                               K::Key,        K::Background, K::Foreground};
    std::vector<K> both = round;
    both.insert(both.end(), round.begin(), round.end());
    EXPECT_EQ(filtered, both);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(keys, (std::vector<int>{6}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
}

// ---- the headless loop ------------------------------------------------------------------------

TEST_F(SdlBackend, TheHeadlessLoopRunsExactlyTheStepsAskedFor) {
    test::Harness harness({384, 512});
    harness.run(engine::Scene::create());
    for (const uint64_t asked : {uint64_t(1), uint64_t(2), uint64_t(37), uint64_t(600)}) {
        SCOPED_TRACE(asked);
        uint64_t before = 0, after = 0;
        const uint64_t start = engine::director().frameCount();
        engine::sdl::LoopHooks hooks;
        hooks.beforeStep = [&](double dt) {
            EXPECT_DOUBLE_EQ(dt, 1.0 / 60.0);
            ++before;
        };
        hooks.afterStep = [&] { ++after; };
        EXPECT_EQ(engine::sdl::runHeadless(hooks, asked), asked);
        EXPECT_EQ(before, asked);
        EXPECT_EQ(after, asked);
        EXPECT_EQ(engine::director().frameCount() - start, asked);
    }
}

// ---- the fixed-step clock ---------------------------------------------------------------------

// ---- the CPU mesh copy behind the wave on the software renderer -----------------------------

struct WarpCase {
    const char* what;
    float dx, dy;        // every vertex of the mesh moved by this in the destination
    int probeX, probeY;  // a destination pixel
    int expect;          // the source pixel it shows (y * 8 + x), or -1 for untouched
};

TEST(MeshWarp, EachPixelShowsTheSourcePixelItsTriangleMapsTo) {
    // An 8 x 8 source numbered by position, drawn through one cell (two triangles) over it all.
    std::vector<uint32_t> source(64);
    for (int i = 0; i < 64; ++i) source[size_t(i)] = uint32_t(i);
    const WarpCase cases[] = {
        {"in place, a corner", 0, 0, 0, 0, 0},
        {"in place, the far corner", 0, 0, 7, 7, 63},
        {"in place, on the diagonal the triangles share", 0, 0, 4, 4, 36},
        {"moved right and down", 3, 2, 5, 4, 2 * 8 + 2},
        {"moved: left of the copy is untouched", 3, 2, 1, 4, -1},
        {"moved up and left past the edge", -2, -3, 0, 0, 3 * 8 + 2},
        {"moved off the far side: clipped", 9, 9, 0, 0, -1},
    };
    for (const WarpCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> out(100, 0xdeadbeef);  // 10 x 10
        const engine::sdl::MeshVertex mesh[] = {{0 + c.dx, 0 + c.dy, 0, 0},
                                                {8 + c.dx, 0 + c.dy, 8, 0},
                                                {0 + c.dx, 8 + c.dy, 0, 8},
                                                {8 + c.dx, 8 + c.dy, 8, 8}};
        const int triangles[] = {0, 1, 3, 0, 3, 2};
        engine::sdl::warpMesh({source.data(), 8, 8, 8}, {out.data(), 10, 10, 10}, mesh, 4,
                              triangles, 6);
        const uint32_t got = out[size_t(c.probeY * 10 + c.probeX)];
        if (c.expect < 0) {
            EXPECT_EQ(got, 0xdeadbeefu);
        } else {
            EXPECT_EQ(got, uint32_t(c.expect));
        }
    }
}

// Laid over a frame, a picture drawn through a mesh that leaves it where it is must give exactly
// the pixels SDL's own blend of that picture gives: opaque, clear and see-through pixels, a clear
// corner its tiles skip, rows of every length the wide loop splits up, and the pixels on the
// diagonal both triangles of the cell reach.
TEST(MeshWarp, LaidOverAFrameItBlendsAsSdlDoes) {
    constexpr int kW = 45, kH = 37, kX = 3, kY = 2;
    uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(picture, nullptr);
    std::vector<uint32_t> source(size_t(kW * kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t kind = next() % 3;
            const uint32_t alpha = x < 16 && y < 16 ? 0
                                   : kind == 0      ? 0
                                   : kind == 1      ? 255
                                                    : next() >> 24;
            source[size_t(y * kW + x)] = (alpha << 24) | (next() & 0xffffff);
            static_cast<Uint32*>(picture->pixels)[y * (picture->pitch / 4) + x] =
                source[size_t(y * kW + x)];
        }
    std::vector<uint8_t> tileBytes;
    engine::sdl::ClearTiles tiles;
    engine::sdl::findClearTiles({source.data(), kW, kH, kW}, tileBytes, tiles);
    ASSERT_EQ(tiles.columns, 3);
    EXPECT_EQ(tileBytes[0], 1) << "the clear corner";
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (bool withTiles : {false, true}) {
            SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format)
                                            << (withTiles ? ", clear tiles skipped" : ""));
            SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 52, 42, 32, format);
            ASSERT_NE(expected, nullptr);
            auto* frame = static_cast<Uint32*>(expected->pixels);
            const int pitch = expected->pitch / 4;
            for (int i = 0; i < pitch * 42; ++i)
                frame[i] = format == SDL_PIXELFORMAT_ARGB8888 ? next() : next() | 0xff000000u;
            std::vector<uint32_t> got(frame, frame + pitch * 42);
            SDL_Rect at{kX, kY, kW, kH};
            ASSERT_EQ(SDL_BlitSurface(picture, nullptr, expected, &at), 0);
            const float w = kW, h = kH;
            const engine::sdl::MeshVertex mesh[] = {
                {kX, kY, 0, 0}, {kX + w, kY, w, 0}, {kX, kY + h, 0, h}, {kX + w, kY + h, w, h}};
            const int triangles[] = {0, 1, 3, 0, 3, 2};
            engine::sdl::warpMeshOver({source.data(), kW, kH, kW}, {got.data(), 52, 42, pitch},
                                      mesh, 4, triangles, 6, withTiles ? &tiles : nullptr);
            int differing = 0;
            for (int i = 0; i < pitch * 42; ++i) {
                const uint32_t mask = format == SDL_PIXELFORMAT_ARGB8888 ? ~0u : 0xffffffu;
                if ((got[size_t(i)] & mask) != (frame[i] & mask) && differing++ < 5)
                    ADD_FAILURE() << "pixel " << i % pitch << "," << i / pitch << ": " << std::hex
                                  << got[size_t(i)] << " wanted " << frame[i];
            }
            EXPECT_EQ(differing, 0);
            SDL_FreeSurface(expected);
        }
    }
    SDL_FreeSurface(picture);
}

TEST(MeshWarp, ACellCoversItsPixelsWithoutGapsAndStretchesItsSourceSmoothly) {
    // A 4 x 4 source whose blue rises by 60 a column and green by 60 a row, stretched over 8 x 8:
    // every destination pixel written, the ramps kept, each pixel the mix of the source pixels
    // around the point it maps to (so 15 at the first step from an edge, 30 a step after that).
    std::vector<uint32_t> source(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source[size_t(y * 4 + x)] = 0xff000000u | uint32_t(60 * y) << 8 | uint32_t(60 * x);
    std::vector<uint32_t> out(64, 0xdeadbeef);
    const engine::sdl::MeshVertex mesh[] = {{0, 0, 0, 0}, {8, 0, 4, 0}, {0, 8, 0, 4}, {8, 8, 4, 4}};
    const int triangles[] = {0, 1, 3, 0, 3, 2, 7, 8, 9};  // the last one names no vertex: skipped
    engine::sdl::warpMesh({source.data(), 4, 4, 4}, {out.data(), 8, 8, 8}, mesh, 4, triangles, 9);
    const auto ramp = [](int at) { return std::clamp(30 * at - 15, 0, 180); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out[size_t(y * 8 + x)],
                      0xff000000u | uint32_t(ramp(y)) << 8 | uint32_t(ramp(x)))
                << x << "," << y;
}

// The dimmer behind a popup is blended straight into the frame: every pixel must come out as SDL's
// own copy of an opaque picture of that colour at that opacity gives it, for rows of every
// length the wide and narrow loops split up, over both 32-bit layouts a frame has.
TEST(ColourBlend, LaysAColourOverPixelsAsSdlsCopyAtThatOpacityDoes) {
    const unsigned alphas[] = {0, 1, 100, 127, 128, 140, 254, 255};
    const int lengths[] = {1, 3, 4, 7, 8, 9, 31, 64};
    const Uint32 colours[] = {0x000000, 0xffffff, 0x3a7fc2};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const Uint32 colour : colours) {
            for (const unsigned alpha : alphas) {
                for (const int n : lengths) {
                    SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format) << ", colour "
                                                    << std::hex << colour << std::dec << ", alpha "
                                                    << alpha << ", " << n << " pixels");
                    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, format);
                    SDL_Surface* paint =
                        SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_RGB888);
                    ASSERT_TRUE(expected && paint);
                    std::vector<uint32_t> got(static_cast<size_t>(n));
                    for (int x = 0; x < n; ++x)
                        got[size_t(x)] = static_cast<Uint32*>(expected->pixels)[x] =
                            next() | 0xff000000u;
                    SDL_FillRect(paint, nullptr, colour);
                    SDL_SetSurfaceBlendMode(paint, SDL_BLENDMODE_BLEND);
                    SDL_SetSurfaceAlphaMod(paint, Uint8(alpha));
                    ASSERT_EQ(SDL_BlitSurface(paint, nullptr, expected, nullptr), 0);
                    engine::sdl::blendColourRow(got.data(), n, colour, alpha);
                    for (int x = 0; x < n; ++x)
                        EXPECT_EQ(got[size_t(x)] & 0xffffff,
                                  static_cast<Uint32*>(expected->pixels)[x] & 0xffffff)
                            << "pixel " << x;
                    SDL_FreeSurface(paint);
                    SDL_FreeSurface(expected);
                }
            }
        }
    }
}

// A card with see-through edges has its opaque middle copied without blending; which rectangle
// that is decides how much is saved, and a wrong one would punch holes in the picture.
TEST(PictureDecoderCore, FindsTheOpaqueMiddleOfAPictureOrNone) {
    struct Case {
        const char* what;
        int w, h;
        std::function<bool(int, int)> solid;  // which pixels are fully opaque
        SDL_Rect core;
    };
    const Case cases[] = {
        {"rounded corners: the larger way, the full height between the corner columns",
         40,
         30,
         [](int x, int y) {
             const bool cornerX = x < 5 || x >= 35, cornerY = y < 5 || y >= 25;
             return !(cornerX && cornerY);
         },
         {5, 0, 30, 30}},
        {"a tall pill: the full height between the round ends",
         20,
         60,
         [](int x, int y) { return (y >= 6 && y < 54) || (x >= 6 && x < 14); },
         {0, 6, 20, 48}},
        {"a soft frame all round",
         50,
         40,
         [](int x, int y) { return x >= 3 && x < 47 && y >= 2 && y < 38; },
         {3, 2, 44, 36}},
        {"a ring: its middle is see-through",
         40,
         40,
         [](int x, int y) { return std::abs(x - 20) > 8 || std::abs(y - 20) > 8; },
         {0, 0, 0, 0}},
        {"a small dot: under a quarter of the picture",
         40,
         40,
         [](int x, int y) { return std::abs(x - 20) < 8 && std::abs(y - 20) < 8; },
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    c.solid(x, y) ? 0xffcc3300u : 0x80cc3300u;
        const SDL_Rect core = engine::sdl::PictureDecoder::opaqueCore(s);
        EXPECT_EQ(core.x, c.core.x);
        EXPECT_EQ(core.y, c.core.y);
        EXPECT_EQ(core.w, c.core.w);
        EXPECT_EQ(core.h, c.core.h);
        for (int y = core.y; y < core.y + core.h; ++y)
            for (int x = core.x; x < core.x + core.w; ++x)
                ASSERT_TRUE(c.solid(x, y))
                    << "the core holds a see-through pixel at " << x << "," << y;
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(engine::sdl::PictureDecoder::opaqueCore(nullptr).w, 0);
}

// Each row's run from its first pixel that is not fully clear to just past its last: all a
// blend of the picture can change. A faint pixel (alpha 1) counts; rows with nothing are 0.
TEST(PictureDecoderRows, FindsEachRowsShownRun) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 12, 4, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0x00ffffffu);  // clear, whatever its colour
    auto set = [&](int x, int y, Uint32 v) {
        static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = v;
    };
    set(0, 0, 0xff000000u), set(11, 0, 0x01000000u);  // the whole row
    set(5, 1, 0x80123456u);                           // one pixel
    set(3, 3, 0xff000000u), set(8, 3, 0x40000000u);   // a gap between is still in the run
    const std::vector<Uint32> rows = engine::sdl::PictureDecoder::shownRows(s);
    const std::vector<Uint32> expected = {0u << 16 | 12u, 5u << 16 | 6u, 0u, 3u << 16 | 9u};
    EXPECT_EQ(rows, expected);
    SDL_FreeSurface(s);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888);
    EXPECT_TRUE(engine::sdl::PictureDecoder::shownRows(rgb).empty()) << "no alpha: all shown";
    SDL_FreeSurface(rgb);
    EXPECT_TRUE(engine::sdl::PictureDecoder::shownRows(nullptr).empty());
}

// A picture converted ahead on the decoder's threads becomes the very texture SDL's own
// conversion makes on the drawing thread: the same format and the same pixels, for each kind of
// surface a PNG decodes to, on the software renderer and on a renderer that takes other formats.
TEST(PictureDecoderFormats, AConversionAheadMakesTheTextureSdlWouldMake) {
    // A 4-colour palette picture: `alphas` for its entries, a colour key if `key` >= 0.
    auto paletted = [](std::vector<Uint8> alphas, int key) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 8, SDL_PIXELFORMAT_INDEX8);
        // Every entry of the palette's 256, so that what `alphas` says holds for all of them.
        const SDL_Color colours[4] = {{250, 10, 10, alphas[0]},
                                      {10, 250, 10, alphas[1]},
                                      {10, 10, 250, alphas[2]},
                                      {200, 200, 40, alphas[3]}};
        for (int i = 0; i < s->format->palette->ncolors; ++i)
            SDL_SetPaletteColors(s->format->palette, &colours[i % 4], i, 1);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = Uint8((x + 2 * y) % 4);
        if (key >= 0) SDL_SetColorKey(s, SDL_TRUE, Uint32(key));
        return s;
    };
    auto direct = [](Uint32 format, bool key) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, format);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    SDL_MapRGBA(s->format, Uint8(30 * x), Uint8(40 * y), 90, Uint8(60 * (x % 4)));
        if (key) SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGBA(s->format, 0, 0, 90, 0));
        return s;
    };
    struct Case {
        const char* what;
        std::function<SDL_Surface*()> make;
    };
    const Case cases[] = {
        {"an opaque palette (every background)",
         [&] {
             return paletted({255, 255, 255, 255}, -1);
         }},
        {"a palette with see-through entries",
         [&] {
             return paletted({255, 0, 128, 255}, -1);
         }},
        {"a palette with every entry clear (counted opaque)",
         [&] {
             return paletted({0, 0, 0, 0}, -1);
         }},
        {"an opaque palette with one colour keyed",
         [&] {
             return paletted({255, 255, 255, 255}, 2);
         }},
        {"32-bit with alpha", [&] { return direct(SDL_PIXELFORMAT_ABGR8888, false); }},
        {"32-bit with alpha and a key", [&] { return direct(SDL_PIXELFORMAT_ARGB8888, true); }},
        {"32-bit opaque with a key", [&] { return direct(SDL_PIXELFORMAT_RGB888, true); }},
    };
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
    const std::vector<Uint32> software(info.texture_formats,
                                       info.texture_formats + info.num_texture_formats);
    // The pixels a texture puts on the frame, copied over opaque white without blending.
    auto shown = [&](SDL_Texture* t) {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const Uint32*>(frame->pixels);
        return std::vector<Uint32>(p, p + frame->h * (frame->pitch / 4));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* byDrawing = c.make();
        SDL_Texture* sdls = SDL_CreateTextureFromSurface(renderer, byDrawing);
        ASSERT_NE(sdls, nullptr) << SDL_GetError();
        Uint32 sdlFormat = 0;
        SDL_QueryTexture(sdls, &sdlFormat, nullptr, nullptr, nullptr);
        EXPECT_EQ(engine::sdl::PictureDecoder::textureFormatFor(byDrawing, software), sdlFormat)
            << SDL_GetPixelFormatName(sdlFormat);
        // Another renderer's list: SDL's choice among formats it has, with alpha or without.
        const std::vector<Uint32> other = {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGR888};
        const bool alpha = SDL_ISPIXELFORMAT_ALPHA(
            engine::sdl::PictureDecoder::textureFormatFor(byDrawing, other));
        EXPECT_EQ(alpha, bool(SDL_ISPIXELFORMAT_ALPHA(sdlFormat)));

        SDL_Surface* ahead = c.make();
        if (SDL_Surface* converted =
                engine::sdl::PictureDecoder::convertedForTexture(ahead, software))
            ahead = converted;
        EXPECT_EQ(ahead->format->format, sdlFormat) << "uploaded as it is";
        EXPECT_FALSE(SDL_HasColorKey(ahead));
        SDL_Texture* mine = SDL_CreateTextureFromSurface(renderer, ahead);
        ASSERT_NE(mine, nullptr) << SDL_GetError();
        EXPECT_EQ(shown(mine), shown(sdls));
        SDL_DestroyTexture(mine);
        SDL_DestroyTexture(sdls);
        SDL_FreeSurface(ahead);
        SDL_FreeSurface(byDrawing);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
}

TEST(SdlFrameClock, HandsOutWholeStepsAndDropsAStall) {
    engine::sdl::FixedStepClock clock(1.0 / 60.0, 5);
    EXPECT_EQ(clock.advance(1.0 / 60.0), 1);
    EXPECT_EQ(clock.advance(0.008), 0);
    EXPECT_EQ(clock.advance(0.009), 1);  // the carried time makes up a step
    EXPECT_EQ(clock.advance(2.0), 5);    // a stall gives at most five
    EXPECT_EQ(clock.advance(0.0), 0);    // and the rest of it is gone
    clock.advance(0.01);
    clock.reset();
    EXPECT_EQ(clock.advance(0.01), 0);
}

// ---- the window and its loop ------------------------------------------------------------------

// A window on SDL's dummy video driver: a software renderer whose vsync is not honoured (it may
// still claim it), so the loop's own pacing is all that holds it back.
class SdlWindowLoop : public SdlBackend {
  protected:
    void SetUp() override {
        useFixtures();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        harness.run(engine::Scene::create());
        window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        engine::sdl::uninstallDesktopHost();
        engine::sdl::clearQuitRequest();
        engine::director().reset();
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    test::Harness harness{{384, 512}};
    std::unique_ptr<engine::sdl::DesktopWindow> window;
};

// A frame twice the design height, shrunk to fit SDL's dummy display (1024x768), is drawn from
// the 1x pictures: the 2x ones would be decoded and held at four times the memory only to be
// scaled down further.
TEST_F(SdlBackend, ABigFrameShrunkIntoASmallWindowDrawsThe1xSet) {
    useFixtures();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        test::Harness harness{{1080, 1920}};
        harness.run(engine::Scene::create());
        ASSERT_EQ(engine::sdl::pictureScaleForView(), 2);
        auto window = engine::sdl::DesktopWindow::open(*engine::director().view(), "Tiny Vet");
        ASSERT_NE(window, nullptr);
        EXPECT_LT(window->windowSize().height, 1536);
        EXPECT_EQ(window->pictureScale(), 1);
        // The dummy display's renderer is the software one: pictures are held at the size the
        // window shows them, output pixels per design unit.
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(window->renderer(), &outW, &outH);
        const engine::GLView& view = *engine::director().view();
        EXPECT_NEAR(
            window->textures().prescale(),
            std::min(outW / view.frameSize().width, outH / view.frameSize().height) * view.scale(),
            1e-4);
        engine::director().reset();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A software window holds its pictures at the size they show; resized, it follows once the new
// size has held for half a second of frames (a drag resizes it on every frame).
TEST_F(SdlWindowLoop, PicturesFollowTheWindowsSizeOnceItSettles) {
    window->draw();
    const float before = window->textures().prescale();
    ASSERT_GT(before, 0.0f);
    SDL_SetWindowSize(window->window(), 192, 256);
    SDL_PumpEvents();
    for (int frame = 0; frame < 20; ++frame) window->draw();
    EXPECT_FLOAT_EQ(window->textures().prescale(), before);
    for (int frame = 0; frame < 20; ++frame) window->draw();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(window->renderer(), &outW, &outH);
    const engine::GLView& view = *engine::director().view();
    EXPECT_NEAR(
        window->textures().prescale(),
        std::min(outW / view.frameSize().width, outH / view.frameSize().height) * view.scale(),
        1e-4);
    EXPECT_LT(window->textures().prescale(), before);
}

TEST_F(SdlWindowLoop, ItDrawsOnlyAfterAStepRan) {
    EXPECT_STREQ(SDL_GetWindowTitle(window->window()), "Tiny Vet");
    uint64_t steps = 0, draws = 0, stepsAtLastDraw = 0;
    bool drewWithoutAStep = false;
    engine::sdl::LoopHooks hooks;
    hooks.afterStep = [&] { ++steps; };
    hooks.afterDraw = [&] {
        ++draws;
        drewWithoutAStep = drewWithoutAStep || steps == stepsAtLastDraw;
        stepsAtLastDraw = steps;
    };
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 20), 20u);
    EXPECT_EQ(steps, 20u);
    EXPECT_GE(draws, 4u);  // at most five steps run between two draws
    EXPECT_LE(draws, steps);
    EXPECT_FALSE(drewWithoutAStep);
}

// The loop's thread asks the scheduler for short slices while it runs, so that it is let in at
// once when it wakes for the next step on a busy machine, and gives them back after.
TEST_F(SdlWindowLoop, TheLoopAsksForShortSlicesWhileItRuns) {
#if defined(__linux__) && defined(SYS_sched_getattr)
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
        uint32_t utilMin, utilMax;
    } attr{};
    const auto slice = [&] {
        attr = {};
        attr.size = sizeof attr;
        return syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0 ? attr.runtime : 0;
    };
    const uint64_t before = slice();
    const auto saved = attr;
    // Whether this kernel keeps a slice a thread asks for (Linux 6.12 on): one asked for here.
    auto asked = saved;
    asked.runtime = 700'000;
    syscall(SYS_sched_setattr, 0, &asked, 0);
    const bool kept = slice() == 700'000u;
    syscall(SYS_sched_setattr, 0, &saved, 0);
    if (!kept) GTEST_SKIP() << "this kernel keeps no slice a thread asks for";
    uint64_t during = 0;
    engine::sdl::LoopHooks hooks;
    hooks.afterStep = [&] { during = slice(); };
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 3), 3u);
    EXPECT_GT(during, 0u);
    EXPECT_LE(during, 1'000'000u) << "before: " << before;  // at most a millisecond
    EXPECT_EQ(slice(), before);
#else
    GTEST_SKIP() << "Linux only";
#endif
}

// Each drawn frame is held until the next step falls due, so frames reach the window evenly
// spaced; none is lost or shown twice, the first is shown before the second step runs (a quick
// start) and the last before the loop returns.
TEST_F(SdlWindowLoop, EveryDrawnFrameIsPresentedOnceAndInOrder) {
    std::string events;
    engine::sdl::LoopHooks hooks;
    hooks.afterStep = [&] { events += 'S'; };
    hooks.afterDraw = [&] { events += 'D'; };
    hooks.afterPresent = [&] { events += 'P'; };
    EXPECT_EQ(engine::sdl::runWindowed(*window, hooks, 12), 12u);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.substr(0, 3), "SDP");
    EXPECT_EQ(events.back(), 'P');
    int held = 0;
    for (const char e : events) {
        if (e == 'D') {
            EXPECT_EQ(held, 0) << "a frame was drawn over one never shown: " << events;
            ++held;
        } else if (e == 'P') {
            EXPECT_EQ(held, 1) << "a frame was shown twice: " << events;
            --held;
        }
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), 'S'), 12);
}

// A picture named ahead (a popup's, while the level runs) is decoded and turned into a texture
// after the frames that follow, without ever being drawn; once the window is gone, naming
// pictures reaches nobody.
TEST_F(SdlWindowLoop, APictureNamedAheadIsReadyBeforeItIsFirstDrawn) {
    window->draw();
    const size_t before = window->textures().decodedCount();
    engine::preparePictures({"red.png", "no_such_picture.png"});
    for (int frame = 0; frame < 400 && window->textures().decodedCount() == before; ++frame) {
        SDL_Delay(5);
        window->draw();
    }
    EXPECT_EQ(window->textures().decodedCount(), before + 1);  // the missing one is not asked for
    window.reset();
    engine::preparePictures({"blue.png"});
}

TEST_F(SdlWindowLoop, F11TogglesFullscreenAndNeverReachesTheGame) {
    std::vector<int> keys;
    auto listener = std::make_shared<engine::KeyListener>();
    listener->onReleased = [&](int code) { keys.push_back(code); };
    engine::events().addKeyListener(listener, engine::director().runningScene());
    pushKey(SDL_KEYDOWN, SDLK_F11);
    pushKey(SDL_KEYUP, SDLK_F11);
    engine::sdl::runWindowed(*window, {}, 2);
    EXPECT_TRUE(window->isFullscreen());
    pushKey(SDL_KEYDOWN, SDLK_F11);
    pushKey(SDL_KEYUP, SDLK_F11);
    engine::sdl::runWindowed(*window, {}, 2);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_TRUE(keys.empty());
}

// With another window in front, the click on the game that brings it forward is a touch like
// any other (SDL would drop it otherwise), so a child's first touch always counts.
TEST_F(SdlWindowLoop, TheClickThatFocusesTheWindowReachesTheGame) {
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE));
}

// A minimised window's game is stopped: what the window still gets (a click on its taskbar
// entry, keys) must not reach it. An unfocused window is not minimised: its clicks do.
TEST_F(SdlWindowLoop, InTheBackgroundNoTouchOrKeyReachesTheGame) {
    test::RecordingApp app;
    std::vector<std::string> got;
    auto touches = std::make_shared<engine::TouchListener>();
    touches->onBegan = [&](const engine::Touch&) {
        got.push_back("began");
        return true;
    };
    touches->onEnded = [&](const engine::Touch&) { got.push_back("ended"); };
    auto keys = std::make_shared<engine::KeyListener>();
    keys->onReleased = [&](int code) { got.push_back("key " + std::to_string(code)); };
    engine::events().addTouchListener(touches, engine::director().runningScene());
    engine::events().addKeyListener(keys, engine::director().runningScene());
    const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    const auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    const auto click = [&] {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 100;
        e.button.y = 100;
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    };
    for (const Uint8 away : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        push(windowEvent(away));
        click();
        push(windowEvent(away == SDL_WINDOWEVENT_HIDDEN ? SDL_WINDOWEVENT_SHOWN
                                                        : SDL_WINDOWEVENT_RESTORED));
        engine::sdl::runWindowed(*window, {}, 2);
    }
    EXPECT_TRUE(got.empty()) << got.front();
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    click();
    engine::sdl::runWindowed(*window, {}, 2);
    EXPECT_EQ(got, (std::vector<std::string>{"began", "ended", "key 6"}));
    EXPECT_EQ(app.calls.size(), 4u) << "losing focus is not going to the background";
}

// Back from the background the game goes on where it stopped: the time away is not made up by a
// run of steps, and the first frame after it follows one step (two on a slow machine).
TEST_F(SdlWindowLoop, BackFromTheBackgroundNoBurstOfStepsMakesUpTheTimeAway) {
    test::RecordingApp app;
    std::thread restorer;
    uint64_t steps = 0, stepsAtDraw = 0;
    std::vector<uint64_t> stepsPerDraw;
    engine::sdl::LoopHooks hooks;
    hooks.afterStep = [&] {
        if (++steps == 3) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
            restorer = std::thread([] {
                SDL_Delay(250);  // halfway through one of the loop's waits in the background
                SDL_Event back{};
                back.type = SDL_WINDOWEVENT;
                back.window.event = SDL_WINDOWEVENT_RESTORED;
                SDL_PushEvent(&back);
            });
        }
    };
    hooks.afterDraw = [&] {
        stepsPerDraw.push_back(steps - stepsAtDraw);
        stepsAtDraw = steps;
    };
    engine::sdl::runWindowed(*window, hooks, 12);
    restorer.join();
    ASSERT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    // Find the draw that came after the third step: the next one is the first after the return.
    uint64_t seen = 0;
    size_t firstBack = 0;
    while (firstBack < stepsPerDraw.size() && seen < 3) seen += stepsPerDraw[firstBack++];
    ASSERT_LT(firstBack, stepsPerDraw.size());
    EXPECT_LE(stepsPerDraw[firstBack], 2u) << "the time away made up at once";
}

// While the loop runs, the window is resized, then made fullscreen, then windowed again: after
// each, a click where a design point shows at the window's new size lands on that design point.
TEST_F(SdlWindowLoop, ATouchLandsAtItsDesignPointAfterAResizeAndFullscreenOnAndOff) {
    std::vector<engine::Vec2> touched;
    auto listener = std::make_shared<engine::TouchListener>();
    listener->onBegan = [&](const engine::Touch& t) {
        touched.push_back(t.location);
        return true;
    };
    engine::events().addTouchListener(listener, engine::director().runningScene());
    const engine::Vec2 design{200, 300};
    const engine::Size frame = engine::director().view()->frameSize();  // 384 x 512
    // Where the design point shows in the window as it is now: the frame letterboxed in it.
    const auto clickAtDesignPoint = [&] {
        const engine::Size w = window->windowSize();
        const float fit = std::min(w.width / frame.width, w.height / frame.height);
        const float px = design.x * frame.height / 1024,
                    py = (1024 - design.y) * frame.height / 1024;
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(std::lround((w.width - frame.width * fit) / 2 + px * fit));
        e.button.y = int(std::lround((w.height - frame.height * fit) / 2 + py * fit));
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
    };
    std::vector<engine::Size> sizes;
    size_t asked = 0;
    engine::sdl::LoopHooks hooks;
    hooks.afterStep = [&] {
        if (asked != touched.size() || asked == 3) return;  // the last click is not in yet
        if (asked == 0) {
            SDL_SetWindowSize(window->window(), 700, 500);
        } else {
            window->toggleFullscreen();
        }
        sizes.push_back(window->windowSize());
        clickAtDesignPoint();
        ++asked;
    };
    hooks.done = [&] { return touched.size() == 3; };
    engine::sdl::runWindowed(*window, hooks, 600);
    ASSERT_EQ(touched.size(), 3u);
    EXPECT_EQ(sizes[0], engine::Size(700, 500));
    EXPECT_NE(sizes[1], sizes[0]) << "fullscreen changed nothing";
    EXPECT_FALSE(window->isFullscreen());  // at the size SDL gives back (the dummy keeps its own)
    const char* what[] = {"after the resize", "in fullscreen", "after fullscreen"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(touched[i].x, design.x, 4) << what[i];
        EXPECT_NEAR(touched[i].y, design.y, 4) << what[i];
    }
}

TEST_F(SdlWindowLoop, EscapeOnTheMainMenuQuitsThroughTheDesktopHost) {
    engine::sdl::installDesktopHost();
    engine::sdl::clearQuitRequest();
    harness.run(game::makeMainMenuScene());
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    const uint64_t steps = engine::sdl::runWindowed(*window, {}, 600);
    EXPECT_TRUE(engine::sdl::quitRequested());
    EXPECT_LE(steps, 2u);  // it ends on the step after the key, not after ten seconds
}

// ---- the mixer --------------------------------------------------------------------------------

class SdlMixer : public SdlBackend {
  protected:
    void SetUp() override {
        useFixtures();
        mixer = engine::sdl::MixerAudio::open();
        if (!mixer) GTEST_SKIP() << "no audio device opens here, not even SDL's dummy one";
    }
    void TearDown() override {
        mixer.reset();
        engine::setAssetRoot(".");
    }
    test::Harness harness;
    std::unique_ptr<engine::sdl::MixerAudio> mixer;
};

// A stopped sound is stopped for the game at once; its voice fades out on the audio thread and
// is only then offered to the next sound.
TEST_F(SdlMixer, AStaleIdNeverStopsTheSoundThatTookItsVoice) {
    const engine::EffectId first = mixer->playEffect("tone.wav", true, 1, 0, 1);
    const int voice = mixer->voiceOf(first);
    ASSERT_GE(voice, 0);
    mixer->stopEffect(first);
    EXPECT_FALSE(mixer->isSounding(first));
    EXPECT_EQ(mixer->voiceOf(first), -1);
    while (mixer->voicesInUse() > 0) SDL_Delay(1);  // the fade-out is done
    const engine::EffectId second = mixer->playEffect("tone.wav", true, 1, 0, 1);
    EXPECT_NE(second, first);
    ASSERT_EQ(mixer->voiceOf(second), voice);  // the same voice, a new generation
    mixer->stopEffect(first);
    EXPECT_TRUE(mixer->isSounding(second));
    mixer->stopEffect(second);
    EXPECT_FALSE(mixer->isSounding(second));
}

TEST_F(SdlMixer, PauseAllActsOnWhatIsPlayingAndIsNotAMode) {
    const engine::EffectId loop = mixer->playEffect("tone.wav", true, 1, 0, 1);
    const engine::EffectId before = mixer->playEffect("tone.wav", false, 1, 0, 1);
    mixer->pauseAllEffects();
    EXPECT_FALSE(mixer->isSounding(loop));
    EXPECT_FALSE(mixer->isSounding(before));
    // The same sound again in the same frame: not one with the paused one, it sounds.
    const engine::EffectId click = mixer->playEffect("tone.wav", false, 1, 0, 1);
    EXPECT_TRUE(mixer->isSounding(click));
    mixer->resumeAllEffects();
    EXPECT_TRUE(mixer->isSounding(loop));
}

// SDL's clock starts again at 0 when SDL is shut down and started again, so a game that pauses
// right after the sound device opened pauses in the clock's first millisecond.
TEST_F(SdlMixer, APauseHoldsInTheFirstMillisecondOfSdlsClock) {
    int held = 0;
    constexpr int kTries = 50;
    for (int i = 0; i < kTries; ++i) {
        mixer.reset();
        SDL_Quit();
        mixer = engine::sdl::MixerAudio::open();
        ASSERT_TRUE(mixer);
        const engine::EffectId loop = mixer->playEffect("tone.wav", true, 1, 0, 1);
        ASSERT_GE(mixer->voiceOf(loop), 0);
        mixer->pauseAllEffects();
        held += mixer->isSounding(loop) ? 0 : 1;
        mixer->resumeAllEffects();
        EXPECT_TRUE(mixer->isSounding(loop));
    }
    EXPECT_EQ(held, kTries);
}

TEST_F(SdlMixer, TheEffectsVolumeIsClampedAndReachesPlayingEffects) {
    const engine::EffectId loop = mixer->playEffect("tone.wav", true, 1, 0, 0.8f);
    mixer->setEffectsVolume(5.0f);
    EXPECT_EQ(mixer->effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(mixer->levelOf(loop), 0.8f);
    mixer->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(mixer->levelOf(loop), 0.4f);
    mixer->setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(mixer->levelOf(loop), 0.0f);
    mixer->setEffectsVolume(1.0f);
    EXPECT_FLOAT_EQ(mixer->levelOf(loop), 0.8f) << "the sound keeps its own gain through a 0";
}

TEST_F(SdlMixer, MusicResumesOnlyWhatIsPausedAndAMissingFileLogsOnce) {
    mixer->playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(Mix_PlayingMusic());
    mixer->resumeBackgroundMusic();
    EXPECT_FALSE(Mix_PausedMusic());
    mixer->pauseBackgroundMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    mixer->resumeBackgroundMusic();
    EXPECT_FALSE(Mix_PausedMusic());
    const engine::EffectId a = mixer->playEffect("missing.wav", false, 1, 0, 1);
    const engine::EffectId b = mixer->playEffect("missing.wav", false, 1, 0, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(mixer->voiceOf(a), -1);
    size_t mentions = 0;
    for (const std::string& line : harness.log())
        mentions += line.find("missing.wav") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
}

// The limiter: quiet frames pass untouched; loud ones, however loud, leave below full scale
// (under the ceiling), with one gain for both channels; the gain comes back after a burst.
TEST(Limiter, NoFrameLeavesAtFullScaleAndQuietOnesPassUntouched) {
    struct Case {
        const char* name;
        int16_t left, right;
        bool untouched;
    };
    const Case cases[] = {
        {"silence", 0, 0, true},
        {"a quiet frame", 9000, -12000, true},
        {"just under the threshold", 16383, -16383, true},
        {"full scale", 32767, 32767, false},
        {"the most negative sample", -32768, -32768, false},
        {"loud only on the left", 32767, 3000, false},
        {"loud only on the right", 3000, 32767, false},
        {"loud, opposite signs", 30000, -31000, false},
    };
    for (const Case& c : cases) {
        engine::sdl::Limiter limiter(44100);
        std::vector<int16_t> frames;
        for (int i = 0; i < 4410; ++i) {
            const int16_t sign = (i / 50) % 2 ? 1 : -1;
            frames.push_back(int16_t(c.left * sign));
            frames.push_back(int16_t(c.right * sign));
        }
        const std::vector<int16_t> given = frames;
        limiter.process(frames.data(), frames.size() / 2, 2);
        const int ceiling = int(engine::sdl::Limiter::kCeiling * 32768);
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_LT(std::abs(int(frames[i])), ceiling) << c.name << " at sample " << i;
            if (c.untouched) {
                ASSERT_EQ(frames[i], given[i]) << c.name << " at sample " << i;
            }
        }
        // Both channels of a frame were turned down by the same gain.
        if (c.left && c.right) {
            EXPECT_NEAR(double(frames[2]) / frames[3], double(given[2]) / given[3], 0.01) << c.name;
        }
        // A steady loud frame leaves at the knee's value for its peak, whichever side is loud:
        // limited on what it is given, not squeezed further.
        if (!c.untouched) {
            const size_t last = frames.size() - 2;
            const float in =
                std::max(std::abs(given[last] / 32768.0f), std::abs(given[last + 1] / 32768.0f));
            const float out =
                std::max(std::abs(frames[last] / 32768.0f), std::abs(frames[last + 1] / 32768.0f));
            EXPECT_NEAR(out, engine::sdl::Limiter::bent(in), 0.002f) << c.name;
        }
    }
}

TEST(Limiter, FloatStreamsBeyondFullScaleAreBentBelowTheCeilingAndTheGainComesBack) {
    engine::sdl::Limiter limiter(48000);
    std::vector<float> burst(2 * 4800);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = (i / 100) % 2 ? 3.0f : -3.0f;
    limiter.process(burst.data(), burst.size() / 2, 2);
    for (float v : burst) ASSERT_LT(std::fabs(v), engine::sdl::Limiter::kCeiling);
    EXPECT_LT(limiter.gain(), 0.3f);
    // Half a second of a quiet tone afterwards: the gain is back, the tone as it was given.
    std::vector<float> quiet(2 * 24000, 0.1f);
    limiter.process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_GT(limiter.gain(), 0.99f);
    EXPECT_NEAR(quiet.back(), 0.1f, 0.001f);
}

// Calls made while the device is still opening are not lost: the track starts (or stays paused)
// and the volume applies the moment it opens; early effect ids never reach later sounds.
TEST_F(SdlBackend, AudioOpenedOnItsOwnThreadKeepsWhatTheGameAskedForMeanwhile) {
    test::Harness harness;
    useFixtures();
    auto audio = engine::sdl::DeferredMixerAudio::start();
    audio->setEffectsVolume(0.5f);
    audio->playBackgroundMusic("tone.wav", true);
    audio->pauseBackgroundMusic();
    const engine::EffectId early = audio->playEffect("tone.wav", false, 1, 0, 1);
    for (int i = 0; i < 400 && !audio->settled(); ++i) SDL_Delay(5);
    ASSERT_TRUE(audio->settled());
    engine::sdl::MixerAudio* mixer = audio->mixer();
    if (!mixer) GTEST_SKIP() << "no audio device opens here, not even SDL's dummy one";
    EXPECT_EQ(mixer->musicFile(), "tone.wav");
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_EQ(mixer->effectsVolume(), 0.5f);
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(Mix_PausedMusic());

    const engine::EffectId loop = audio->playEffect("tone.wav", true, 1, 0, 1);
    EXPECT_NE(loop, early);
    EXPECT_TRUE(audio->isSounding(loop));
    audio->stopEffect(early);
    EXPECT_TRUE(audio->isSounding(loop)) << "a stale early id stops nothing";
    audio->stopEffect(loop);
    EXPECT_FALSE(audio->isSounding(loop));
    audio.reset();
    engine::setAssetRoot(".");
}

// Holds the sound device's worker at one stage of its opening until the test lets it go, so the
// game's calls can be put before, between or after the steps of the opening.
class OpenerGate {
  public:
    using Stage = engine::sdl::DeferredMixerAudio::Stage;
    explicit OpenerGate(Stage at) : at_(at) {}
    ~OpenerGate() { release(); }
    std::function<void(Stage)> hook() {
        return [this](Stage stage) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (stage == Stage::BeforeOpen) preparedAtStart_ = engine::sdl::sdlPreparedForThreads();
            if (stage != at_) return;
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        };
    }
    void waitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool preparedAtStart() {
        std::lock_guard<std::mutex> lock(mutex_);
        return preparedAtStart_;
    }

  private:
    Stage at_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, released_ = false, preparedAtStart_ = false;
};

void waitUntilSettled(const engine::sdl::DeferredMixerAudio& audio) {
    while (!audio.settled()) SDL_Delay(1);
}

// Another thread working out SDL's shared lazy state (its CPU-feature cache) at the moment the
// worker builds its first audio conversion made the title music fail to load; the worker may only
// start once that state is settled.
TEST_F(SdlBackend, TheSoundDeviceWorkerStartsOnlyOnceSdlsSharedStateIsSettled) {
    test::Harness harness;
    OpenerGate gate(OpenerGate::Stage::BeforeOpen);
    auto audio = engine::sdl::DeferredMixerAudio::start(false, gate.hook());
    gate.waitUntilHeld();
    EXPECT_TRUE(gate.preparedAtStart());
    gate.release();
    audio.reset();
}

TEST_F(SdlBackend, ThePictureWorkersStartOnlyOnceSdlsSharedStateIsSettled) {
    useFixtures();
    {
        engine::sdl::PictureDecoder decoder;
        decoder.request("red.png");
        EXPECT_TRUE(engine::sdl::sdlPreparedForThreads());
    }  // its workers are done with the folder before it changes
    engine::setAssetRoot(".");
}

// The title music plays, measured and without a fault line, wherever the game's first calls fall
// in the opening of the device: before the worker touches it, while it is open but not yet handed
// over, or after.
TEST_F(SdlBackend, TheTitleMusicPlaysWhereverTheGamesFirstCallsFallInTheDevicesOpening) {
    enum class When { BeforeOpen, OpenNotHandedOver, AfterHandOver };
    const struct {
        const char* name;
        When when;
    } cases[] = {
        {"before the worker touches the device", When::BeforeOpen},
        {"while the device is open but not handed over", When::OpenNotHandedOver},
        {"after the device is handed over", When::AfterHandOver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Harness harness;  // the game's own assets
        engine::forgetAssetFaults();
        OpenerGate gate(c.when == When::OpenNotHandedOver ? OpenerGate::Stage::Opened
                                                          : OpenerGate::Stage::BeforeOpen);
        auto audio = engine::sdl::DeferredMixerAudio::start(false, gate.hook());
        auto firstCalls = [&] {
            audio->setEffectsVolume(0.5f);
            audio->playBackgroundMusic("news_intro.mp3", true);
            audio->playEffect("Button Tap.wav", false, 1, 0, 1);
        };
        gate.waitUntilHeld();
        if (c.when != When::AfterHandOver) firstCalls();
        gate.release();
        waitUntilSettled(*audio);
        if (c.when == When::AfterHandOver) firstCalls();
        engine::sdl::MixerAudio* mixer = audio->mixer();
        if (!mixer) GTEST_SKIP() << "no audio device opens here, not even SDL's dummy one";
        EXPECT_TRUE(Mix_PlayingMusic());
        EXPECT_FALSE(Mix_PausedMusic());
        EXPECT_EQ(mixer->musicFile(), "news_intro.mp3");
        EXPECT_TRUE(mixer->loaded("news_intro.mp3"));
        EXPECT_EQ(mixer->effectsVolume(), 0.5f);
        EXPECT_TRUE(engine::assetFaults().empty()) << engine::assetFaults().front();
        audio.reset();
    }
}

}  // namespace
