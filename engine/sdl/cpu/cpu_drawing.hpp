// CPU drawing: the few ways the software renderer's pixels are drawn by the game's own loops
// instead of SDL's, because SDL would do the same sums several times slower.
//
// The reference is SDL drawing each picture itself: a blended copy (opaque pixels replace the
// frame's, clear ones leave it, anything between gives s * a / 256 + d * (255 - a) / 256 per
// channel, rounded down) and a textured mesh for the wave. Every path below gives the colours the
// reference gives (the frame's own alpha byte, which nobody reads, may be left opaque where the
// blend takes a little off it), and says in one line what it needs to be chosen; SceneRenderer
// chooses.
//
//   path                  chosen for                                          instead of
//   one-colour fill       a one-colour picture drawn upright (SDL's fill      a blended copy
//                         when opaque, else fillSeeThrough on software)
//   fillSeeThrough        the same, see-through or faded, on the software     SDL's fill
//                         renderer, on the pixels SDL's copy would cover
//     blendColourRow        ... straight into a 32-bit RGB frame (AVX2: eight at a time at
//                           full opacity)
//     solid strips          ... into any other frame, at full opacity: an opaque strip copied at
//                           the colour's alpha
//   copyAroundCore        a picture with an opaque middle at its own size,    a blended copy
//                         upright, full opacity, on whole pixels, in the frame
//   copyStretched         an opaque picture drawn scaled, upright, at full    a scaled copy
//                         opacity, wholly inside the frame: stretched once by
//                         SDL at that size, then copied (a kept frame can
//                         then draw any part of it again)
//   blendScaled           a picture drawn blended and scaled (see-through,    a scaled blended
//                         or faded), upright, nearest pixels, wholly inside   copy
//                         the frame, 32-bit RGB frame: each pixel of any
//                         part of it given SDL's sums, its pixels read in
//                         place (the cache makes it a streaming texture),
//                         each row only over its run that is not clear
//   warpIntoFrame         a wave over a fully opaque grid, in a 32-bit RGB    a textured mesh
//                         frame: warpMesh for opaque cells, warpMeshOver else
//   warpThroughPicture    any other wave: warpMesh into a picture then        a textured mesh
//                         blended in bands
//   eight-wide loops      a processor with AVX2 (cpuHasAvx2)                  a pixel at a time
//   clear tiles           16 x 16 source tiles with nothing in them are       reading them
//                         skipped (findClearTiles)
//
// setReferenceOnly(true) turns the fast paths off: pictures are drawn by SDL's own blended copy,
// and the wave (still through the CPU mesh, whose sums are SDL's) a pixel at a time, laid over
// (warpMeshOver) with no tile skipped. A test draws every stage of the game both ways and
// compares every pixel's colour.
//
//   engine::sdl::CpuDrawing cpu(sdlRenderer);
//   if (!cpu.fillSeeThrough({0, 0, 0, 255}, 140, where, clip)) { /* SDL's own fill */ }
//
//   engine::sdl::MeshVertex v[] = {{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 10, 0, 10}};
//   int tri[] = {0, 1, 2};
//   engine::sdl::warpMesh(src, dst, v, 3, tri, 3);
//
// Pixels are 32-bit, red, green and blue in bytes 2, 1 and 0 (RGB888 or ARGB8888), pitches of
// PixelBuffer in pixels. Nothing here allocates per frame once its buffers have grown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define TINYVET_X86 1
#endif

