#pragma once
// Reading interchange mesh files (OBJ with MTL, PLY, STL, OFF, glTF/GLB, 3DS, Collada
// and whatever else Assimp reads) into the plain structures of ImportedScene.h.

#include "authoring/ImportedScene.h"

#include <string>

namespace vistrel {

// Reads `path` into `scene`: one ImportedMesh per mesh placed in the node hierarchy,
// in world coordinates (node transforms applied; a mirroring transform keeps the
// faces' outward winding), triangulated, welded (WeldMesh), points and lines dropped;
// materials with colours, shininess (exponent / 100, at most 1), opacity,
// self-illumination and map names by role (diffuse 0, opacity 2, bump or height 3,
// emissive 6) where the name stays inside the file's folder (SafeMapName); cameras
// and lights placed by their nodes. Returns false with `error` (its first detail the
// file, then Assimp's reason if it gave one) when the file cannot be read or holds no
// triangles.
bool ImportMeshFile(const std::string& path, ImportedScene& scene, AuthoringReport& error);

} // namespace vistrel
