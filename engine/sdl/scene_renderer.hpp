// SceneRenderer: draws what the director has on screen into an SDL_Renderer.
//
// Each frame it walks the running scene (and, during a fade, the outgoing one) in drawing order:
// children with z < 0, the node itself, then children with z >= 0; an invisible node hides its
// whole subtree. Sprites and image buttons are drawn through their world transform with their
// opacity as alpha; emitters draw their live particles as coloured quads; a wave grid draws its
// children into an offscreen target and then through its displaced mesh. A fade shows the old
// scene darkening to black for its first half and the new one coming up from black after.
// Design units become pixels through the view (scale, viewportX, y flipped) and the frame is
// letterboxed into the renderer's output. Opaque pictures drawn upright at full opacity are
// copied without blending; on the software renderer some pictures, colours and the wave go
// through the CPU's own paths (engine/sdl/cpu/cpu_drawing.hpp), chosen here. When a new scene
// starts running, every picture in its tree is asked for ahead (TextureCache::prefetch), and each
// frame's drawing is done at once and followed by uploading what has been decoded in what is left
// of 8 ms (at least 1 ms; none after the very first frame, which is wanted on screen at once), so
// the frame that first shows a screen does not stall on decoding and no frame grows long from
// uploading. The renderer only reads the scene graph.
//
//   engine::sdl::TextureCache textures(sdlRenderer);
//   engine::sdl::SceneRenderer scene(sdlRenderer, textures);
//   scene.drawFrame();            // then SDL_RenderPresent
//
// It borrows the SDL renderer and the cache (both must outlive it) and owns its offscreen
// targets and vertex buffers, which grow once and are reused every frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/sdl/cpu/cpu_drawing.hpp"

namespace engine {
class Node;
class Emitter;
class WaveGrid;
struct Picture;
}  // namespace engine

