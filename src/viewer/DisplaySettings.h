#pragma once
// The seven display properties that decide how a frame is drawn. A plain copy of the
// control's values, so the drawing code depends on nothing above it.

#include <cstdint>

namespace vistrel {

// Drawing modes of `polymode`; any other value clears the frame and draws nothing.
enum PolyMode : int32_t {
    kPolyPoints = 0,    // one point per present vertex, unlit
    kPolyWireframe = 1, // outlined triangles, unlit
    kPolyShaded = 2,    // lit triangles with materials
    kPolyTextured = 3,  // lit, textured triangles with materials
};

struct DisplaySettings {
    int32_t textureinterpolation = 0; // BOOL: linear texel filter instead of nearest
    int32_t dither = 1;               // BOOL: GL_DITHER
    int32_t antialiase = 0;           // BOOL: smoothed, blended points and lines (modes 0 and 1 only)
    int32_t headlight = 1;            // BOOL: one white light at the eye instead of the scene's lights
    int32_t backfaceculling = 1;      // BOOL: GL_CULL_FACE
    int32_t shademode = 1;            // BOOL: 1 = smooth (per-vertex normals), otherwise flat
    int32_t polymode = kPolyTextured; // PolyMode
};

} // namespace vistrel
