#pragma once
// Parses the base scene of a 3DP file: the scene chunk that comes first in the file,
// with bounds, flags, global colours, cameras, lights, materials and the base meshes.
// Safe for untrusted input: every count, length and index is checked against what the
// bytes and arrays can hold before anything is read or allocated, and a malformed file
// is refused with the byte offset and record where it went wrong.

#include "format3dp/ChunkReader.h"
#include "format3dp/Wire3dp.h"
#include "scene/Diagnostic.h"
#include "scene/Scene.h"

#include <cstdint>
#include <string>

namespace vistrel {


// The three flag bytes of the scene chunk (sign-extended; non-zero = on).
struct SceneFileFlags {
    int8_t headlight = 0;
    int8_t backfaceCulling = 0;
    int8_t textureInterpolation = 0;
};

// Reads the scene chunk at the reader's position (file offset 6) into `scene`, which must
// be freshly constructed. On success the reader stands just after the scene chunk
// (offset 6 + H) with no chunk open, and the scene holds the complete base scene with its
// derived values: normals, light directions, centre and size, the objects table and
// objectList, each object's splitTotal (the records its groups announce), and every
// group reset for streaming (splitCount 0, appliedIndex -1, no splits).
// On failure `error` says what and where, and the scene must be discarded.
bool ParseBaseScene(CChunkReader& reader, Scene& scene, SceneFileFlags& flags, Diagnostic& error);

// Face and vertex normals of a freshly read object: each vertex gets the normalised
// average of its faces' unit normals; a vertex used by no face keeps (0, 0, 0).
void ComputeNormals(MeshObject& object);

} // namespace vistrel