namespace engine::sdl {

class TextureCache;

class SceneRenderer {
  public:
    SceneRenderer(SDL_Renderer* renderer, TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the output to black and draws the director's scene(s), fade included. The caller
    // presents (or reads the pixels back).
    void drawFrame();

    // Lower-level steps, for tools and tests: fit the view's frame into the current output,
    // then draw one tree into it without clearing.
    void beginFrame();
    void drawTree(const Node& root);

    // Calls `fn` with every picture a tree can show: sprites', both faces of image buttons,
    // emitters' particles (null and missing pictures included; `fn` sorts them out).
    static void forEachPicture(const Node& root, const std::function<void(const Picture*)>& fn);

    // Has a picture the running scene will show later decoded ahead, after the pictures of a
    // scene that has just arrived (they are wanted first).
    void prepareLater(const Picture* picture);

    // The surface a software renderer made with SDL_CreateSoftwareRenderer draws into, so that
    // it can blend a see-through colour there itself (a window's is found without this). It
    // must outlive the renderer's use.
    void setOutputSurface(SDL_Surface* surface) { cpu_.setOutputSurface(surface); }

    // On the software renderer the frame is kept from one frame to the next and only the parts
    // whose content changed are drawn again: every picture, colour, particle system and wave
    // drawn is noted with where it lands and what decides its pixels, the notes are held against
    // the last frame's, and the rectangles of what differs (merged into a few) are cleared and
    // drawn again, each through the same walk of the scene clipped to it. The pixels are those a
    // full redraw gives. When much of the frame changed, or the output, its size, the view or a
    // texture it showed did, the frame is drawn whole. `redrawWhole` turns this off.
    void setRedrawWhole(bool whole) { redrawWhole_ = whole; }
    // The rectangles the last drawFrame() drew (output pixels): the whole output when it drew
    // everything, none when nothing had changed.
    const std::vector<SDL_Rect>& redrawn() const { return redrawn_; }
    // Something else drew over `area` (output pixels) after drawFrame(): it counts as redrawn
    // for this frame, and the next frame draws the scene there again.
    void drawnOver(const SDL_Rect& area);

    // Where the frame lands in the output, in output pixels (valid after beginFrame).
    SDL_FRect frameRect() const { return frame_; }
    // Output pixels per design unit (valid after beginFrame).
    float pixelsPerUnit() const { return unit_; }

  private:
    void visit(const Node& node, const Affine& world);
    void drawSelf(const Node& node, const Affine& world);
    void drawPicture(const Picture* picture, const Affine& world, int opacity);
    void drawQuad(SDL_Texture* texture, const Affine& toScreen, float w, float h, int opacity,
                  bool opaque);
    void prefetchRunningScene();
    void followWindowSize();
    void prefetchTree(const Node& node);
    void drawParticles(const Emitter& emitter, const Affine& parentWorld);
    void drawWaveGrid(const WaveGrid& grid, const Affine& world);
    void visitChildren(const Node& node, const Affine& world);
    bool addDrawnBounds(const Node& node, const Affine& parentWorld, Rect& box) const;
    bool onScreen(float minX, float minY, float maxX, float maxY) const;
    void drawShown(const Node* shown, float darkness);
    SDL_Rect targetClip() const;

    // What one drawing call put in the frame: the pixels it may touch, a hash of everything that
    // decides them, and whether it must be drawn whole (SDL's scaling, rotating and triangles
    // work their pixels out from where they are clipped, so they are never cut by a dirty
    // rectangle: one that meets them takes in all of them).
    struct Mark {
        SDL_Rect box;
        uint64_t key;
        bool whole;
    };
    bool noting() const { return noting_ && gridDepth_ == 0; }
    bool boxOf(float minX, float minY, float maxX, float maxY, SDL_Rect& box) const;
    void note(float minX, float minY, float maxX, float maxY, uint64_t key, bool whole);
    // Past this share of the frame, or this many rectangles, the frame is drawn whole.
    static constexpr double kMostRedrawn = 0.5;
    static constexpr size_t kMostRectangles = 12;
    bool findChanges();
    void addDirty(const SDL_Rect& box);
    void mergeDirty();
    bool redrawWhole_ = false;
    bool drewWave_ = false;  // this frame drew a wave grid (counted for measuring tools)
    bool stretchable(SDL_Texture* texture, const SDL_FRect& dst, bool opaque, float angle,
                     bool mirrored, int alpha) const;
    SDL_Texture* stretchedCopy(SDL_Texture* texture, const SDL_FRect& dst);
    bool blendsScaled(SDL_Texture* texture, const SDL_FRect& dst, bool opaque, float angle,
                      bool mirrored, int alpha) const;
    bool noting_ = false;   // walking the scene to note what it draws, drawing nothing
    bool limited_ = false;  // drawing only into limit_
    SDL_Rect limit_{};
    std::vector<Mark> marks_, lastMarks_;
    std::vector<SDL_Rect> dirty_, redrawn_, overdrawn_;
    // What the kept frame was drawn on; any change draws it whole.
    struct Kept {
        SDL_Surface* surface = nullptr;
        int w = 0, h = 0;
        float frameX = 0, frameY = 0, frameW = 0, frameH = 0, unit = 0, prescale = 0;
        uint64_t dropped = 0;
        bool reference = false;
        bool operator==(const Kept&) const = default;
    };
    Kept kept_;
    bool haveKept_ = false;

    // A frame's drawing and its turning pictures decoded ahead into textures aim to fit in this,
    // half a 60 Hz step; uploads get at least the second figure.
    static constexpr double kFrameWorkSeconds = 0.008;
    static constexpr double kLeastUploadSeconds = 0.001;

    SDL_Renderer* renderer_;
    TextureCache& textures_;
    const Node* prefetched_ = nullptr;   // the last running scene whose pictures were asked for
    std::vector<const Picture*> later_;  // named ahead, asked for at the next frame
    bool firstFrame_ = true;
    // The window's pixels per design unit seen lately, and for how many frames in a row.
    float seenUnit_ = 0;
    int unitFrames_ = 0;
    static constexpr int kSettleFrames = 30;

    Affine designToOutput_;  // design units (y up) to the current target's pixels (y down)
    SDL_FRect frame_{};      // the frame on the main output
    SDL_FRect area_{};       // the frame on the current target
    SDL_FRect clip_{};       // what is visible on the current target
    float unit_ = 1;
    int gridDepth_ = 0;

    struct Target {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    // Offscreen pictures kept between frames, one per depth of nested wave grids: what the
    // grid's children draw, and (software renderer) the mesh copied before it is blended.
    std::vector<Target> gridTargets_;
    std::vector<Target> warpTargets_;
    SDL_Texture* offscreenTarget(std::vector<Target>& targets, int depth, int w, int h,
                                 int access = SDL_TEXTUREACCESS_TARGET);
    bool warpWithCpu(const WaveGrid& grid, SDL_Texture* drawn, int w, int h, float left, float top,
                     int r0, int r1, int i0, int i1);
    template <class Fn>
    void forEachMeshVertex(const WaveGrid& grid, float left, float top, int r0, int r1, int i0,
                           int i1, Fn&& fn) const;
    uint64_t subtreeSignature(const WaveGrid& grid, const Affine& world, float left, float top,
                              int w, int h) const;
    uint64_t drawnSignature_ = 0;  // what the CPU drawing holds read back; 0 for nothing
    std::vector<MeshVertex> meshVertices_;
    // The wave mesh's triangles (the children, drawn meanwhile, use indices_).
    std::vector<int> meshIndices_;
    bool software_ = false;
    // The software renderer's own pixel paths (engine/sdl/cpu/cpu_drawing.hpp).
    CpuDrawing cpu_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;

    // A GPU driver may build its code for a way of drawing when that way is first used (a
    // software GL compiles a shader for each texture format and blending, and again for drawing
    // into a texture rather than the window): a wave grid's first frame would then stall on
    // every way its children draw into its offscreen picture, and on the mesh drawn from it. So
    // each way a picture is drawn on screen is also tried into a scratch target, and the mesh's
    // way from it into the window (fully see-through), one a frame after the frame's own drawing,
    // before any grid needs them. Not on the software renderer.
    struct DrawWay {
        Uint32 format = 0;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        bool operator==(const DrawWay&) const = default;
    };
    void noteDrawn(SDL_Texture* texture, SDL_BlendMode blend);
    void prepareOffscreenWays();
    std::vector<DrawWay> preparedWays_;  // tried into the scratch target already
    // Ways drawn in this frame and not tried yet, each with a texture drawn that way.
    std::vector<std::pair<DrawWay, SDL_Texture*>> pendingWays_;
    SDL_Texture* scratch_ = nullptr;
    int scratchSteps_ = 0;  // of the scratch target's own: made and cleared, drawn from
};

}  // namespace engine::sdl
