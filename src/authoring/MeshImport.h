#pragma once
// Reading interchange mesh files (OBJ with MTL, PLY, STL, OFF, glTF/GLB, 3DS, Collada
// and whatever else Assimp reads) into the plain structures of ImportedScene.h.

#include "authoring/ImportedScene.h"
#include "authoring/UpAxis.h"

#include <optional>
#include <string>

namespace vistrel {

struct ImportOptions {
    // The model's up axis in its file's coordinates; unset: what the file declares (glTF
    // is Y-up by definition; Collada, 3DS, FBX say so), Y for OBJ and the formats Assimp
    // reads as Y-up, Z for PLY, STL, OFF, 3MF and AMF, which declare nothing.
    std::optional<UpAxis> up;
    // Set: hard edges where faces meet at more than this angle, whatever normals the source
    // has. Unset: the source's normals decide where it has them, kDefaultCreaseDegrees
    // where it has none.
    std::optional<float> creaseDegrees;
};

// Reads `path` into `scene`: one ImportedMesh per mesh placed in the node hierarchy, in
// the viewer's Z-up world (node transforms and the turn of the up axis applied; a
// mirroring transform keeps the faces' outward winding), triangulated, welded
// (WeldMesh), split along hard edges (SplitHardEdges), points and lines dropped, texture
// coordinates with v measured from the top row of the image; materials with colours
// (ambient only where the source gives one that is neither black nor white, otherwise a
// fraction of the diffuse colour), shininess (exponent / 100, at most 1), opacity,
// self-illumination and map references by role (diffuse 0, opacity 2, bump or height 3,
// emissive 6) as the file gives them; embedded images copied out; cameras and lights
// placed by their nodes. Assimp checks its own data structure before any step that
// relies on it. Returns false with `error` (its first detail the file, then Assimp's
// reason if it gave one) when the file cannot be read or holds no triangles.
bool ImportMeshFile(const std::string& path, const ImportOptions& options, ImportedScene& scene, AuthoringReport& error);
inline bool ImportMeshFile(const std::string& path, ImportedScene& scene, AuthoringReport& error) {
    return ImportMeshFile(path, ImportOptions{}, scene, error);
}

// The fraction of the diffuse colour a material's ambient colour gets when the source
// gives none of its own.
inline constexpr float kAmbientOfDiffuse = 0.4f;

} // namespace vistrel
