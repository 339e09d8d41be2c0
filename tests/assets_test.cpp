// Checks the built asset folder against the game's own list of files (game/asset_list.hpp) and
// against the sources that made it (tools/art/pictures.tsv): every file exists and decodes,
// every picture has its declared size, and the sizes keep the layout playable (hit boxes that
// must meet do, boxes that must stay apart do), using the design positions the screens use.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/particles.hpp"
#include "engine/pictures.hpp"
#include "game/asset_list.hpp"

using engine::Rect;
using engine::Size;

namespace {

// Picks the folder for the whole run: the TINYVET_ASSET_DIR environment variable wins over the
// path compiled in under the same name. A variable that is set but empty counts as unset, so the
// tests never look for files in the root folder by accident.
std::string assetDir() {
    const char* env = std::getenv("TINYVET_ASSET_DIR");
    return env && *env ? env : TINYVET_ASSET_DIR;
}

// Names are joined as they stand, so a name may carry a subfolder, as in "2x/Comb.png".
std::string assetPath(const std::string& name) {
    return assetDir() + "/" + name;
}

// Success means only that the file opens for reading. An empty or damaged file passes here;
// decoding is tested separately for the pictures.
bool fileExists(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

// The picture table the build renders from: file name -> declared size.
std::map<std::string, Size> declaredSizes() {
    std::map<std::string, Size> sizes;
    // If the table cannot be opened the loop below reads nothing and the map stays empty.
    // ThePictureTableMakesExactlyTheListedPictures then reports each listed picture as having no
    // row.
    std::ifstream in(std::string(TINYVET_ART_DIR) + "/pictures.tsv");
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with # are not data. They must go before the columns are
        // split, because std::stof throws on text that is not a number.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string file, w, h;
        std::getline(cols, file, '\t');
        std::getline(cols, w, '\t');
        std::getline(cols, h, '\t');
        // Each data row needs a number in columns two and three; later columns are ignored. If a
        // file name appears in two rows, the last row wins.
        sizes[file] = Size(std::stof(w), std::stof(h));
    }
    return sizes;
}

// Gives the size of the 1x file, which the layout tests use as the sprite's box. A bad file is
// recorded with EXPECT_TRUE, since googletest's fatal ASSERT macros cannot be used in a function
// that returns a value, so the calling test carries on after the failure.
Size pictureSize(const std::string& name) {
    Size size;
    EXPECT_TRUE(engine::readPngSize(assetPath(name), size)) << name << " is not a readable PNG";
    return size;
}

// ---- files exist, decode, have their declared size -----------------------------------------

TEST(AssetFiles, EveryFileTheGameLoadsIsInTheAssetFolder) {
    std::vector<const char*> all;
    // The braced list needs one common type, so the four functions must return the same kind of
    // list.
    for (auto list : {game::picturesLoaded(), game::soundsLoaded(), game::particleFilesLoaded(),
                      game::particlePicturesLoaded()})
        all.insert(all.end(), list.begin(), list.end());
    // EXPECT rather than ASSERT, so one run names all the missing files and not just the first.
    for (const char* name : all) EXPECT_TRUE(fileExists(assetPath(name))) << name;
}

// The counts are fixed numbers, so adding or removing a picture, sound or particle file in
// game/asset_list.hpp must be matched here. A file dropped from the list by mistake would
// otherwise go unnoticed, because the other tests walk that same list.
TEST(AssetFiles, TheListsHaveTheExpectedCountsAndNoDuplicates) {
    EXPECT_EQ(game::picturesLoaded().size(), 254u);
    EXPECT_EQ(game::soundsLoaded().size(), 8u);
    EXPECT_EQ(game::particleFilesLoaded().size(), 7u);
    // One set is shared by the four lists, so a name that stands in two different lists is caught
    // as well as one repeated within a list. The second insert of a name returns false in .second.
    std::set<std::string> seen;
    for (auto list : {game::picturesLoaded(), game::soundsLoaded(), game::particleFilesLoaded(),
                      game::particlePicturesLoaded()})
        for (const char* name : list) EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    // Names are matched letter for letter. "L3_sanck.png" is the spelling the list holds and the
    // layout tests draw with; the other spelling must not be accepted, so a rename done in only
    // one place fails here.
    EXPECT_TRUE(game::isLoadedAsset("L3_sanck.png"));
    EXPECT_TRUE(game::isLoadedAsset("Button Tap.wav"));
    EXPECT_FALSE(game::isLoadedAsset("L3_snake.png"));
}

// Compares the two sets in both directions: a listed picture without a row would never be
// rendered, and a row without a listed picture is rendered for nothing. Sounds and particle files
// have no rows in this table, so only the two picture lists take part.
TEST(AssetFiles, ThePictureTableMakesExactlyTheListedPictures) {
    const auto declared = declaredSizes();
    std::set<std::string> listed;
    for (auto list : {game::picturesLoaded(), game::particlePicturesLoaded()})
        for (const char* name : list) {
            listed.insert(name);
            EXPECT_TRUE(declared.count(name)) << name << " has no row in tools/art/pictures.tsv";
        }
    for (const auto& [name, size] : declared)
        EXPECT_TRUE(listed.count(name)) << name << " is rendered but nothing loads it";
}

TEST(AssetFiles, EveryPictureDecodesAtTheSizeItsSourceDeclares) {
    const auto declared = declaredSizes();
    for (auto list : {game::picturesLoaded(), game::particlePicturesLoaded()})
        for (const char* name : list) {
            SDL_Surface* surface = IMG_Load(assetPath(name).c_str());
            // Fatal, because the lines below read through the pointer. The first picture that
            // fails to decode therefore ends this test, and later ones are not tried until it is
            // mended.
            ASSERT_NE(surface, nullptr) << name << ": " << IMG_GetError();
            const auto it = declared.find(name);
            // A picture without a row is skipped here; the test above already reports it, and this
            // one is only about sizes.
            if (it != declared.end()) {
                // The table's sizes are floats and the cast drops any fraction, so a declared
                // width of 80.5 would be compared as 80.
                EXPECT_EQ(surface->w, static_cast<int>(it->second.width)) << name;
                EXPECT_EQ(surface->h, static_cast<int>(it->second.height)) << name;
            }
            SDL_FreeSurface(surface);
        }
}

TEST(AssetFiles, EveryPictureHasA2xFileOfExactlyTwiceItsSize) {
    // Sprites take their boxes from the 1x file; a 2x file of exactly double size draws into
    // the same box, so a frame that uses the 2x set lays out and plays like the 1x one.
    for (auto list : {game::picturesLoaded(), game::particlePicturesLoaded()})
        for (const char* name : list) {
            const Size single = pictureSize(name);
            Size doubled;
            // Fatal, since the doubled size means nothing if the file could not be read.
            ASSERT_TRUE(engine::readPngSize(assetPath(std::string("2x/") + name), doubled))
                << "2x/" << name << " is missing or not a PNG";
            // Exact comparison works because whole pixel counts of this order have no rounding in
            // a float. A 1x picture of 75 by 41 needs a 2x file of 150 by 82; 149 or 151 fails.
            EXPECT_EQ(doubled.width, 2 * single.width) << name;
            EXPECT_EQ(doubled.height, 2 * single.height) << name;
        }
}

// ---- what the pixels must be ---------------------------------------------------------------

struct AlphaRange {
    // The range starts inside out, so the first pixel sets both ends. If a picture cannot be
    // loaded, this starting range is returned and satisfies each limit in the table below, so the
    // load failure is the only thing reported for it.
    int lowest = 255, highest = 0;
};

AlphaRange alphaRange(const std::string& name) {
    AlphaRange range;
    SDL_Surface* loaded = IMG_Load(assetPath(name).c_str());
    if (!loaded) {
        ADD_FAILURE() << name << ": " << IMG_GetError();
        return range;
    }
    // PNG files may decode to different pixel layouts, some with no alpha or with a palette.
    // SDL_PIXELFORMAT_RGBA32 gives the bytes in the order red, green, blue, alpha on any machine,
    // so alpha is byte 3 of each pixel. The result is a new surface, which is why the loaded one
    // can be freed straight away.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* pixels = static_cast<const Uint8*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are pitch bytes apart, which may be more than four times the width. With a
            // pitch of 48, the alpha of the pixel at x 2, y 1 is byte 48 + 8 + 3 = 59.
            const int a = pixels[y * rgba->pitch + x * 4 + 3];
            range.lowest = std::min(range.lowest, a);
            range.highest = std::max(range.highest, a);
        }
    SDL_FreeSurface(rgba);
    return range;
}

