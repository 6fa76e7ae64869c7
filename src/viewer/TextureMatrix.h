#pragma once
// The texture matrix that maps a stored texture coordinate as TransformMapCoords
// (scene/MapCoords.h) does, so coordinates sent from vertex arrays are mapped by GL.

#include "scene/Material.h"

namespace vistrel {

// Column-major, as glLoadMatrixf takes it.
void TextureMatrixFor(const MaterialMap& map, float matrix[16]);

} // namespace vistrel
