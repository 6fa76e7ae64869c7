/*
 * Gives the vertices and faces that no split creates the lowest slot numbers. The slots named as
 * created by the split records are marked first, and the marks are then turned into one table from
 * old to new slot for vertices and one for faces. NumberBaseFirst applies the tables to a
 * MeshObject, rewriting its records and moving its elements into new arrays. BaseFirstOfFullMesh
 * only computes them from lists of splits, and RenumberSplit and RenumberedSlot let a caller apply
 * them. Marks and tables are indexed by old slots, so the marking must be done before any record
 * is rewritten.
 */
#include "authoring/BaseFirstSlots.h"

#include "refine/NormalRefresh.h"

#include <algorithm>
#include <vector>

namespace vistrel {
namespace {

// New slots: the present slots `created` leaves out, then the present ones it marks,
// then the empty ones, each in old order.
template <class T>
std::vector<int32_t> BaseFirstOrder(const SlotArray<T>& slots, const std::vector<uint8_t>& created) {
    std::vector<int32_t> newSlot(slots.size(), -1);
    int32_t next = 0;
    // One pass per kind keeps the old order within it. With five slots, slot 2 empty and slots 0
    // and 3 created, pass 0 sends 1 to 0 and 4 to 1, pass 1 sends 0 to 2 and 3 to 3, and pass 2
    // sends 2 to 4. Empty slots get numbers too, so no two slots share one.
    for (const int pass : {0, 1, 2}) {
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            const int kind = slots[slot] == nullptr ? 2 : created[slot] != 0 ? 1 : 0;
            if (kind == pass) newSlot[slot] = next++;
        }
    }
    return newSlot;
}

void MarkCreated(const MeshObject& object, std::vector<uint8_t>& vertexCreated, std::vector<uint8_t>& faceCreated) {
    auto mark = [](std::vector<uint8_t>& created, int32_t slot) {
        // A record may carry a slot outside the array, such as a negative one; it marks nothing.
        if (slot >= 0 && static_cast<size_t>(slot) < created.size()) created[static_cast<size_t>(slot)] = 1;
    };
    for (const SplitGroup& group : object.groups) {
        for (const VertexSplit* record : group.records) {
            mark(vertexCreated, record->newVertex);
            mark(faceCreated, record->leftFace);
            mark(faceCreated, record->rightFace);
        }
    }
}

int32_t Renumbered(const std::vector<int32_t>& newSlot, int32_t slot) {
    return slot >= 0 && static_cast<size_t>(slot) < newSlot.size() ? newSlot[static_cast<size_t>(slot)] : slot;
}

// Records and anchors hold slot numbers, not pointers, so they must be rewritten when the elements
// move. Running this twice with the same tables would move them twice.
void RenumberRecords(MeshObject& object, const SlotRenumbering& to) {
    for (SplitGroup& group : object.groups) {
        group.anchorFace = Renumbered(to.faceSlot, group.anchorFace);
        for (VertexSplit* record : group.records) RenumberSplit(*record, to);
    }
}

// Copies every vertex and face into its new slot of fresh arrays, links the copies as
// the originals were linked, and rebuilds each face list in its old order.
void MoveElements(MeshObject& object, const SlotRenumbering& to) {
    SlotArray<Vertex> vertices;
    SlotArray<Face> faces;
    vertices.resize(object.vertices.size());
    faces.resize(object.faces.size());
    // Both lookups go through `index`, so each element's index must equal its slot. They give the
    // copy only once it has been created, which sets the order of the loops below: vertices, then
    // faces with their corners, then neighbours.
    auto newVertex = [&](const Vertex* old) { return old ? vertices[static_cast<size_t>(to.vertexSlot[old->index])] : nullptr; };
    auto newFace = [&](const Face* old) { return old ? faces[static_cast<size_t>(to.faceSlot[old->index])] : nullptr; };
    for (const Vertex* old : object.vertices) {
        if (old == nullptr) continue;
        Vertex& copy = vertices.Create(static_cast<size_t>(to.vertexSlot[old->index]));
        copy.index = to.vertexSlot[old->index];
        copy.position = old->position;
        copy.normal = old->normal;
        // Texture coordinates are kept beside the vertices in the array's extras, so copying the
        // Vertex fields would miss them.
        const float* const texCoord = object.texCoordOf(*old);
        std::copy(texCoord, texCoord + 2, vertices.extras(static_cast<size_t>(copy.index)).texCoord);
    }
    for (const Face* old : object.faces) {
        if (old == nullptr) continue;
        Face& copy = faces.Create(static_cast<size_t>(to.faceSlot[old->index]));
        copy.index = to.faceSlot[old->index];
        copy.normal = old->normal;
        FaceSlotMark& mark = faces.mark(static_cast<size_t>(copy.index));
        mark.material = object.faceMark(*old).material;
        mark.group = object.faceMark(*old).group;
        for (int k = 0; k < 3; ++k) copy.vertices[k] = newVertex(old->vertices[k]);
    }
    // Neighbours need a loop of their own, because a face may border one whose copy is created
    // later.
    for (const Face* old : object.faces)
        if (old != nullptr)
            for (int k = 0; k < 3; ++k) newFace(old)->neighbours[k] = newFace(old->neighbours[k]);
    std::vector<const Face*> listed;
    for (const Vertex* old : object.vertices) {
        if (old == nullptr) continue;
        listed.clear();
        for (const FaceNode* node = old->faceList; node != nullptr; node = node->next) listed.push_back(node->face());
        Vertex* copy = newVertex(old);
        // Pushing in reverse restores the order: a list A, B, C is pushed as C, B, A and reads A,
        // B, C again.
        for (auto it = listed.rbegin(); it != listed.rend(); ++it) copy->PushFace(newFace(*it)); // pushed at the head
    }
    // The old arrays are replaced last, since the loops above still read them. Pointers to
    // vertices or faces taken before this call must not be used afterwards.
    object.vertices = std::move(vertices);
    object.faces = std::move(faces);
}

} // namespace

