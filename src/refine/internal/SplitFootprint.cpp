/*
 * Records the state of the mesh elements bordering those a split record names, then later tells
 * whether any of them differ. The constructor walks one step out from the named vertices and faces
 * and stores a copy of each unnamed element it meets; ChangesOutside reads the same slots again
 * and describes the first difference. Construct it before the mesh is changed and pass the same
 * object afterwards, since slots and encoded pointers are compared as they are.
 */
#include "refine/internal/SplitFootprint.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

SplitFootprint::SplitFootprint(const MeshObject& object, const VertexSplit& record)
    : namedVertices_{record.splitVertex, record.newVertex, record.leftVertex, record.rightVertex},
      namedFaces_{record.leftFace, record.rightFace, record.leftOuter[0], record.leftOuter[1], record.rightOuter[0],
                  record.rightOuter[1]} {
    // The named lists must be complete before the first AddFace or AddVertex, which consult them
    // to leave named elements out.
    namedFaces_.insert(namedFaces_.end(), record.movedFaces.begin(), record.movedFaces.end());
    // An empty slot, such as that of a new vertex not yet created, adds no units here.
    for (const int32_t slot : namedVertices_)
        if (const Vertex* vertex = object.vertexAt(slot)) namedVertexUnits_.push_back(ArenaPointer<Vertex>::Encode(vertex));
    // One step around: the faces in the named vertices' lists, the named faces'
    // neighbours, and every corner of all of those.
    for (const int32_t slot : namedVertices_)
        if (const Vertex* vertex = object.vertexAt(slot))
            for (const FaceNode* node = vertex->faceList; node != nullptr; node = node->next) AddFace(object, node->face());
    for (const int32_t slot : namedFaces_)
        if (const Face* face = object.faceAt(slot)) {
            for (const Face* neighbour : face->neighbours) AddFace(object, neighbour);
            // AddFace returns early for a named face without visiting its corners, so they are
            // added here.
            for (const Vertex* corner : face->vertices) AddVertex(object, corner);
        }
}

// Takes the arena encoding, not a slot, so that corners stored in a FaceState can be tested
// without following a pointer.
bool SplitFootprint::NamesVertex(uint32_t units) const {
    return std::find(namedVertexUnits_.begin(), namedVertexUnits_.end(), units) != namedVertexUnits_.end();
}

bool SplitFootprint::NamesFace(int32_t slot) const {
    return std::find(namedFaces_.begin(), namedFaces_.end(), slot) != namedFaces_.end();
}

void SplitFootprint::AddFace(const MeshObject& object, const Face* face) {
    if (face == nullptr || NamesFace(face->index)) return;
    // A face can be reached from several vertices and neighbours; only its first visit stores a
    // state.
    if (std::any_of(faces_.begin(), faces_.end(), [&](const FaceState& f) { return f.slot == face->index; })) return;
    faces_.push_back(StateOf(object, *face));
    for (const Vertex* corner : face->vertices) AddVertex(object, corner);
}

// Adds no faces of the vertex, which is what ends the walk after one step.
void SplitFootprint::AddVertex(const MeshObject& object, const Vertex* vertex) {
    if (vertex == nullptr || NamesVertex(ArenaPointer<Vertex>::Encode(vertex))) return;
    if (std::any_of(vertices_.begin(), vertices_.end(), [&](const VertexState& v) { return v.slot == vertex->index; }))
        return;
    vertices_.push_back(StateOf(object, *vertex));
}

SplitFootprint::FaceState SplitFootprint::StateOf(const MeshObject& object, const Face& face) const {
    // Links are kept as units, so comparing them later never dereferences an element that may be
    // gone.
    FaceState state{};
    state.slot = face.index;
    for (int k = 0; k < 3; ++k) {
        state.vertices[k] = face.vertices[k].units();
        state.neighbours[k] = face.neighbours[k].units();
        state.links[k][0] = face.cornerNodes[k].next.units();
        state.links[k][1] = face.cornerNodes[k].prevLink.units();
    }
    state.normal = face.normal;
    const FaceSlotMark& mark = object.faceMark(face);
    state.material = mark.material;
    state.group = mark.group;
    return state;
}

SplitFootprint::VertexState SplitFootprint::StateOf(const MeshObject& object, const Vertex& vertex) const {
    // Zeroed first, so without texture coordinates both states hold equal texCoord bytes and
    // compare as unchanged.
    VertexState state{};
    state.slot = vertex.index;
    state.position = vertex.position;
    state.normal = vertex.normal;
    state.faceList = vertex.faceList.units();
    state.normalMarks = object.vertexMark(vertex).normalMarks;
    if (object.hasTexCoords != 0) std::memcpy(state.texCoord, object.texCoordOf(vertex), sizeof state.texCoord);
    return state;
}

namespace {

// Compares bits rather than values: 0.0 and -0.0 count as a change, while a NaN with the same bits
// does not.
bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

std::string SplitFootprint::FaceChange(const FaceState& before, const FaceState& now) const {
    if (std::memcmp(before.vertices, now.vertices, sizeof before.vertices) != 0) return "corners";
    if (std::memcmp(before.neighbours, now.neighbours, sizeof before.neighbours) != 0) return "neighbours";
    if (!SameBits(before.normal, now.normal)) return "normal";
    if (before.material != now.material || before.group != now.group) return "material or group";
    // Moving a node in a named vertex's face list may relink its neighbours there, even in unnamed
    // faces, so those corners are exempt. If only corner 1 is at the split vertex, the links of
    // corners 0 and 2 must still match. Corners were compared above, so the earlier units also
    // describe the present ones.
    for (int k = 0; k < 3; ++k)
        if (!NamesVertex(before.vertices[k]) &&
            (before.links[k][0] != now.links[k][0] || before.links[k][1] != now.links[k][1]))
            return "face-list links of corner " + std::to_string(k);
    return "";
}

std::string SplitFootprint::VertexChange(const VertexState& before, const VertexState& now) const {
    if (!SameBits(before.position, now.position)) return "position";
    if (!SameBits(before.normal, now.normal)) return "normal";
    if (before.faceList != now.faceList) return "face list";
    if (before.normalMarks != now.normalMarks) return "normal marks";
    if (std::memcmp(before.texCoord, now.texCoord, sizeof before.texCoord) != 0) return "texture coordinate";
    return "";
}

std::string SplitFootprint::ChangesOutside(const MeshObject& object) const {
    for (const FaceState& before : faces_) {
        // Looked up by slot again, so a removed face is reported instead of read.
        const Face* const face = object.faceAt(before.slot);
        if (face == nullptr) return "face slot " + std::to_string(before.slot) + ": removed";
        const std::string change = FaceChange(before, StateOf(object, *face));
        if (!change.empty()) return "face slot " + std::to_string(before.slot) + ": " + change;
    }
    for (const VertexState& before : vertices_) {
        const Vertex* const vertex = object.vertexAt(before.slot);
        if (vertex == nullptr) return "vertex slot " + std::to_string(before.slot) + ": removed";
        const std::string change = VertexChange(before, StateOf(object, *vertex));
        if (!change.empty()) return "vertex slot " + std::to_string(before.slot) + ": " + change;
    }
    return "";
}

} // namespace vistrel
