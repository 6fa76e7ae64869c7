#pragma once
// Reading material maps at full resolution for the raytracer. Addressing wraps in both
// directions, so every map tiles. A lookup takes the nearest texel, or, with
// interpolation, interpolates within the quarter of the texel cell that holds the point:
// the cell's two diagonals cut it into four triangles, each made of one cell edge and
// the cell centre, whose colour is the average of the four corner texels.
//
// Texel i covers x from i to i + 1. The integer part of a coordinate is taken toward
// zero and then lowered by one for every negative value, so -0.5 gives -1 and -1.0 gives
// -2. Coordinates of any size (infinite or NaN ones included) give some texel; a texture
// without complete pixel rows gives mid grey and reads nothing. Lookups only read.

#include "scene/Material.h"
#include "scene/Scene.h"
#include "scene/Texture.h"

#include <cstdint>

namespace vistrel {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb8, Rgb8) = default;
};

inline constexpr Rgb8 kNoTexelColour{128, 128, 128};

// One texel by integer coordinates, wrapped into the texture. Three-byte textures give
// their bytes; one-byte ones give the palette entry, or grey (b, b, b) without a palette
// (and for an index beyond a short palette).
Rgb8 FetchTexel(const Texture& texture, int64_t i, int64_t j);

// The colour at continuous texel coordinates (x along a row, y down the rows).
Rgb8 SampleTexture(const Texture& texture, float x, float y, bool interpolate);

// The colour of a map at surface texture coordinates (u, v), which go through the map's
// offset, rotation and scale first. A map naming no loaded texture gives mid grey.
Rgb8 SampleMap(const Scene& scene, const MaterialMap& map, float u, float v, bool interpolate);

} // namespace vistrel
