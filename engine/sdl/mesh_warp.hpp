// MeshWarp: copies a picture through a triangle mesh, a pixel at a time, on the CPU.
//
// What the wave grid needs from a software renderer, which draws a textured triangle with
// blending several times slower than it copies: each triangle of the mesh is filled in the
// destination with the source pixels its corners map to (nearest pixel, no blending, alpha copied
// as it is), so the result can then be blended in one ordinary copy.
//
//   engine::sdl::MeshVertex v[] = {{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 10, 0, 10}};
//   int tri[] = {0, 1, 2};
//   engine::sdl::warpMesh(src, dst, v, 3, tri, 3);
//
// A triangle fills the pixels whose centres lie inside it or on its top or left edges, so each
// pixel of a mesh without gaps is filled once. Pixels are 32-bit, pitches in pixels. Destination
// pixels no triangle covers are left as they are. Source positions outside the source are clamped
// to its edge. Allocates nothing (but
// findClearTiles, when its vector must grow).
#pragma once

#include <cstdint>
#include <vector>

namespace engine::sdl {

struct PixelBuffer {
    uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    int pitch = 0;  // in pixels
};

struct MeshVertex {
    float x, y;  // in the destination, in pixels
    float u, v;  // in the source, in pixels
};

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
// renderer blends a picture with alpha (opaque ones replace it, clear ones leave it), so the mesh
// can be drawn straight into a frame in one pass. `tiles`, if given, must be the source's.
void warpMeshOver(const PixelBuffer& source, const PixelBuffer& destination,
                  const MeshVertex* vertices, int vertexCount, const int* indices, int indexCount,
                  const ClearTiles* tiles = nullptr);

}  // namespace engine::sdl