namespace engine::sdl {

// ---- switches ----------------------------------------------------------------------------------

// Whether the processor has AVX2, for the eight-wide loops. Asked once and remembered. False on
// anything but x86, where TINYVET_X86 is not defined and the wide loops are not built at all.
bool cpuHasAvx2();

// Every fast path off (false by default): the frame is drawn through the reference alone.
void setReferenceOnly(bool on);
bool referenceOnly();

// ---- rows and meshes of plain pixels ----------------------------------------------------------

struct PixelBuffer {
    uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    int pitch = 0;  // in pixels
};

struct MeshVertex {
    float x, y;  // in the destination, in pixels
    float u, v;  // in the source, in pixels
};

// A see-through colour laid over a row as SDL's software renderer copies a picture of that one
// colour c and alpha a with blending, and an opaque alpha byte. At full opacity every pixel gets
// (d * (256 - a) + c * a) / 256 per channel, rounded down (the sum SDL's blitter also does when
// it copies an opaque picture of colour c at opacity a). Drawn at an opacity o below 255 the
// picture's alpha becomes a' = a * o / 255 and each channel c * a' / 255 + d * (255 - a') / 255,
// every quotient rounded down.
//   engine::sdl::blendColourRow(row, width, 0x000000, 140);       // a dimmer, black at 140
//   engine::sdl::blendColourRow(row, width, 0x000000, 140, 128);  // the same, half faded in
void blendColourRow(uint32_t* pixels, int count, uint32_t rgb, unsigned alpha,
                    unsigned opacity = 255);

// Copies a picture through a triangle mesh: each triangle is filled in the destination with the
// source its corners map to, no blending, alpha copied as it is. Each pixel is the mix of the four
// source pixels around the point its centre maps to, weighed in 64ths of a pixel across and then
// down (each channel rounded down), so a picture moved or stretched by a fraction of a pixel
// keeps soft edges; one left where it is keeps its own pixels. A triangle fills the pixels whose
// centres lie inside it or on its top or left edges, so each pixel of a mesh without gaps is
// filled once. Destination pixels no triangle covers are left as they are. Source positions
// outside the source are clamped to its edge.
void warpMesh(const PixelBuffer& source, const PixelBuffer& destination, const MeshVertex* vertices,
              int vertexCount, const int* indices, int indexCount);

// Which 16 x 16 tiles of a source hold only fully see-through pixels (a byte per tile, row by
// row, 1 where clear), so laying the source over a frame can skip them without reading them.
constexpr int kClearTileShift = 4;
constexpr int kClearTile = 1 << kClearTileShift;
struct ClearTiles {
    const uint8_t* clear = nullptr;
    int columns = 0, rows = 0;
};
// Works them out for a source into `clear` (grown as needed), which `tiles` then points into.
void findClearTiles(const PixelBuffer& source, std::vector<uint8_t>& clear, ClearTiles& tiles);

// The same as warpMesh, with each source pixel laid over the destination's as SDL's software
// renderer blends a picture with alpha, so the mesh can be drawn straight into a frame in one
// pass. `tiles`, if given, must be the source's.
void warpMeshOver(const PixelBuffer& source, const PixelBuffer& destination,
                  const MeshVertex* vertices, int vertexCount, const int* indices, int indexCount,
                  const ClearTiles* tiles = nullptr);

// ---- the software renderer's frame ------------------------------------------------------------

// The rectangle of whole pixels a rectangle covers, its corners rounded.
SDL_Rect roundRect(const SDL_FRect& r);
// The whole pixels SDL's software renderer copies a picture onto for a rectangle: its corner and
// its size each cut to whole pixels towards zero.
SDL_Rect copiedRect(const SDL_FRect& r);

// A wave grid's mesh over the picture its children were drawn into: (across + 1) x (down + 1)
// vertices row by row from the top, x and y in the frame's pixels, u and v in the picture's (the
// cells' corners before the wave moves them); two triangles a cell, six indices each, cell by cell.
struct WaveMesh {
    const MeshVertex* vertices = nullptr;
    const int* indices = nullptr;
    int across = 0, down = 0;    // cells
    float left = 0, top = 0;     // the picture's corner in the frame
    int reachX = 0, reachY = 0;  // how far the wave moves a vertex at most, in whole pixels
    Uint8 opacity = 255;
};

// The paths that draw into an SDL software renderer's frame with the loops above. It borrows the
// renderer and owns a strip texture and the children's picture read back, which grow and are kept.
class CpuDrawing {
  public:
    explicit CpuDrawing(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~CpuDrawing();
    CpuDrawing(const CpuDrawing&) = delete;
    CpuDrawing& operator=(const CpuDrawing&) = delete;

    // The surface a renderer made with SDL_CreateSoftwareRenderer draws into (a window's is found
    // without this). It must outlive the renderer's use.
    void setOutputSurface(SDL_Surface* surface) { outputSurface_ = surface; }

    // Needs: a picture of one colour (its alpha in `colour`) on the software renderer, drawn
    // upright at `opacity`, see-through or faded. Blended straight into the frame when it is
    // 32-bit RGB; else, at full opacity, drawn as an opaque strip of the colour copied at its
    // alpha. Either covers the pixels SDL's copy of the picture onto `where` would. False, having
    // drawn nothing, if neither can be done (a faded colour on another frame: the picture is
    // copied then). `clip` is the renderer's clip.
    bool fillSeeThrough(SDL_Color colour, Uint8 opacity, const SDL_FRect& where,
                        const SDL_Rect& clip);

    // Needs: a picture at full opacity, upright, not mirrored, whose middle `core` is opaque,
    // drawn into the frame itself (whose own alpha nobody reads). The middle is copied without
    // blending and only the frame around it blended. False, having drawn nothing, unless `dst`
    // is the picture's own size on whole pixels.
    bool copyAroundCore(SDL_Texture* texture, const SDL_FRect& dst, const SDL_Rect& core);

    // Needs: an opaque picture, drawn without blending, upright and not mirrored, scaled, onto
    // the frame itself, with `dst` wholly inside `frameClip` (the frame's own clip, so SDL's
    // scaled copy would not be cut). stretch() has SDL stretch it once into a picture of the
    // frame's pixel format at that size (`dst` cut to whole pixels as SDL cuts it), the way it
    // would stretch it into the frame (null if it cannot); copyStretched copies that to `dst`:
    // the same pixels, and a part of it drawn again (under a clip) is those pixels too. The
    // caller keeps the stretched picture (the texture cache holds it).
    bool canCopyStretched(SDL_Texture* texture, const SDL_FRect& dst,
                          const SDL_Rect& frameClip) const;
    SDL_Texture* stretch(SDL_Texture* texture, const SDL_FRect& dst);
    bool copyStretched(SDL_Texture* stretched, const SDL_FRect& dst);

    // Needs: a streaming texture of 32-bit pixels with alpha (read in place), scaled by
    // nearest pixels, drawn blended (it has see-through pixels or is faded), upright and not
    // mirrored, scaled, into a 32-bit RGB frame, with `dst` wholly inside `frameClip` (so SDL's
    // scaled copy would not be cut). Each pixel of `clip` it covers gets what SDL's scaled
    // blended copy of the whole picture gives it: the same source pixel (SDL steps across the
    // source in 16.16 fixed point from half a step in) and the same sums (the source's colour
    // times its alpha, times the opacity, over 255; the frame's times 255 - alpha, over 255;
    // each rounded down). So any part of it drawn again under a clip is those pixels too. False,
    // having drawn nothing, if it cannot be done.
    bool canBlendScaled(SDL_Texture* texture, const SDL_FRect& dst,
                        const SDL_Rect& frameClip) const;
    // `shownRows`, if given, holds each row's run of pixels that are not fully clear
    // ((first << 16) | end, one a row of the texture): what lies outside it is left alone.
    bool blendScaled(SDL_Texture* texture, const SDL_FRect& dst, Uint8 opacity,
                     const SDL_Rect& clip, const Uint32* shownRows = nullptr);
    // Whether a colour can be blended straight into the frame (fillSeeThrough's first way).
    bool blendsInPlace() const { return blendableOutput() != nullptr; }

    // Reads the w x h picture a wave grid's children were drawn into (a render target) back to
    // the CPU and notes which of the mesh's cells show nothing, only opaque pixels, or both. The
    // renderer's target is put back and its clip set to `clip`. False if it cannot be read.
    bool readBack(SDL_Texture* drawn, int w, int h, const WaveMesh& mesh, const SDL_Rect& clip);
    // Needs: the frame itself, 32-bit RGB, and a fully opaque grid. Lays the picture read back
    // over the frame through the mesh in one pass. False, having drawn nothing, if it cannot.
    bool canWarpIntoFrame(const WaveMesh& mesh) const;
    bool warpIntoFrame(const WaveMesh& mesh, const SDL_Rect& clip);
    // Any other wave: the picture read back is copied through the mesh into `warped` (a streaming
    // texture at least warpedSize(), its corner reach up and left of the picture's) and that is
    // blended into the current target at the grid's opacity, in a band per row of cells.
    SDL_Point warpedSize(const WaveMesh& mesh) const;
    bool warpThroughPicture(const WaveMesh& mesh, SDL_Texture* warped);

    // The pixels the software renderer draws into while no offscreen target is set: the window's
    // own surface, or the one given to setOutputSurface. Null if neither is known.
    SDL_Surface* softwareOutput() const;

  private:
    bool blendInPlace(SDL_Color colour, Uint8 opacity, const SDL_FRect& where,
                      const SDL_Rect& clip);
    bool drawStrips(SDL_Color colour, Uint8 alpha, const SDL_FRect& where);
    void markCells(const WaveMesh& mesh);
    void splitCells(const WaveMesh& mesh);
    SDL_Surface* blendableOutput() const;

    SDL_Renderer* renderer_;
    SDL_Surface* outputSurface_ = nullptr;

    // A strip of one colour, opaque, that see-through rectangles of it are copied from.
    static constexpr int kStripRows = 64;
    SDL_Texture* strip_ = nullptr;
    int stripW_ = 0, stripH_ = 0;
    SDL_Color stripColour_{};

    bool insideOutput(const SDL_Rect& copied, const SDL_Rect& frameClip) const;

    // The wave grid's children, read back, and which tiles of them are clear.
    std::vector<Uint32> drawnPixels_;
    int drawnW_ = 0, drawnH_ = 0;
    std::vector<uint8_t> clearTileBytes_;
    ClearTiles clearTiles_;
    // What each cell of the mesh, row by row, shows of them.
    enum class Cell : uint8_t { Empty, Mixed, Opaque };
    std::vector<Cell> cells_;
    // The triangles of cells that show something, and of those that show only opaque pixels.
    std::vector<int> warpIndices_;
    std::vector<int> opaqueIndices_;
    std::vector<MeshVertex> shifted_;  // the mesh moved to where it is drawn
    std::vector<SDL_Rect> bands_;      // the parts of the warped picture blended
};

}  // namespace engine::sdl
