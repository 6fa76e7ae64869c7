#pragma once
// Writes a scene in the 3DP layout: the base meshes (every applied split undone for the
// write and re-applied afterwards, so the meshes are as before), then the received split
// records of all groups of all objects merged into one stream of decreasing priority.

#include "format3dp/ChunkStream.h"
#include "format3dp/SceneParser.h"
#include "scene/Scene.h"

#include <string>

namespace vistrel {

// Writes `scene` to `stream` with the three flag bytes given. Objects are written in
// objectList order (the reverse of file order) and split records name them by their
// written position. A record whose priority is not above 0 is never written, nor any
// later record of its chain. Returns false with `error` set when a write fails; the
// meshes are restored either way.
bool WriteScene3dp(Scene& scene, const SceneFileFlags& flags, ChunkStream& stream, std::string& error);

} // namespace vistrel
