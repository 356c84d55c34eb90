#pragma once
// Keeps screen-space meshes within what SDL's software rasteriser copes with. A sprite stretched
// far past the screen (a bad scale, a huge sliced panel) gives triangles thousands of pixels
// across or coordinates that do not fit SDL's integer maths; SDL then reads outside its textures
// or overflows. Such quads are cut down to a rectangle just around the screen, with texture
// coordinates and colours to match, so what is in view draws the same; non-finite ones are left
// out. Ordinary meshes pass through untouched.

#include <cstdint>

#include "platform/toolkit/sprite_geometry.h"

namespace engine {

struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether the mesh can go to SDL as it is: every vertex finite and every vertex within safe.
bool drawableAsIs(const MeshVertex* vertices, uint32_t count, ScreenRect safe);

// Writes the mesh's triangles to out, each quad (two triangles sharing a diagonal, as
// appendQuad makes them) that reaches past safe cut to clip, upright ones kept upright in the
// same triangle order; other triangles are cut one by one. textureSize (texels) lets an upright
// cut fall on a texel edge, so a stretched texture is not shifted by SDL's whole-texel copy.
// Triangles with a non-finite vertex, or wholly outside clip, are left out.
void clipToScreen(const MeshVertex* vertices, uint32_t count, const int* indices,
                  uint32_t indexCount, ScreenRect safe, ScreenRect clip, Vec2 textureSize,
                  SpriteMesh& out);

}  // namespace engine
