#pragma once
// Writes a scene in the 3DP layout: the base meshes (every applied split undone on a copy,
// BaseMesh.h, so the scene itself is never changed), then the received split records of
// all groups of all objects merged into one stream of decreasing priority.

#include "format3dp/BaseMesh.h"
#include "format3dp/ChunkStream.h"
#include "format3dp/SceneParser.h"
#include "scene/Scene.h"

#include <string>
#include <vector>

namespace vistrel {

// Writes `scene` to `stream` with the three flag bytes given. Objects are written in
// objectList order (the reverse of file order) and split records name them by their
// written position. A record whose priority is not above 0 is never written, nor any
// later record of its chain. The split total after the scene chunk is the sum of the
// objects' splitTotal. Returns false with `error` set when an applied record no longer
// fits its mesh (before anything is written) or a write fails.
bool WriteScene3dp(const Scene& scene, const SceneFileFlags& flags, ChunkStream& stream, std::string& error);

// An object as the writer takes it: its base mesh, and per group the file's group fields
// with the first record of its chain (linked through next).
struct WrittenObject {
    struct Group {
        int32_t splitCount = 0;
        int32_t appliedIndex = -1;
        int32_t reserved[2] = {};
        const VertexSplit* firstSplit = nullptr;
    };
    std::string name;
    int32_t hasTexCoords = 0;
    int32_t splitTotal = 0;
    BaseMesh base; // its slot tables give the object's vertex and face slots
    std::vector<Group> groups;

    int32_t vertexSlots() const { return static_cast<int32_t>(base.vertices.size()); }
    int32_t faceSlots() const { return static_cast<int32_t>(base.faces.size()); }
    bool usesWideIndices() const { return vertexSlots() > 65535 || faceSlots() > 65535; }
};

// The same file from objects already in that form, in written order (`scene`'s own
// objects are not looked at): a converter writes what it built without laying it out
// as meshes first.
bool WriteScene3dp(const Scene& scene, const std::vector<const WrittenObject*>& objects, const SceneFileFlags& flags,
                   ChunkStream& stream, std::string& error);

} // namespace vistrel
