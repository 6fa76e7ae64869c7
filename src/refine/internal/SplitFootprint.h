#pragma once
// What changing the elements of a split or its undo may touch, checked against what it
// did. The parallel receiver relies on it: records that name none of the same elements
// run side by side, which is only sound while a record's apply and undo write nothing
// but the vertices and faces it names (refine/internal/SplitApplication.h). A footprint
// takes the state of every element one step around the named ones before the change, and
// tells afterwards which of those not named changed: a change that strays further would
// have to pass through them.
//
// Builds with assertions on check every apply and undo on one thread this way
// (CheckedSplitChange); on several threads the elements around a record are other
// records' to change, so the parallel receiver runs the same code unchecked.

#include "scene/Mesh.h"
#include "scene/SplitRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

class SplitFootprint {
public:
    // Before the change: the state of the elements around those `record` names.
    SplitFootprint(const MeshObject& object, const VertexSplit& record);

    // After it: the first element not named by the record that is no longer as it was,
    // as "face slot 12: neighbours", or "" when there is none. A face's list links at a
    // named vertex belong to that vertex's face list, which the record names.
    std::string ChangesOutside(const MeshObject& object) const;

private:
    struct FaceState {
        int32_t slot;
        uint32_t vertices[3];
        uint32_t neighbours[3];
        uint32_t links[3][2]; // next and prevLink of each corner's node
        Vec3 normal;
        uint16_t material;
        uint16_t group;
    };
    struct VertexState {
        int32_t slot;
        Vec3 position;
        Vec3 normal;
        uint32_t faceList;
        uint8_t normalMarks;
        float texCoord[2];
    };
    bool NamesVertex(uint32_t units) const;
    bool NamesFace(int32_t slot) const;
    void AddFace(const MeshObject& object, const Face* face);
    void AddVertex(const MeshObject& object, const Vertex* vertex);
    FaceState StateOf(const MeshObject& object, const Face& face) const;
    VertexState StateOf(const MeshObject& object, const Vertex& vertex) const;
    std::string FaceChange(const FaceState& before, const FaceState& now) const;
    std::string VertexChange(const VertexState& before, const VertexState& now) const;

    std::vector<int32_t> namedVertices_;
    std::vector<uint32_t> namedVertexUnits_; // of those present before the change
    std::vector<int32_t> namedFaces_;
    std::vector<FaceState> faces_;
    std::vector<VertexState> vertices_;
};

} // namespace vistrel
