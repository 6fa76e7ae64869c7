#pragma once

#include "scene/Material.h"

namespace vistrel {

// Maps a texture coordinate pair in place through a map slot's offset, rotation and
// scale. The two axes are not treated alike (u offset subtracted, v added; final shift
// +0.5 for u, -0.5 for v): every scene's texture mapping depends on these signs.
void TransformMapCoords(float& u, float& v, const MaterialMap& map);

// Integer luma 0..255 of an RGB byte triple; each term truncates on its own, so white
// gives 254.
inline int Luminance(int red, int green, int blue) {
    return (299 * red) / 1000 + (587 * green) / 1000 + (114 * blue) / 1000;
}

} // namespace vistrel
