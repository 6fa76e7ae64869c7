#pragma once
// The base mesh of a partly refined object, as a 3DP file stores it, derived without
// touching the object: its present mesh is copied into plain slot tables and every
// applied split is undone there, last first, group by group. So a save never changes
// what the viewer shows, and a record that no longer fits leaves the scene as it was.

#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vistrel {

struct BaseMesh {
    struct VertexEntry {
        bool present = false;
        Vec3 position;
        std::array<float, 2> texCoord{};
    };
    struct FaceEntry {
        bool present = false;
        int32_t corners[3] = {};    // vertex slots
        int32_t neighbours[3] = {}; // face slots, -1 = boundary
        uint16_t group = 0;
        uint16_t material = 0;
    };
    // The three group fields that undoing changes; the others are the object's.
    struct GroupCounters {
        int32_t anchorFace = 0;
        int32_t faceCount = 0;
        int32_t vertexCount = 0;
    };

    std::vector<VertexEntry> vertices; // one per vertex slot
    std::vector<FaceEntry> faces;      // one per face slot
    std::vector<GroupCounters> groups;
    int32_t activeVertices = 0;
    int32_t activeFaces = 0;
};

// A full progressive mesh in flat tables, as a converter holds it before any MeshObject
// exists: every vertex and face slot present, and each group's applied records linked
// through their prev pointers, from the last applied one (`current`) back to the first.
struct FullMeshTables {
    std::string name; // for errors
    bool hasTexCoords = false;
    std::span<const Vec3> positions;
    std::span<const std::array<float, 2>> texCoords; // one per position, when hasTexCoords
    std::span<const std::array<int32_t, 3>> corners;
    std::span<const std::array<int32_t, 3>> neighbours; // face slots, -1 = boundary
    std::span<const uint16_t> faceGroup;
    uint16_t material = 0; // of every face
    std::vector<BaseMesh::GroupCounters> groups; // the full mesh's counts, a base face as anchor
    std::vector<const VertexSplit*> current;     // per group; none for a group without records
    // Empty, or the slot each vertex and face takes in `base` (a permutation), with the
    // records and anchors already in those slots: the tables are renumbered as they are
    // copied rather than in a second copy afterwards.
    std::span<const int32_t> vertexSlot;
    std::span<const int32_t> faceSlot;
};

// Fills `base` from `object` with every applied split undone. False, with `error`
// naming the object and group, when an applied record does not match the mesh any more
// (an undo would refuse it); `object` is never changed.
bool DeriveBaseMesh(const MeshObject& object, BaseMesh& base, std::string& error);
// The same from tables, which are not changed either; `base` is what the object that
// the tables describe would give.
bool DeriveBaseMesh(const FullMeshTables& full, BaseMesh& base, std::string& error);

} // namespace vistrel
