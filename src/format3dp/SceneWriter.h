#pragma once
// Writes a scene in the 3DP layout: the base meshes (every applied split undone on a copy,
// BaseMesh.h, so the scene itself is never changed), then the received split records of
// all groups of all objects merged into one stream of decreasing priority.

#include "format3dp/ChunkStream.h"
#include "format3dp/SceneParser.h"
#include "scene/Scene.h"

#include <string>

namespace vistrel {

// Writes `scene` to `stream` with the three flag bytes given. Objects are written in
// objectList order (the reverse of file order) and split records name them by their
// written position. A record whose priority is not above 0 is never written, nor any
// later record of its chain. The split total after the scene chunk is the sum of the
// objects' splitTotal. Returns false with `error` set when an applied record no longer
// fits its mesh (before anything is written) or a write fails.
bool WriteScene3dp(const Scene& scene, const SceneFileFlags& flags, ChunkStream& stream, std::string& error);

} // namespace vistrel