// One picture with the alpha limits it must keep and the reason, which is printed when it fails.
struct AlphaCase {
    const char* picture;
    int lowest, highest;  // every pixel's alpha must lie in [lowest, highest]
    const char* why;
};

TEST(AssetPixels, BackgroundsAreOpaqueTheDimmerIsTranslucentAndProbesAreFaint) {
    const AlphaCase cases[] = {
        {"MainScreen_bg.png", 255, 255, "full-screen title picture"},
        {"LevelScreen_bg.png", 255, 255, "full-screen background"},
        {"L1_bg.png", 255, 255, "hides the nail probe drawn behind it"},
        {"L2_bg.png", 255, 255, "hides the probes drawn behind it"},
        {"level_3_bg.png", 255, 255, "hides the injection probe that starts on screen"},
        {"L4_bg.png", 255, 255, "hides the probes drawn behind it"},
        {"L5_bg.png", 255, 255, "hides the probes drawn behind it"},
        {"popup_bg.png", 100, 180, "dims, but the panel icons stay visible through it"},
        {"dott_sprite.png", 0, 40, "the probe shows no mark where it sits"},
        {"Dot.png", 0, 40, "the food probe shows no mark"},
    };
    for (const auto& c : cases) {
        const AlphaRange range = alphaRange(c.picture);
        // The two ends of the measured range speak for all the pixels. With 255 to 255 a single
        // pixel of alpha 254 fails; with popup_bg.png's 100 to 180, one pixel of 190 fails the
        // upper limit even if the rest are right.
        EXPECT_GE(range.lowest, c.lowest) << c.picture << ": " << c.why;
        EXPECT_LE(range.highest, c.highest) << c.picture << ": " << c.why;
    }
}

TEST(AssetPixels, FramesAndOverlaysShareTheirBaseCanvas) {
    // Swapped frames and overlays keep one box, so a frame change never moves a hit box.
    const std::vector<std::vector<const char*>> groups = {
        {"L1_dog.png", "L1_dog_eyesAnim_01.png", "L1_dog_eyesAnim_02.png"},
        {"Button_music_on.png", "Button_music_off.png"},
        {"sponge1.png", "sponge2.png"},
        {"nail_tool_01.png", "nail_tool_02.png"},
        {"tornedCollar.png", "Collar_fit.png"},
        {"L1_licesBack.png", "L1_hairFront.png", "L1_hairFrontCat.png", "L1_finding_key_back.png",
         "L1_popup_bg.png"},
        {"L2_forcepsclose01.png", "L2_forcepsclose01-copy.png"},
        {"L2_fillingtool01.png", "L2_fillingtool02.png"},
        {"L2_up_tooth02.png", "L2_up_tooth02bad.png", "L2_up_tooth04tartar.png",
         "L2_up_tooth05xanthodont.png", "L2_up_tooth05tartar.png", "L2_up_tooth01cavity.png"},
        {"L2_down_tooth07.png", "L2_down_tooth07bad.png", "L2_down_tooth02tartar.png",
         "L2_down_tooth01xanthodont.png"},
        {"L3_tweezers_3.png", "L3_tweezers_1.png"},
        {"L3_injection_full.png", "L3_injection_empty.png"},
        {"L4_sad_pig.png", "L4_happy_pig.png"},
        {"L4_01_popup.png", "L4_02_popup_bg.png", "L4_03_popup_bg.png", "L5_01_eye_popup.png"},
        {"L5_clean_eyes_01.png", "L5_new-eyes.png"},
    };
    // The first name of a group sets the size for the others. If that first picture is the one
    // that changed, the failures name the others instead, so look at the group as a whole.
    for (const auto& group : groups) {
        const Size first = pictureSize(group.front());
        for (const char* other : group) EXPECT_EQ(pictureSize(other), first) << other;
    }
    // The five louse pictures are paired by number, so a louse keeps its box when its picture
    // changes to the dead one with the same number.
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(pictureSize("L1_lice" + n + ".png"), pictureSize("L1_liceDead" + n + ".png"));
    }
}

// ---- no drawing is cut flat by its canvas ---------------------------------------------------

// The sides where a picture meets its canvas edge on purpose, because another picture covers the
// join (tools/art/edge_joins.tsv: picture, side, what covers it).
std::set<std::string> edgeJoins() {
    std::set<std::string> joins;
    std::ifstream in(std::string(TINYVET_ART_DIR) + "/edge_joins.tsv");
    // Checked openly, because a missing file would otherwise give an empty set, and
    // NoPictureIsCutByItsCanvas would blame the pictures for joins that are in fact allowed.
    EXPECT_TRUE(in.good()) << "tools/art/edge_joins.tsv is missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string picture, side, cover;
        std::getline(cols, picture, '\t');
        std::getline(cols, side, '\t');
        std::getline(cols, cover, '\t');
        // The side must be one of the four words used as keys in NoPictureIsCutByItsCanvas. A
        // misspelt side would match nothing there and its row would silently have no effect.
        EXPECT_TRUE(side == "top" || side == "bottom" || side == "left" || side == "right")
            << "edge_joins.tsv: " << picture << " has no side top, bottom, left or right";
        // The third column is required but not kept: it makes whoever adds an exception write down
        // which picture hides the join.
        EXPECT_FALSE(cover.empty())
            << "edge_joins.tsv: " << picture << " " << side << " does not say what covers the join";
        // Picture and side become one key, so a row for a.png and top is stored as "a.png top".
        // The key carries no "2x/", and one row serves both sizes of the picture.
        joins.insert(picture + " " + side);
    }
    return joins;
}

