/*
 * Checks a freshly parsed scene, before any split has been streamed in, and returns a description
 * of the first broken rule, or an empty string if all hold. FindBrokenInvariant goes through the
 * objects in order, gives each to CheckObject, and then compares the linked objectList with the
 * array. CheckObject first gathers the present vertices and faces in sets, so that a pointer
 * stored in a face or a face list is looked up there before it is followed.
 */
#include "ParsedSceneChecks.h"

#include <unordered_set>

namespace vistrel::testing {
namespace {

std::string Where(size_t object, const char* kind, size_t slot) {
    return "object " + std::to_string(object) + " " + kind + " " + std::to_string(slot) + ": ";
}

// Edge k joins corner k to corner (k + 1) % 3, so edge 2 joins corners 2 and 0. The neighbour must
// point back across the very same edge; either direction is accepted, so winding is not checked.
bool SharesEdgeBack(const Face& face, int k, const Face& other) {
    const Vertex* a = face.vertices[k];
    const Vertex* b = face.vertices[(k + 1) % 3];
    for (int j = 0; j < 3; ++j) {
        const Vertex* c = other.vertices[j];
        const Vertex* d = other.vertices[(j + 1) % 3];
        if (other.neighbours[j] == &face && ((a == c && b == d) || (a == d && b == c))) return true;
    }
    return false;
}

std::string CheckObject(const Scene& scene, size_t o, const MeshObject& object) {
    std::unordered_set<const Vertex*> vertices;
    std::unordered_set<const Face*> faces;
    for (const Vertex* v : object.vertices) if (v) vertices.insert(v);
    for (const Face* f : object.faces) if (f) faces.insert(f);
    if (object.activeVertices != static_cast<int32_t>(vertices.size())) return Where(o, "activeVertices", 0) + "mismatch";
    if (object.activeFaces != static_cast<int32_t>(faces.size())) return Where(o, "activeFaces", 0) + "mismatch";

    for (size_t j = 0; j < object.faces.size(); ++j) {
        const Face* face = object.faces[j];
        if (face == nullptr) continue;
        if (face->index != static_cast<int32_t>(j)) return Where(o, "face", j) + "index differs from its slot";
        const FaceSlotMark& mark = object.faces.mark(j);
        if (mark.material >= scene.materialCount()) return Where(o, "face", j) + "material out of range";
        // An object without groups may carry any group number in its marks.
        if (object.groupCount() > 0 && mark.group >= object.groupCount()) return Where(o, "face", j) + "group out of range";
        for (int k = 0; k < 3; ++k) {
            const Vertex* corner = face->vertices[k];
            if (vertices.count(corner) == 0) return Where(o, "face", j) + "corner is not a present vertex";
            if (corner == face->vertices[(k + 1) % 3]) return Where(o, "face", j) + "vertex used twice";
            const Face* neighbour = face->neighbours[k];
            if (neighbour == nullptr) continue;
            if (faces.count(neighbour) == 0) return Where(o, "face", j) + "neighbour is not a present face";
            if (!SharesEdgeBack(*face, k, *neighbour)) return Where(o, "face", j) + "adjacency not symmetric";
        }
    }
    for (size_t i = 0; i < object.vertices.size(); ++i) {
        const Vertex* vertex = object.vertices[i];
        if (vertex == nullptr) continue;
        if (vertex->index != static_cast<int32_t>(i)) return Where(o, "vertex", i) + "index differs from its slot";
        std::unordered_set<const Face*> listed;
        // A list that loops back on itself ends too, because a face met again counts as listed
        // twice.
        for (const FaceNode* node = vertex->faceList; node != nullptr; node = node->next) {
            if (faces.count(node->face()) == 0) return Where(o, "vertex", i) + "face list names an absent face";
            if (node->face()->CornerOf(vertex) < 0) return Where(o, "vertex", i) + "face list names a face without it";
            if (!listed.insert(node->face()).second) return Where(o, "vertex", i) + "face listed twice";
        }
        // Each listed face is present, uses the vertex and was counted once, so equal numbers mean
        // that no face is missing.
        size_t using_ = 0;
        for (const Face* face : faces) using_ += face->CornerOf(vertex) >= 0;
        if (listed.size() != using_) return Where(o, "vertex", i) + "face list misses a face";
    }
    for (size_t g = 0; g < object.groups.size(); ++g) {
        const SplitGroup& group = object.groups[g];
        if (group.splitCount != 0 || group.appliedIndex != -1 || group.firstSplit != nullptr ||
            group.currentSplit != nullptr || !group.records.empty()) {
            return Where(o, "group", g) + "not reset for streaming";
        }
    }
    if (object.appliedSplits != -1) return Where(o, "appliedSplits", 0) + "not -1";
    if (object.splitTotal < 0) return Where(o, "splitTotal", 0) + "negative";
    return {};
}

} // namespace

std::string FindBrokenInvariant(const Scene& scene) {
    for (size_t o = 0; o < scene.objects.size(); ++o) {
        if (!scene.objects[o]) return "object " + std::to_string(o) + " is null";
        std::string broken = CheckObject(scene, o, *scene.objects[o]);
        if (!broken.empty()) return broken;
    }
    const MeshObject* listed = scene.objectList;
    // Runs from the last object to the first; o-- > 0 keeps the unsigned index from wrapping
    // inside the loop. The objects are known to be non-null by now, so a list that ends early
    // differs from one and returns before listed->next is read.
    for (size_t o = scene.objects.size(); o-- > 0; listed = listed->next) {
        if (listed != scene.objects[o].get()) return "objectList is not objects in reverse order";
    }
    if (listed != nullptr) return "objectList is longer than objects";
    return {};
}

} // namespace vistrel::testing