void RenumberSplit(VertexSplit& r, const SlotRenumbering& to) {
    for (int32_t* vertex : {&r.splitVertex, &r.newVertex, &r.leftVertex, &r.rightVertex})
        *vertex = Renumbered(to.vertexSlot, *vertex);
    for (int32_t* face : {&r.leftFace, &r.rightFace, &r.leftOuter[0], &r.leftOuter[1], &r.rightOuter[0], &r.rightOuter[1]})
        *face = Renumbered(to.faceSlot, *face);
    for (int32_t& face : r.movedFaces) face = Renumbered(to.faceSlot, face);
}

int32_t RenumberedSlot(const std::vector<int32_t>& newSlot, int32_t slot) { return Renumbered(newSlot, slot); }

SlotRenumbering BaseFirstOfFullMesh(size_t vertexCount, size_t faceCount,
                                    const std::vector<std::vector<VertexSplit>>& splitsOfGroup) {
    std::vector<uint8_t> vertexCreated(vertexCount, 0), faceCreated(faceCount, 0);
    auto mark = [](std::vector<uint8_t>& created, int32_t slot) {
        if (slot >= 0 && static_cast<size_t>(slot) < created.size()) created[static_cast<size_t>(slot)] = 1;
    };
    for (const std::vector<VertexSplit>& splits : splitsOfGroup)
        for (const VertexSplit& record : splits) {
            mark(vertexCreated, record.newVertex);
            mark(faceCreated, record.leftFace);
            mark(faceCreated, record.rightFace);
        }
    // Every slot of a full mesh is present: the ones no split creates, then the others.
    auto order = [](const std::vector<uint8_t>& created) {
        // This gives the same numbers as BaseFirstOrder does when no slot is empty.
        std::vector<int32_t> newSlot(created.size());
        int32_t next = 0;
        for (const uint8_t pass : {0, 1})
            for (size_t slot = 0; slot < created.size(); ++slot)
                if (created[slot] == pass) newSlot[slot] = next++;
        return newSlot;
    };
    return {order(vertexCreated), order(faceCreated)};
}

SlotRenumbering NumberBaseFirst(MeshObject& object) {
    RefreshStaleNormals(object); // the copies take the normals as they are
    std::vector<uint8_t> vertexCreated(object.vertices.size(), 0);
    std::vector<uint8_t> faceCreated(object.faces.size(), 0);
    // Marking reads the slots in the records, so it has to come before RenumberRecords changes
    // them.
    MarkCreated(object, vertexCreated, faceCreated);
    SlotRenumbering to{BaseFirstOrder(object.vertices, vertexCreated), BaseFirstOrder(object.faces, faceCreated)};
    RenumberRecords(object, to);
    MoveElements(object, to);
    return to;
}

} // namespace vistrel