// The longest unbroken run of opaque pixels (alpha above 32) along each side of a picture.
struct EdgeRuns {
    // The side lengths are kept with the runs because the limit is a share of the side. After a
    // failed load all six values stay 0, which counts as no cut, so the picture is reported once,
    // for the load alone.
    int width = 0, height = 0;
    int top = 0, bottom = 0, left = 0, right = 0;
};

EdgeRuns edgeRuns(const std::string& file) {
    EdgeRuns runs;
    SDL_Surface* loaded = IMG_Load(assetPath(file).c_str());
    if (!loaded) {
        ADD_FAILURE() << file << ": " << IMG_GetError();
        return runs;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* pixels = static_cast<const Uint8*>(rgba->pixels);
    // Alpha of 32 or less counts as empty, so soft shadows and smoothed outlines that fade out at
    // the edge do not make a run. This reads the surface's pixels, so it may only be called before
    // rgba is freed.
    const auto opaque = [&](int x, int y) { return pixels[y * rgba->pitch + x * 4 + 3] > 32; };
    // Counts along a side and starts again from 0 at each gap. For opaque, opaque, empty, opaque,
    // opaque, opaque the count goes 1, 2, 0, 1, 2, 3 and the result is 3. A run is used rather
    // than a total because separate small touches are not a straight cut.
    const auto longest = [](int length, auto&& at) {
        int best = 0, run = 0;
        for (int i = 0; i < length; ++i) {
            run = at(i) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    const int w = rgba->w, h = rgba->h;
    runs.width = w;
    runs.height = h;
    // The top and bottom sides run along x and the left and right sides along y. Row 0 is the top
    // of the surface, unlike the design positions further down, where y grows upwards. A corner
    // pixel belongs to both of its sides.
    runs.top = longest(w, [&](int x) { return opaque(x, 0); });
    runs.bottom = longest(w, [&](int x) { return opaque(x, h - 1); });
    runs.left = longest(h, [&](int y) { return opaque(0, y); });
    runs.right = longest(h, [&](int y) { return opaque(w - 1, y); });
    SDL_FreeSurface(rgba);
    return runs;
}

TEST(AssetPixels, NoPictureIsCutByItsCanvas) {
    // A drawing that runs past its canvas shows a straight cut. A picture may meet its edge only
    // where another picture covers the join; full-screen pictures fill their canvas on purpose.
    // tools/art/check_edges.py prints the same list for a built folder.
    const auto joins = edgeJoins();
    for (auto list : {game::picturesLoaded(), game::particlePicturesLoaded()})
        for (const char* name : list)
            for (const std::string prefix : {"", "2x/"}) {
                const EdgeRuns r = edgeRuns(prefix + name);
                // The design screen size and its double. Only a picture of exactly this size is
                // excused; one that is a few pixels smaller is tested like any other drawing.
                const bool fullScreen =
                    (r.width == 768 && r.height == 1024) || (r.width == 1536 && r.height == 2048);
                if (fullScreen) continue;
                const struct {
                    const char* side;
                    int run, length;
                } sides[] = {{"top", r.top, r.width},
                             {"bottom", r.bottom, r.width},
                             {"left", r.left, r.height},
                             {"right", r.right, r.height}};
                // A side counts as cut when its longest run is more than a tenth of its length;
                // the multiplication avoids integer division. On a side of 100 px a run of 10
                // passes (100 > 100 is false) and a run of 11 fails (110 > 100), unless
                // edge_joins.tsv lists that picture and side.
                for (const auto& s : sides)
                    if (s.run * 10 > s.length && !joins.count(std::string(name) + " " + s.side))
                        ADD_FAILURE()
                            << prefix << name << " is cut by its canvas at the " << s.side << ": "
                            << s.run << " of " << s.length << " px opaque in a row";
            }
}

// The panel icons: every row of the picture table drawn by the panel-icon template.
std::vector<std::string> panelIcons() {
    std::vector<std::string> icons;
    std::ifstream in(std::string(TINYVET_ART_DIR) + "/pictures.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        // The template name is the fourth column, so width and height are read here only to step
        // past them.
        std::string file, w, h, templ;
        std::getline(cols, file, '\t');
        std::getline(cols, w, '\t');
        std::getline(cols, h, '\t');
        std::getline(cols, templ, '\t');
        // Icons are found by their template and not by a list of names, so a new icon row is
        // tested without any change here. The match is exact: if the template is renamed, nothing
        // is found.
        if (templ == "tool_icon") icons.push_back(file);
    }
    return icons;
}

// The centre of a picture's white ring (the box of its white pixels), in picture pixels.
engine::Vec2 ringCentre(const std::string& file) {
    SDL_Surface* loaded = IMG_Load(assetPath(file).c_str());
    if (!loaded) {
        ADD_FAILURE() << file << ": " << IMG_GetError();
        return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* pixels = static_cast<const Uint8*>(rgba->pixels);
    // The box starts inside out, with its low ends past the last pixel and its high ends before
    // the first, so the first white pixel sets all four.
    int x0 = rgba->w, x1 = -1, y0 = rgba->h, y1 = -1;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* p = pixels + y * rgba->pitch + x * 4;
            // All four channels must be above 250, which leaves out the smoothed rim where white
            // blends into another colour or into nothing. White pixels count wherever they lie, so
            // white detail outside the ring would widen the box and move the centre.
            if (p[0] > 250 && p[1] > 250 && p[2] > 250 && p[3] > 250) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    SDL_FreeSurface(rgba);
    // The last pixel has a width of its own, hence the + 1. White from column 10 to column 29
    // covers 10 to 30, and its centre is 20; without the + 1 the result would be half a pixel
    // short.
    return {(x0 + x1 + 1) * 0.5f, (y0 + y1 + 1) * 0.5f};
}

TEST(AssetPixels, EveryPanelIconIsCentredOnItsSlotOnEveryFrame) {
    // The panel paints no slot rings of its own: each icon's badge is its slot, so it must sit on
    // the point the level places the icon at, or the column looks crooked. The badge's centre is
    // checked in screen pixels on the frames the art is checked on, with the picture set each
    // frame draws (2x above 1.5 times the design height).
    const struct {
        int width, height;
    } frames[] = {{768, 1024}, {1536, 2048}, {1080, 1920}, {1080, 2400}, {450, 800}};
    const auto icons = panelIcons();
    // Stops the test if the search by template found too little. With an empty list the loops
    // below would do nothing and the test would pass without looking at a single icon.
    ASSERT_GE(icons.size(), 20u) << "the panel icons were not found in pictures.tsv";
    for (const auto& icon : icons) {
        // The 1x size, even for frames that use the 2x file; k scales it up below, which relies on
        // the 2x file being exactly double.
        const Size box = pictureSize(icon);
        for (const auto& f : frames) {
            // The switch lies at 1.5 x 1024 = 1536, so the frames 2048, 1920 and 2400 high read
            // the 2x file, and those 1024 and 800 high read the 1x file.
            const bool doubled = f.height > 1.5f * 1024;
            const float k = doubled ? 2.0f : 1.0f;
            const engine::Vec2 ring = ringCentre((doubled ? "2x/" : "") + icon);
            // Screen pixels per picture pixel: the sprite is scaled by (scaleX, scaleY).
            const float px = f.width / 768.0f / k, py = f.height / 1024.0f / k;
            // The distance from picture centre to ring centre may be at most one screen pixel. On
            // 1080x1920 with the 2x file, px is 1080 / 768 / 2 = 0.70, so a badge one picture
            // pixel off sideways passes and one two pixels off (1.41) fails.
            EXPECT_NEAR((ring.x - box.width * k * 0.5f) * px, 0.0f, 1.0f)
                << icon << " on " << f.width << "x" << f.height << ": badge off its slot sideways";
            // Width and height scale separately, so the tall frame is the strictest upright: on
            // 1080x2400, py is 2400 / 1024 / 2 = 1.17, and a badge one 2x pixel too high or low
            // already fails.
            EXPECT_NEAR((ring.y - box.height * k * 0.5f) * py, 0.0f, 1.0f)
                << icon << " on " << f.width << "x" << f.height << ": badge off its slot upright";
        }
    }
}

// ---- the layout: boxes that must meet, or stay apart ----------------------------------------

// A box on the design screen: a picture at a position (scaled, with an anchor), or a plain area.
struct Shape {
    // Decides how the rest is read: with a picture, the position, scales and anchor are used and
    // area is ignored; with null, only area counts.
    const char* picture = nullptr;
    // x is the middle of the picture. anchorY is the share of the height that lies below y: 0.5
    // centres the picture on y, 0 stands it on y.
    float x = 0, y = 0, sx = 1, sy = 1, anchorY = 0.5f;
    Rect area;
};

Shape pic(const char* picture, float x, float y, float scale = 1.0f) {
    // The fields are filled by position, here and in the helpers below, so a change to the order
    // of fields in Shape must be made in these as well.
    return {picture, x, y, scale, scale, 0.5f, {}};
}
// The hammer stands on its bottom edge (anchor (0.5, 0)).
Shape onBottom(const char* picture, float x, float y) {
    return {picture, x, y, 1, 1, 0.0f, {}};
}
// Takes two opposite corners, while Rect takes a corner and a size. area(166, 0, 768, 1024)
// becomes a box at (166, 0) that is 602 wide and 1024 high. The first corner must be the lower
// left one, or the size turns negative.
Shape area(float x0, float y0, float x1, float y1) {
    return {nullptr, 0, 0, 1, 1, 0.5f, Rect(x0, y0, x1 - x0, y1 - y0)};
}
// A tap or an air jet is a box of no size, so it can go through the same checks as a picture.
Shape point(float x, float y) {
    return area(x, y, x, y);
}

// Works out where a sprite lies from the real file, so replacing a picture by one of another size
// changes these tests at once. A 100 by 60 picture centred on (384, 512) covers x 334 to 434 and y
// 482 to 542; with anchorY 0 it covers y 512 to 572.
Rect boxOf(const Shape& s) {
    if (!s.picture) return s.area;
    const Size size = pictureSize(s.picture);
    const float w = size.width * s.sx, h = size.height * s.sy;
    return Rect(s.x - w * 0.5f, s.y - h * s.anchorY, w, h);
}

// Writes a shape as its name and its edges, so a failure shows how far two boxes are from meeting
// or parting.
std::string describe(const Shape& s) {
    const Rect r = boxOf(s);
    std::ostringstream out;
    out << (s.picture ? s.picture : "area") << " x" << r.minX() << "-" << r.maxX() << " y"
        << r.minY() << "-" << r.maxY();
    return out.str();
}

// Edges may touch: a box counts as inside another of the same size and place. This also lets a
// point on the border count as inside.
bool inside(const Rect& a, const Rect& b) {
    return a.minX() >= b.minX() && a.maxX() <= b.maxX() && a.minY() >= b.minY() &&
           a.maxY() <= b.maxY();
}

// The design screen, in the units of all the positions below, with (0, 0) at the bottom left.
const Rect kScreen(0, 0, 768, 1024);

// Meet, Apart and Inside compare the two boxes. OffScreen and OnScreen compare the first box with
// kScreen and take no notice of the second, for which the cases pass kNone.
enum class Expect { Meet, Apart, Inside, OffScreen, OnScreen };

struct LayoutCase {
    const char* why;
    Shape a;
    Expect expect;
    Shape b;
};

// Failures here are not fatal, so a test goes through its whole table and lists all the pairs that
// a resized picture has broken. The message is built from the reason and both boxes.
void check(const LayoutCase& c) {
    const Rect a = boxOf(c.a), b = boxOf(c.b);
    const std::string what = std::string(c.why) + ": " + describe(c.a) + " / " + describe(c.b);
    switch (c.expect) {
        case Expect::Meet:
            EXPECT_TRUE(a.intersectsRect(b)) << what;
            break;
        case Expect::Apart:
            EXPECT_FALSE(a.intersectsRect(b)) << what;
            break;
        case Expect::Inside:
            EXPECT_TRUE(inside(a, b)) << what;
            break;
        case Expect::OffScreen:
            // Off screen means that no part shows, which is stricter than not being inside: a
            // picture half over the border fails both this and OnScreen.
            EXPECT_FALSE(a.intersectsRect(kScreen)) << what;
            break;
        case Expect::OnScreen:
            EXPECT_TRUE(inside(a, kScreen)) << what;
            break;
    }
}

// Fills the second place of the OffScreen and OnScreen cases. It has no picture, so boxOf does not
// try to open a file for it.
const Shape kNone{};

TEST(AssetLayout, MainMenuAndLevelSelect) {
    // The on-screen cases also limit size. The star is centred 68 from the right border and 70
    // from the bottom, so it may be at most 136 wide and 140 high.
    std::vector<LayoutCase> cases = {
        {"play clear of more games", pic("MainScreen_play.png", 365, 100), Expect::Apart,
         pic("more.png", 70, 70)},
        {"play clear of rate", pic("MainScreen_play.png", 365, 100), Expect::Apart,
         pic("star.png", 700, 70)},
        {"play on screen", pic("MainScreen_play.png", 365, 100), Expect::OnScreen, kNone},
        {"more games on screen", pic("more.png", 70, 70), Expect::OnScreen, kNone},
        {"rate on screen", pic("star.png", 700, 70), Expect::OnScreen, kNone},
        {"title clear of home", pic("LevelScreen_title.png", 384, 870), Expect::Apart,
         pic("Button_home.png", 66, 865)},
    };
    // The level pictures slide along y 470: shown at x 380, parked at -380 or 1500. Each of the
    // five is tested in all three places, because each has a size of its own.
    for (int level = 1; level <= 5; ++level) {
        static std::vector<std::string> names;
        names.push_back("levelscreen_L" + std::to_string(level) + ".png");
        const char* p = names.back().c_str();
        cases.push_back({"shown picture clear of the next arrow", pic(p, 380, 470), Expect::Apart,
                         pic("levelscreen_next_btn.png", 704, 467)});
        cases.push_back({"shown picture clear of the back arrow", pic(p, 380, 470), Expect::Apart,
                         pic("levelscreen_back_btn.png", 62, 467)});
        cases.push_back({"shown picture clear of home", pic(p, 380, 470), Expect::Apart,
                         pic("Button_home.png", 66, 865)});
        // Parked at -380, a picture must be less than 760 wide to stay out of sight. The
        // right-hand place at 1500 leaves 732 to the border, so the left one is the tighter of the
        // two.
        cases.push_back(
            {"parked left, wholly off screen", pic(p, -380, 470), Expect::OffScreen, kNone});
        cases.push_back(
            {"parked right, wholly off screen", pic(p, 1500, 470), Expect::OffScreen, kNone});
        // Centred on 380, a width of 556 would reach from 102 to 658, close up to the arrows
        // centred on 62 and 704. The plain limit gives a clearer message than the pair tests when
        // a picture is too wide.
        EXPECT_LT(pictureSize(p).width, 556.0f) << p << " would overlap an arrow";
    }
    for (const auto& c : cases) check(c);
}

TEST(AssetLayout, SettingsColumnAndLevelCompletePopup) {
    // The column's rows are 110 apart (812, 702, 592, 482, 372), so two neighbouring buttons stay
    // apart while their heights average less than 110. The buttons' area in the last case is the
    // outer centres, 252 and 516, widened by 40 for half a button, and 40 up and down from y 425.
    std::vector<LayoutCase> cases = {
        {"settings / home rows", pic("Button_setting.png", 694, 812), Expect::Apart,
         pic("Button_home.png", 694, 702)},
        {"home / music rows", pic("Button_home.png", 694, 702), Expect::Apart,
         pic("Button_music_on.png", 694, 592)},
        {"music / restart rows", pic("Button_music_on.png", 694, 592), Expect::Apart,
         pic("Button_refresh.png", 694, 482)},
        {"restart / next rows", pic("Button_refresh.png", 694, 482), Expect::Apart,
         pic("Button_next_screen.png", 694, 372)},
        {"L1 close button below settings", pic("closeBtn.png", 623, 698), Expect::Apart,
         pic("Button_setting.png", 694, 812)},
        {"L4/L5 close button below settings", pic("closeBtn.png", 611, 672), Expect::Apart,
         pic("Button_setting.png", 694, 812)},
        {"title above the button row", pic("levelcomplete.png", 384, 550), Expect::Apart,
         pic("Button_refresh.png", 384, 425)},
        {"panel frames the title", pic("levelcomplete.png", 384, 550), Expect::Inside,
         pic("LevelCmplt_Popup.png", 384, 512)},
        {"panel frames the buttons", area(252 - 40, 385, 516 + 40, 465), Expect::Inside,
         pic("LevelCmplt_Popup.png", 384, 512)},
    };
    // The popup buttons keep their natural size while their spacing shrinks with scaleX.
    for (float sx : {1.0f, 0.75f, 0.615f, 0.61f}) {
        // The centres are 132 apart at full width and 132 x sx on a narrower screen. At 0.61 that
        // is 80.5, just enough for buttons 80 wide, the limit set in
        // SizesThatDecideWhetherAStagePlaysWell.
        const float x1 = 252 * sx, x2 = 384 * sx, x3 = 516 * sx;
        cases.push_back({"L1-4 next / home apart", pic("Button_next_screen.png", x1, 425),
                         Expect::Apart, pic("Button_home.png", x2, 425)});
        cases.push_back({"L1-4 home / restart apart", pic("Button_home.png", x2, 425),
                         Expect::Apart, pic("Button_refresh.png", x3, 425)});
        // Level five shows two buttons, 168 apart before scaling, so at 0.61 they still have 102.5
        // between centres and are easier to keep apart than the three.
        cases.push_back({"L5 home / restart apart", pic("Button_home.png", 300 * sx, 425),
                         Expect::Apart, pic("Button_refresh.png", 468 * sx, 425)});
    }
    for (const auto& c : cases) check(c);
}

// Most tools appear twice: at the work spot, where they must touch the target, and at their place
// on the panel, where they must not, or a stage could advance before the child drags anything.
TEST(AssetLayout, LevelOne) {
    // The nail probe's sums come to (461.9, 229.5), the centre of dog nail 1. One sponge spot,
    // (490, 600), must reach all four dirt patches. The lice close-up is held from both sides:
    // centred on 384, it needs a width of at least 422 to hold the louse paths out to x 595, and
    // at most 434 to stay right of the panel icons at x 167. Icons are tested at 1.1, their size
    // at the top of a pulse.
    const LayoutCase cases[] = {
        {"comb on the lice", pic("Comb.png", 449, 717), Expect::Meet,
         pic("lice.png", 448.9f, 716.7f)},
        {"comb at the panel is far from the lice", pic("Comb.png", 104, 760), Expect::Apart,
         pic("lice.png", 448.9f, 716.7f)},
        {"tool 2 on the hole cover", pic("tool_02.png", 450, 120), Expect::Meet,
         pic("L1_holeCover.png", 450.9f, 119.6f)},
        {"tool 2 at the panel is far from the hole", pic("tool_02.png", 102, 612), Expect::Apart,
         pic("L1_holeCover.png", 450.9f, 119.6f)},
        {"dog nails 1 and 2 apart", pic("L1_dog_nail_01.png", 461.9f, 229.5f), Expect::Apart,
         pic("L1_dog_nail_02.png", 500.8f, 230.5f)},
        {"dog nails 2 and 3 apart", pic("L1_dog_nail_02.png", 500.8f, 230.5f), Expect::Apart,
         pic("L1_dog_nail_03.png", 533.8f, 234.5f)},
        {"nail probe reaches dog nail 1", pic("dott_sprite.png", 596.9f - 135, 228.2f + 1.3f, 0.4f),
         Expect::Meet, pic("L1_dog_nail_01.png", 461.9f, 229.5f)},
        {"leg 1 nails 1/2 apart", pic("L1_leg_01_nail_01.png", 297, 406), Expect::Apart,
         pic("L1_leg_01_nail_02.png", 368, 398)},
        {"leg 1 nails 2/3 apart", pic("L1_leg_01_nail_02.png", 368, 398), Expect::Apart,
         pic("L1_leg_01_nail_03.png", 457, 393)},
        {"leg 2 nails 1/2 apart", pic("L1_leg_02_nail_01.png", 317, 389), Expect::Apart,
         pic("L1_leg_02_nail_02.png", 400, 393)},
        {"leg 2 nails 2/3 apart", pic("L1_leg_02_nail_02.png", 400, 393), Expect::Apart,
         pic("L1_leg_02_nail_03.png", 468, 395)},
        {"leg 4 nails 1/2 apart", pic("L1_leg_04_nail_01.png", 297, 399), Expect::Apart,
         pic("L1_leg_04_nail_02.png", 368, 389)},
        {"leg 4 nails 2/3 apart", pic("L1_leg_04_nail_02.png", 368, 389), Expect::Apart,
         pic("L1_leg_04_nail_03.png", 446, 377)},
        {"sponge at (490,600) on dirt 1", pic("sponge1.png", 490, 600), Expect::Meet,
         pic("L1_dirty_part_01.png", 519.8f, 649.8f)},
        {"sponge at (490,600) on dirt 2", pic("sponge1.png", 490, 600), Expect::Meet,
         pic("L1_dirty_part_02.png", 443.9f, 614.8f)},
        {"sponge at (490,600) on dirt 3", pic("sponge1.png", 490, 600), Expect::Meet,
         pic("L1_dirty_part_03.png", 520.8f, 536.0f)},
        {"sponge at (490,600) on dirt 4", pic("sponge1.png", 490, 600), Expect::Meet,
         pic("L1_dirty_part_04.png", 481.8f, 551.9f)},
        {"the lice close-up holds every louse path", area(175, 183, 595, 670), Expect::Inside,
         pic("L1_licesBack.png", 384, 420)},
        {"the key close-up holds the pile", area(232, 287, 536, 575), Expect::Inside,
         pic("L1_finding_key_back.png", 384, 420)},
        {"close-ups leave the panel icons uncovered", pic("L1_licesBack.png", 384, 420),
         Expect::Inside, area(167, 0, 768, 1024)},
        {"close button on the back's corner", point(598, 700), Expect::Inside,
         pic("closeBtn.png", 623, 698)},
        {"close tap misses the nearest louse corner", point(623, 698), Expect::Apart,
         pic("L1_lice1.png", 560, 645)},
        {"last rock tap misses leaf 7", point(317, 327), Expect::Apart,
         pic("L1_leaf7.png", 287, 427)},
        {"the paw close-up fits the lens", pic("L1_leg_01.png", 384, 442), Expect::Inside,
         pic("L1_magnifier.png", 384, 397)},
        {"comb icon pulsing stays off tool 2's slot", pic("Comb_tool.png", 104, 760, 1.1f),
         Expect::Apart, pic("tool_02_Panel.png", 102, 612, 1.1f)},
        {"collar icon pulsing stays off the nail tool", pic("colarPanel.png", 106, 465, 1.1f),
         Expect::Apart, pic("nail_tool.png", 111, 317, 1.1f)},
    };
    for (const auto& c : cases) check(c);
}

TEST(AssetLayout, LevelTwo) {
    // The brush probe stands halfway between two tartar patches, since (388, 472.1) and (400,
    // 455.1) have their middle at (394, 463.6), and one place must reach both. The same holds for
    // the upper pair at (498, 643). The whitening brush is drawn 1 left of and 1 above the spot
    // named in the text, so (420, 520) becomes (419, 521). Moving a tooth means working these
    // points out again.
    const LayoutCase cases[] = {
        {"the open mouth holds every tooth", area(372, 408, 568, 670), Expect::Inside,
         pic("L2_lion_open_mouth.png", 381, 463)},
        {"the closed face hides the open mouth", pic("L2_lion_open_mouth.png", 381, 463),
         Expect::Inside, pic("L2_lion_simple_face.png", 461, 541)},
        {"the closed face stays off the panel icons", pic("L2_lion_simple_face.png", 461, 541),
         Expect::Apart, pic("L2_forceps_1.png", 114, 467)},
        {"the tooth plate stays on screen", pic("L2_forceps_plate.png", 721.4f, 430.1f),
         Expect::OnScreen, kNone},
        {"the spare upper tooth lies on the plate", pic("L2_up_tooth02.png", 723, 487, 1.2f),
         Expect::Inside, pic("L2_forceps_plate.png", 721.4f, 430.1f)},
        {"the spare lower tooth lies on the plate", pic("L2_down_tooth07.png", 715, 391, 1.2f),
         Expect::Inside, pic("L2_forceps_plate.png", 721.4f, 430.1f)},
        {"brush probe covers lower tartar 2", pic("dott_sprite.png", 394, 463.6f), Expect::Meet,
         pic("L2_down_tooth02tartar.png", 388.0f, 472.1f)},
        {"brush probe covers lower tartar 3", pic("dott_sprite.png", 394, 463.6f), Expect::Meet,
         pic("L2_down_tooth03tartar.png", 400.0f, 455.1f)},
        {"brush probe covers upper tartar 4", pic("dott_sprite.png", 498, 643), Expect::Meet,
         pic("L2_up_tooth04tartar.png", 483, 646)},
        {"brush probe covers upper tartar 5", pic("dott_sprite.png", 498, 643), Expect::Meet,
         pic("L2_up_tooth05tartar.png", 513, 640)},
        {"food probe finds food 1", pic("Dot.png", 429, 614), Expect::Meet,
         pic("L2_food01.png", 429, 614)},
        {"food probe at food 3 misses food 1", pic("Dot.png", 430, 467), Expect::Apart,
         pic("L2_food01.png", 429, 614)},
        {"forceps probe on the upper bad tooth", pic("dott_sprite.png", 429, 638, 0.4f),
         Expect::Meet, pic("L2_up_tooth02bad.png", 429, 638)},
        {"forceps probe on the lower bad tooth misses the upper",
         pic("dott_sprite.png", 510.8f, 438.1f, 0.4f), Expect::Apart,
         pic("L2_up_tooth02bad.png", 429, 638)},
        {"filling tool on cavity 1", pic("L2_fillingtool_1.png", 395, 629), Expect::Meet,
         pic("L2_up_tooth01cavity.png", 395, 629)},
        {"filling tool on cavity 1 misses cavity 2", pic("L2_fillingtool_1.png", 395, 629),
         Expect::Apart, pic("L2_up_tooth06cavity.png", 544, 631)},
        {"whitening at (420,520) covers stain d1", pic("L2_toothbrush_1.png", 419, 521),
         Expect::Meet, pic("L2_down_tooth01xanthodont.png", 386.0f, 500.0f)},
        {"whitening at (420,520) covers stain d4", pic("L2_toothbrush_1.png", 419, 521),
         Expect::Meet, pic("L2_down_tooth04xanthodont.png", 426.9f, 434.1f)},
        {"whitening at (541,519) covers stain d8", pic("L2_toothbrush_1.png", 540, 520),
         Expect::Meet, pic("L2_down_tooth08xanthodont.png", 539.7f, 447.1f)},
        {"whitening at (541,519) covers stain d10", pic("L2_toothbrush_1.png", 540, 520),
         Expect::Meet, pic("L2_down_tooth10xanthodont.png", 553.7f, 494.0f)},
        {"whitening at (513,600) covers stain u5", pic("L2_toothbrush_1.png", 512, 601),
         Expect::Meet, pic("L2_up_tooth05xanthodont.png", 513, 640)},
        {"one whitening spot does not clear both groups", pic("L2_toothbrush_1.png", 419, 521),
         Expect::Apart, pic("L2_down_tooth08xanthodont.png", 539.7f, 447.1f)},
    };
    for (const auto& c : cases) check(c);
}

TEST(AssetLayout, LevelThree) {
    // Centres of the drops and, below them, of the water marks. The snake stays in one place, so
    // its box must stretch far enough to touch the outermost of them.
    const float drops[11][2] = {{653, 651}, {386, 650}, {398, 428}, {308, 385},
                                {561, 471}, {560, 327}, {360, 299}, {237, 359},
                                {359, 228}, {498, 228}, {580, 230}};
    const float marks[4][2] = {{515, 689}, {367, 391}, {460, 269}, {269, 450}};
    const Shape snake = pic("L3_sanck.png", 442, 481);
    std::vector<LayoutCase> cases;
    // The farthest drops set the size the snake needs: from its centre at (442, 481) one is 211 to
    // the right, one 205 to the left and two 253 below, less half a drop each.
    for (const auto& d : drops)
        cases.push_back({"the snake at scale 1 meets this drop", snake, Expect::Meet,
                         pic("L3_sawer_drop.png", d[0], d[1])});
    for (const auto& m : marks)
        cases.push_back({"the snake meets this water mark", snake, Expect::Meet,
                         pic("L3_water_01.png", m[0], m[1])});
    // The hammer stands on its y, so the taps at 780 and 740 are 62 and 65 above its foot, and it
    // must be at least 65 high to catch both. The injection cases shift the probe by 20 both ways
    // at once; probe and spot are the same picture at 0.3, so they meet only while that scaled
    // side is over 20.
    const LayoutCase more[] = {
        {"the snake stays clear of the panel", snake, Expect::Apart,
         pic("L1_panel.png", 104.5f, 462.1f)},
        {"the hammer over the egg stays left of settings", onBottom("L3_hammer.png", 570, 675),
         Expect::Apart, pic("Button_setting.png", 694, 812)},
        {"the hammer on the panel stays off the tweezers icon", onBottom("L3_hammer.png", 97, 718),
         Expect::Apart, pic("L3_tweezers.png", 105, 616)},
        {"the first hammer tap lands on it", point(97, 780), Expect::Inside,
         onBottom("L3_hammer.png", 97, 718)},
        {"the second hammer tap lands on it", point(570, 740), Expect::Inside,
         onBottom("L3_hammer.png", 570, 675)},
        {"the plate stays below the resting pieces", pic("TwzrPLat.png", 482, 408), Expect::Apart,
         area(300, 0, 650, 244)},
        {"the parked plate is off screen", pic("TwzrPLat.png", 1482, 408), Expect::OffScreen,
         kNone},
        {"the egg hides every shell piece's centre", area(355, 236.5f, 621.6f, 607.8f),
         Expect::Inside, pic("L3_egg.png", 484.8f, 426.1f)},
        {"the injection probe meets the spot", pic("dott_sprite.png", 457, 305, 0.3f), Expect::Meet,
         pic("dott_sprite.png", 457, 305, 0.3f)},
        {"the injection probe 20 right of and above the spot still meets it",
         pic("dott_sprite.png", 477, 325, 0.3f), Expect::Meet,
         pic("dott_sprite.png", 457, 305, 0.3f)},
        {"the injection probe 20 left of and below the spot still meets it",
         pic("dott_sprite.png", 437, 285, 0.3f), Expect::Meet,
         pic("dott_sprite.png", 457, 305, 0.3f)},
        {"the resting syringe takes a centre tap", point(536, 194), Expect::Inside,
         pic("L3_injection_full.png", 536, 194)},
    };
    // The fixed cases join those made in the loops, so all go through the same check below.
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const auto& c : cases) check(c);
}

TEST(AssetLayout, LevelFourAndFive) {
    // The magnet pieces lie almost above one another, so only their heights keep them apart. The
    // tightest pair is 2 and 3, at y 443 and 366, 77 apart. The eye close-up must hold the five
    // spot centres with 28 to spare on each side: x 271 to 503 and y 283 to 510. Each sponge spot
    // is tested against the other eye's dirt, so that one stroke cannot clean both eyes.
    const LayoutCase cases[] = {
        {"gel on the pig's face", pic("L4_gel.png", 461, 352), Expect::Meet,
         pic("L4_gel_part.png", 461, 352)},
        {"the parked gel patch is off screen", pic("L4_gel_part.png", 2000, 2000),
         Expect::OffScreen, kNone},
        {"magnet pieces 1/2 apart", pic("L4_01_dirt_part_01.png", 370, 538), Expect::Apart,
         pic("L4_01_dirt_part_02.png", 360, 443)},
        {"magnet pieces 2/3 apart", pic("L4_01_dirt_part_02.png", 360, 443), Expect::Apart,
         pic("L4_01_dirt_part_03.png", 356, 366)},
        {"magnet pieces 3/4 apart", pic("L4_01_dirt_part_03.png", 356, 366), Expect::Apart,
         pic("L4_01_dirt_part_04.png", 358, 270)},
        {"magnet pieces 4/5 apart", pic("L4_01_dirt_part_04.png", 358, 270), Expect::Apart,
         pic("L4_01_dirt_part_05.png", 394, 172)},
        {"pig close-ups leave the icons uncovered", pic("L4_01_popup.png", 384, 400),
         Expect::Inside, area(166, 0, 768, 1024)},
        {"L4 close button on the back's corner", point(602, 680), Expect::Inside,
         pic("closeBtn.png", 611, 672)},
        {"the eye close-up leaves the icons uncovered", pic("L5_01_eye_popup.png", 384, 400),
         Expect::Inside, area(166, 0, 768, 1024)},
        {"the eye close-up holds its five spots", area(299 - 28, 311 - 28, 475 + 28, 482 + 28),
         Expect::Inside, pic("L5_01_eye_popup.png", 384, 400)},
        {"dropper probe finds the left drop", pic("dott_sprite.png", 392, 650.8f, 0.4f),
         Expect::Meet, pic("L5_eye_drop_01.png", 391.99f, 650.77f)},
        {"one sponge spot cleans one eye", pic("L5_sponge1.png", 327, 680), Expect::Apart,
         pic("dirty_part_02.png", 612, 728)},
        {"the other sponge spot cleans the other", pic("L5_sponge1.png", 612, 728), Expect::Apart,
         pic("dirty_part_01.png", 327, 680)},
        {"the clean eyes lie on the owl", pic("L5_clean_eyes_01.png", 467.86f, 698.69f),
         Expect::Inside, pic("L5_owl.png", 492, 455)},
        {"drier air inside a body patch", point(364, 435), Expect::Inside,
         pic("L5_dirty_part_01.png", 364, 435)},
    };
    for (const auto& c : cases) check(c);
}

TEST(AssetLayout, ProbesTreatOneTargetAtATime) {
    // The remover's 28 px probe at one piece's centre never covers another piece's centre.
    const float remover[9][2] = {{339, 492}, {502, 521}, {334, 422}, {349, 330}, {423, 271},
                                 {339, 218}, {196, 369}, {571, 259}, {544, 357}};
    for (const auto& a : remover)
        for (const auto& b : remover) {
            // Compares addresses, not values: a and b are references into the same array, so this
            // skips a piece paired with itself. The other 72 pairs are tested in both orders.
            if (&a == &b) continue;
            check({"remover probe at one piece", pic("dott_sprite.png", a[0], a[1], 0.7f),
                   Expect::Apart, point(b[0], b[1])});
        }
    // The laser's 40 px probe on one eye spot never touches another spot.
    const float spots[5][2] = {{474.85f, 427.14f},
                               {450.89f, 316.32f},
                               {339.07f, 311.33f},
                               {299.14f, 406.17f},
                               {371.02f, 482.05f}};
    for (const auto& a : spots)
        for (const auto& b : spots) {
            // Both orders matter here as well, because the probe and the spot are different
            // pictures.
            if (&a == &b) continue;
            check({"laser probe on one spot", pic("dott_sprite.png", a[0], a[1]), Expect::Apart,
                   pic("L5_eyes_part_01.png", b[0], b[1])});
        }
}

// minSide is a limit for the shorter side, while width and height have their own upper limits. A
// minSide of 1 means that only the upper limits matter.
struct SizeLimit {
    const char* picture;
    float minSide, maxWidth, maxHeight;
    const char* why;
};

TEST(AssetLayout, SizesThatDecideWhetherAStagePlaysWell) {
    // Several limits follow from the positions above. For dott_sprite.png 67 x 0.3 = 20.1, just
    // over the 20 shift of the injection probe, while 66 gives 19.8. The tooth plate, centred on
    // 721.4, ends at 767.9 when 93 wide and at 768.4 when 94. TwzrPLat.png, centred on y 408,
    // starts at 244.5 when 327 high, just above the pieces' limit of 244. Three popup buttons 80
    // wide fit down to 80 / 132 = 0.606. If a position moves, its limit must be worked out again.
    const SizeLimit limits[] = {
        {"dott_sprite.png", 67, 86, 86,
         "the 0.3 injection spot and probe meet within 20 units each way (a 40-unit window a "
         "child can hit); at 87 the laser probe at 1.0 meets two spots"},
        {"Dot.png", 10, 59, 59, "a food probe of 60 keeps finding falling food"},
        {"L4_03_throat-germ1-hd.png", 60, 200, 200, "the air point must dwell in a germ"},
        {"L5_dirty_part_01.png", 50, 200, 200, "the air point must fall inside a patch"},
        {"L4_01_dirt_part_01.png", 1, 200, 76, "at 77 px one tap takes two magnet pieces"},
        {"sponge1.png", 1, 259, 259, "a huge sponge clears every patch at once"},
        {"L2_toothbrush_1.png", 1, 259, 259, "a huge brush whitens every stain at once"},
        {"L2_forceps_plate.png", 1, 93, 200, "a wider plate runs off the right edge"},
        {"L3_hammer.png", 1, 167, 200, "a wider hammer reaches the settings button"},
        {"TwzrPLat.png", 1, 400, 327, "a taller plate makes every pick land at once"},
        {"Button_home.png", 1, 80, 110, "popup buttons stay apart down to scaleX 0.606"},
        {"Button_refresh.png", 1, 80, 110, "popup buttons stay apart down to scaleX 0.606"},
        {"Button_next_screen.png", 1, 80, 110, "popup buttons stay apart down to scaleX 0.606"},
    };
    for (const auto& l : limits) {
        const Size s = pictureSize(l.picture);
        // Both sides must reach the minimum, so a long thin picture fails even if one side is
        // large.
        EXPECT_GE(std::min(s.width, s.height), l.minSide) << l.picture << ": " << l.why;
        EXPECT_LE(s.width, l.maxWidth) << l.picture << ": " << l.why;
        EXPECT_LE(s.height, l.maxHeight) << l.picture << ": " << l.why;
    }
}

// ---- particle files -------------------------------------------------------------------------

const char* const kParticleKeys[] = {
    "maxParticles",
    "duration",
    "particleLifespan",
    "particleLifespanVariance",
    "speed",
    "speedVariance",
    "angle",
    "angleVariance",
    "gravityx",
    "gravityy",
    "sourcePositionVariancex",
    "sourcePositionVariancey",
    "startParticleSize",
    "startParticleSizeVariance",
    "finishParticleSize",
    "startColorRed",
    "startColorGreen",
    "startColorBlue",
    "startColorAlpha",
    "startColorVarianceRed",
    "startColorVarianceGreen",
    "startColorVarianceBlue",
    "startColorVarianceAlpha",
    "finishColorRed",
    "finishColorGreen",
    "finishColorBlue",
    "finishColorAlpha",
    "emitterType",
    "textureFileName",
};

struct ParticleCase {
    const char* file;
    bool burst;  // true: emits for a while, then stops; false: runs for ever
};

// Loads each file through the engine's own reader and checks the values that decide how the effect
// behaves: whether it emits at all, whether it ends, and which picture it draws.
TEST(AssetParticles, EveryParticleFileParsesAndNamesItsOwnPicture) {
    const ParticleCase cases[] = {
        {"Clean Stars.plist", true}, {"White Stars.plist", true},
        {"Bubble.plist", true},      {"ToothBrushPaticle.plist", false},
        {"Tooth2.plist", false},     {"water_Shower.plist", false},
        {"Air.plist", false},
    };
    // Together with the name check in the loop, the equal count ties this table to the game's
    // list: a particle file added there must also be entered here as a burst or an endless effect.
    ASSERT_EQ(std::size(cases), game::particleFilesLoaded().size());
    for (const auto& c : cases) {
        EXPECT_TRUE(game::isLoadedAsset(c.file)) << c.file;
        engine::ParticleConfig config;
        std::string error;
        // Fatal, because the values checked below would mean nothing after a failed read; the
        // reader's own message goes into the failure.
        ASSERT_TRUE(engine::loadParticleConfig(assetPath(c.file), config, &error))
            << c.file << ": " << error;
        EXPECT_GT(config.maxParticles, 0) << c.file;
        EXPECT_GT(config.particleLifespan, 0.0f) << c.file;
        EXPECT_EQ(config.emitterType, 0) << c.file;
        if (c.burst) {
            // A burst needs a duration above 0 and at most 2. An endless effect must hold exactly
            // -1, so a long but finite duration does not pass for one.
            EXPECT_GT(config.duration, 0.0f) << c.file << " must end";
            EXPECT_LE(config.duration, 2.0f) << c.file;
        } else {
            EXPECT_EQ(config.duration, -1.0f) << c.file << " must run for ever";
        }
        // The name inside the file is looked up in the asset folder, so it has to be relative to
        // that folder. It must also be on the game's list: a picture that merely lies in the
        // folder is not enough.
        EXPECT_TRUE(fileExists(assetPath(config.textureFileName))) << config.textureFileName;
        EXPECT_TRUE(game::isLoadedAsset(config.textureFileName)) << config.textureFileName;
    }
}

// Reads the XML directly and not through the engine's reader, so that a key absent from the file
// shows up as absent and is not covered by a default value.
TEST(AssetParticles, EveryFileWritesEveryKeyTheEngineHonours) {
    for (const char* file : game::particleFilesLoaded()) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(assetPath(file).c_str())) << file;
        std::set<std::string> keys;
        // Only keys directly inside the outer dict count. If plist or dict is missing, pugixml
        // hands back an empty node and the loop runs zero times, so all the wanted keys are
        // reported for that file.
        for (pugi::xml_node key : doc.child("plist").child("dict").children("key"))
            keys.insert(key.text().get());
        // The check goes one way: each wanted key must be present, and extra keys in the file do
        // no harm.
        for (const char* wanted : kParticleKeys)
            EXPECT_TRUE(keys.count(wanted)) << file << ": " << wanted;
    }
}

}  // namespace
