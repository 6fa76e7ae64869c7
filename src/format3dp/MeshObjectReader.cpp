/*
 * Reads one mesh object in file order: name, vertex slots, face slots, groups. ReadMeshObject
 * drives the steps, and faces point at vertices already created, while neighbour references wait
 * in a pending list until the last face slot is read. Checks that need a later count are put off
 * by remembering the highest index and its place, for groups until groupCount and for materials
 * possibly until the whole scene is read. A false return leaves a half-filled object that the
 * caller drops.
 */
#include "format3dp/internal/MeshObjectReader.h"

#include "format3dp/internal/FieldBatch.h"
#include "format3dp/SceneParser.h"
#include "format3dp/Wire3dp.h"
#include "scene/LittleEndian.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vistrel {
namespace {


// A present face's neighbour references, kept until every face slot has been read
// (a reference may name a later slot). 0 = boundary, else the neighbour's slot + 1.
struct PendingNeighbours {
    int32_t slot = 0;
    int64_t references[3] = {};
    // Where each reference stood in the file, so that a fault found after the reader has moved on
    // still points at its bytes.
    uint64_t referenceOffsets[3] = {};
};

// A 2- or 4-byte little-endian field.
uint32_t DecodeLE(const uint8_t* bytes, int size) { return size == 4 ? ReadLittle32(bytes) : ReadLittle16(bytes); }

// Tests the causes from the broadest down: no materials chunk, a chunk with no materials, an index
// past the last. Only the final case reports the highest valid index, which would be -1 for a
// count of 0.
bool FailMaterial(FieldReader& fields, uint64_t offset, const DiagnosticRecord& record, uint16_t material,
                  int32_t materialCount, bool materialsChunkSeen) {
    if (!materialsChunkSeen) return fields.FailAtRecord(offset, record, DiagnosticCode::MaterialWithoutChunk, {Num(material)});
    if (materialCount == 0)
        return fields.FailAtRecord(offset, record, DiagnosticCode::MaterialWithoutMaterials, {Num(material)});
    return fields.FailAtRecord(offset, record, DiagnosticCode::MaterialOutside,
                               {Num(material), Num(materialCount - 1), Num(materialCount)});
}

// Expects hasTexCoords to be set already, as it decides whether u and v follow each position. Runs
// of zero tags are passed in one step: with 5 slots and tags 0, 0, present, the loop jumps from
// slot 0 to slot 2 and creates that vertex.
bool ReadVertexSlots(FieldReader& fields, MeshObject& object, int32_t vertexSlots) {
    object.vertices.resize(static_cast<size_t>(vertexSlots));
    FieldBatch batch(fields);
    for (int32_t slot = 0; slot < vertexSlots; ++slot) {
        slot += static_cast<int32_t>(batch.SkipZeroBytes(static_cast<size_t>(vertexSlots - slot))); // empty slots
        // The skip may consume the last slots; without this test the loop would read a tag beyond
        // the list.
        if (slot == vertexSlots) break;
        fields.SetItem(ItemKind::VertexSlot, slot);
        uint8_t tag = 0;
        if (!batch.ReadU8(tag, "tag")) return false;
        if (tag != kVertexPresent) continue; // any other tag: an empty slot, nothing follows
        Vertex& vertex = object.vertices.Create(static_cast<size_t>(slot));
        // ComputeNormals finds the vertex's face count through this index, so it has to equal the
        // slot.
        vertex.index = slot;
        if (!batch.ReadVec3(vertex.position, "position")) return false;
        if (object.hasTexCoords != 0 &&
            (!batch.ReadF32(object.texCoordOf(vertex)[0], "u") ||
             !batch.ReadF32(object.texCoordOf(vertex)[1], "v"))) {
            return false;
        }
    }
    fields.ClearItem();
    return !fields.failed();
}

// Checks one corner's vertex index and returns the vertex, or null with the fault recorded.
Vertex* CornerVertex(FieldReader& fields, const MeshObject& object, int k, int64_t index, uint64_t offset) {
    // A wide 0xFFFFFFFF arrives as -1 and a narrow 0xFFFF as 65535, so only a wide index can fail
    // the lower bound.
    if (index < 0 || index >= object.vertexSlots()) {
        fields.FailAt(offset, DiagnosticCode::CornerVertexOutside, {Num(k), Num(index), Num(object.vertexSlots())});
        return nullptr;
    }
    Vertex* vertex = object.vertices[static_cast<size_t>(index)];
    if (vertex == nullptr) {
        fields.FailAt(offset, DiagnosticCode::CornerVertexEmpty, {Num(k), Num(index)});
    }
    return vertex;
}

// Fills the face just created in `slot`; false with the fault recorded.
bool FillFaceEntry(Face& face, FieldReader& fields, FieldBatch& batch, MeshObject& object, int32_t slot, bool wide,
                   std::vector<PendingNeighbours>& pending, FaceMaterialCheck& materials,
                   HighestIndexSeen& highestGroup) {
    const uint64_t start = batch.Position();
    uint8_t entry[kWideFaceBytes];
    const uint64_t entryBytes = wide ? kWideFaceBytes : kNarrowFaceBytes;
    if (!batch.ReadBytes(entry, entryBytes, "Face")) return false;

    const int fieldBytes = wide ? 4 : 2;
    face.index = slot;
    PendingNeighbours neighbours;
    neighbours.slot = slot;
    // Each corner takes two fields, a vertex index and a neighbour reference. For k = 1 they stand
    // at bytes 4 and 6 of a narrow entry and at 8 and 12 of a wide one.
    for (int k = 0; k < 3; ++k) {
        const int vertexAt = 2 * k * fieldBytes;
        const int referenceAt = vertexAt + fieldBytes;
        const uint32_t vertexBits = DecodeLE(entry + vertexAt, fieldBytes);
        const uint32_t referenceBits = DecodeLE(entry + referenceAt, fieldBytes);
        // Wide values are signed int32, narrow ones unsigned 16-bit.
        const int64_t vertexIndex = wide ? static_cast<int32_t>(vertexBits) : vertexBits;
        const int64_t reference = wide ? static_cast<int32_t>(referenceBits) : referenceBits;

        face.vertices[k] = CornerVertex(fields, object, k, vertexIndex, start + vertexAt);
        if (face.vertices[k] == nullptr) return false;
        // References are slot + 1, so faceSlots itself is allowed: with 10 slots, 10 names slot 9.
        // Whether that slot holds a face is settled later, in ResolveNeighbours.
        if (reference != 0 && (reference < 0 || reference > object.faceSlots())) {
            return fields.FailAt(start + referenceAt, DiagnosticCode::NeighbourReferenceOutside,
                                 {Num(k), Num(reference), Num(object.faceSlots())});
        }
        neighbours.references[k] = reference;
        neighbours.referenceOffsets[k] = start + referenceAt;
    }
    // A corner used twice would put the face twice in that vertex's face list.
    constexpr int kCornerPairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& [first, second] : kCornerPairs) {
        if (face.vertices[first] != face.vertices[second]) continue;
        return fields.FailAt(start + 2 * second * fieldBytes, DiagnosticCode::CornerRepeated,
                             {Num(face.vertices[first]->index)});
    }
    // Group and material are 2 bytes each in both forms and follow the six corner fields, at bytes
    // 12 and 14 when narrow, 24 and 26 when wide.
    const int groupAt = 6 * fieldBytes;
    FaceSlotMark& mark = object.faceMark(face);
    mark.group = static_cast<uint16_t>(DecodeLE(entry + groupAt, 2));
    mark.material = static_cast<uint16_t>(DecodeLE(entry + groupAt + 2, 2));
    if (!materials.Check(fields, mark.material, start + groupAt + 2)) return false;
    // Keeping the highest group is enough: if it is below groupCount, so are the others. The
    // strict comparison keeps the first face that used it for the fault.
    if (!highestGroup.any || mark.group > highestGroup.value) highestGroup.Note(mark.group, start + groupAt, fields);

    // Linking waits until nothing can fail any more, because ReadFaceEntry removes a refused face
    // and a vertex's list would keep a pointer to it.
    for (Vertex* corner : face.vertices) corner->PushFace(&face);
    pending.push_back(neighbours);
    return true;
}

// One face entry into `slot`; a refused entry leaves the slot empty.
bool ReadFaceEntry(FieldReader& fields, FieldBatch& batch, MeshObject& object, int32_t slot, bool wide,
                   std::vector<PendingNeighbours>& pending, FaceMaterialCheck& materials,
                   HighestIndexSeen& highestGroup) {
    Face& face = object.faces.Create(static_cast<size_t>(slot));
    if (FillFaceEntry(face, fields, batch, object, slot, wide, pending, materials, highestGroup)) return true;
    object.faces.Remove(static_cast<size_t>(slot)); // not linked into any face list yet
    return false;
}

// Vertices have to be read first, as faces are tied to their corners at once. pending gains one
// entry per accepted face, so its size later serves as the count of present faces.
bool ReadFaceSlots(FieldReader& fields, MeshObject& object, int32_t faceSlots, std::vector<PendingNeighbours>& pending,
                   FaceMaterialCheck& materials, HighestIndexSeen& highestGroup) {
    object.faces.resize(static_cast<size_t>(faceSlots));
    FieldBatch batch(fields);
    for (int32_t slot = 0; slot < faceSlots; ++slot) {
        slot += static_cast<int32_t>(batch.SkipZeroBytes(static_cast<size_t>(faceSlots - slot))); // empty slots
        if (slot == faceSlots) break;
        fields.SetItem(ItemKind::FaceSlot, slot);
        uint8_t tag = 0;
        if (!batch.ReadU8(tag, "tag")) return false;
        if (tag != kFaceWide && tag != kFaceNarrow) continue; // an empty slot, nothing follows
        if (!ReadFaceEntry(fields, batch, object, slot, tag == kFaceWide, pending, materials, highestGroup))
            return false;
    }
    fields.ClearItem();
    return true;
}

// A group is seven 4-byte fields, which puts splitCount at start + 4, faceCount at start + 20 and
// vertexCount at start + 24. splitCount keeps the file's number until ReadObjects has summed it.
bool ReadGroups(FieldReader& fields, MeshObject& object, int32_t groupCount) {
    object.groups.resize(static_cast<size_t>(groupCount));
    int64_t splitSum = 0;
    for (int32_t g = 0; g < groupCount; ++g) {
        fields.SetItem(ItemKind::Group, g);
        SplitGroup& group = object.groups[static_cast<size_t>(g)];
        const uint64_t start = fields.Position();
        if (!fields.ReadI32(group.anchorFace, "anchorFace") || !fields.ReadI32(group.splitCount, "splitCount") ||
            !fields.ReadI32(group.appliedIndex, "appliedIndex") ||
            !fields.ReadI32(group.reserved[0], "reserved") || !fields.ReadI32(group.reserved[1], "reserved") ||
            !fields.ReadI32(group.faceCount, "faceCount") || !fields.ReadI32(group.vertexCount, "vertexCount")) {
            return false;
        }
        group.appliedIndex = -1; // the file's value means nothing to a reader
        // The running sum is 64-bit and tested after each group, so it cannot overflow itself;
        // 2147483647 followed by 1 is refused at the second group. ReadObjects relies on this
        // limit when it narrows the sum to int32.
        splitSum += group.splitCount;
        if (group.splitCount < 0 || splitSum > std::numeric_limits<int32_t>::max()) {
            return fields.FailAt(start + 4,
                                 group.splitCount < 0 ? DiagnosticCode::SplitCountNegative
                                                      : DiagnosticCode::SplitTotalOverflow,
                                 {Num(group.splitCount)});
        }
        if (group.faceCount < 0 || group.faceCount > object.faceSlots()) {
            return fields.FailAt(start + 20, DiagnosticCode::GroupFaceCountOutside,
                                 {Num(group.faceCount), Num(object.faceSlots())});
        }
        if (group.vertexCount < 0 || group.vertexCount > object.vertexSlots()) {
            return fields.FailAt(start + 24, DiagnosticCode::GroupVertexCountOutside,
                                 {Num(group.vertexCount), Num(object.vertexSlots())});
        }
    }
    fields.ClearItem();
    return true;
}

// Turns slot numbers into pointers, which is possible only now that every face exists. Reference 0
// leaves neighbours[k] untouched as a boundary; reference 8 becomes the face in slot 7, and an
// empty slot 7 is a fault.
bool ResolveNeighbours(FieldReader& fields, MeshObject& object, const std::vector<PendingNeighbours>& pending) {
    for (const PendingNeighbours& entry : pending) {
        Face& face = *object.faces[static_cast<size_t>(entry.slot)];
        for (int k = 0; k < 3; ++k) {
            if (entry.references[k] == 0) continue;
            Face* neighbour = object.faces[static_cast<size_t>(entry.references[k] - 1)];
            if (neighbour == nullptr) {
                fields.SetItem(ItemKind::FaceSlot, entry.slot);
                return fields.FailAt(entry.referenceOffsets[k], DiagnosticCode::NeighbourEmpty,
                                     {Num(k), Num(entry.references[k] - 1)});
            }
            face.neighbours[k] = neighbour;
        }
    }
    return true;
}

// True when `other` names `face` back across the edge face.vertices[k] -> [k+1]
// (in either direction), as symmetric adjacency requires.
bool NamesBackAcrossEdge(const Face& face, int k, const Face& other) {
    const Vertex* a = face.vertices[k];
    const Vertex* b = face.vertices[(k + 1) % 3];
    // The search goes on when a match shares no edge k, as two faces may touch along more than one
    // edge. For corners A, B, C and D, B, A, edge 0 of the first is edge 1 of the second,
    // reversed.
    for (int j = 0; j < 3; ++j) {
        if (other.neighbours[j] != &face) continue;
        const Vertex* c = other.vertices[j];
        const Vertex* d = other.vertices[(j + 1) % 3];
        if ((a == c && b == d) || (a == d && b == c)) return true;
    }
    return false;
}

// Runs as a second pass because it reads the neighbour's own pointers, which ResolveNeighbours may
// not have filled while still on an earlier face. A boundary needs no partner and is passed over.
bool CheckAdjacency(FieldReader& fields, const MeshObject& object, const std::vector<PendingNeighbours>& pending) {
    for (const PendingNeighbours& entry : pending) {
        const Face& face = *object.faces[static_cast<size_t>(entry.slot)];
        for (int k = 0; k < 3; ++k) {
            const Face* neighbour = face.neighbours[k];
            if (neighbour == nullptr || NamesBackAcrossEdge(face, k, *neighbour)) continue;
            fields.SetItem(ItemKind::FaceSlot, entry.slot);
            return fields.FailAt(entry.referenceOffsets[k], DiagnosticCode::NeighbourNotMutual,
                                 {Num(k), Num(neighbour->index)});
        }
    }
    return true;
}

template <typename Slots>
int64_t CountPresent(const Slots& slots) {
    int64_t present = 0;
    for ([[maybe_unused]] const auto* element : slots.presentElements()) ++present;
    return present;
}

bool CheckActiveCount(FieldReader& fields, int32_t announced, int64_t present, uint64_t offset,
                      DiagnosticCode mismatch) {
    if (announced == present) return true;
    return fields.FailAt(offset, mismatch, {Num(announced), Num(present)});
}

} // namespace

// Overwrites without comparing; callers test the value first. The record is copied because the
// fault may be raised after the reader has gone on to other objects.
void HighestIndexSeen::Note(uint16_t index, uint64_t fieldOffset, const FieldReader& fields) {
    any = true;
    value = index;
    offset = fieldOffset;
    record = fields.CurrentRecord();
}

// While knownCount is negative the material count is not known, so the index is put aside and
// accepted for now. Once ReadSubChunks has set the count, a bad index is refused at its own face.
bool FaceMaterialCheck::Check(FieldReader& fields, uint16_t material, uint64_t fieldOffset) {
    if (knownCount < 0) {
        if (!unchecked.any || material > unchecked.value) unchecked.Note(material, fieldOffset, fields);
        return true;
    }
    if (material < knownCount) return true;
    return FailMaterial(fields, fieldOffset, fields.CurrentRecord(), material, knownCount, true);
}

// Settles what Check put aside, after the last sub-chunk. One comparison covers all those faces:
// if the highest index is 6, a count of 7 passes and a count of 6 fails.
bool FaceMaterialCheck::Finish(FieldReader& fields, int32_t materialCount, bool materialsChunkSeen) {
    if (!unchecked.any || unchecked.value < materialCount) return true;
    return FailMaterial(fields, unchecked.offset, unchecked.record, unchecked.value, materialCount, materialsChunkSeen);
}

// Counts are checked before anything is sized by them, and their positions are noted before the
// read so that a later fault can point back at the field. On success the groups still hold their
// announced splitCount for ReadObjects to add up.
bool ReadMeshObject(FieldReader& fields, int32_t objectIndex, MeshObject& object, FaceMaterialCheck& materials) {
    fields.SetRecord(RecordKind::Object, objectIndex);
    if (!fields.ReadName(object.name, "name")) return false;
    fields.NameRecord(object.name);

    int32_t vertexSlots = 0, activeVertices = 0;
    if (!fields.ReadI32(object.hasTexCoords, "hasTexCoords")) return false;
    const uint64_t vertexSlotsAt = fields.Position();
    if (!fields.ReadI32(vertexSlots, "vertexSlots")) return false;
    const uint64_t activeVerticesAt = fields.Position();
    if (!fields.ReadI32(activeVertices, "activeVertices")) return false;
    // Each slot takes at least its tag byte; faceSlots, activeFaces and groupCount follow.
    if (!fields.CheckCount(vertexSlots, vertexSlotsAt, 1, 12, "vertexSlots")) return false;
    if (!ReadVertexSlots(fields, object, vertexSlots)) return false;
    if (!CheckActiveCount(fields, activeVertices, CountPresent(object.vertices), activeVerticesAt,
                          DiagnosticCode::ActiveVerticesMismatch)) {
        return false;
    }
    object.activeVertices = activeVertices;

    int32_t faceSlots = 0, activeFaces = 0;
    const uint64_t faceSlotsAt = fields.Position();
    if (!fields.ReadI32(faceSlots, "faceSlots")) return false;
    const uint64_t activeFacesAt = fields.Position();
    if (!fields.ReadI32(activeFaces, "activeFaces")) return false;
    // The 4 bytes kept back are groupCount, which follows the last face slot.
    if (!fields.CheckCount(faceSlots, faceSlotsAt, 1, 4, "faceSlots")) return false;
    // Sized once for the faces announced (at most the slots, which the bytes were
    // checked to hold): growing it step by step would write twice as much fresh memory.
    std::vector<PendingNeighbours> pending;
    // activeFaces is not yet checked, so it is clamped: an announced 1000000 with 12 slots
    // reserves 12, and a negative one reserves 0.
    pending.reserve(static_cast<size_t>(std::clamp(activeFaces, 0, faceSlots)));
    HighestIndexSeen highestGroup;
    if (!ReadFaceSlots(fields, object, faceSlots, pending, materials, highestGroup)) return false;
    if (!CheckActiveCount(fields, activeFaces, static_cast<int64_t>(pending.size()), activeFacesAt,
                          DiagnosticCode::ActiveFacesMismatch)) {
        return false;
    }
    object.activeFaces = activeFaces;

    int32_t groupCount = 0;
    const uint64_t groupCountAt = fields.Position();
    if (!fields.ReadI32(groupCount, "groupCount")) return false;
    if (!fields.CheckCount(groupCount, groupCountAt, kGroupRecordBytes, 0, "groupCount")) return false;
    if (!ReadGroups(fields, object, groupCount)) return false;
    // Without groups a face's group index names nothing and is never used; with groups
    // it must name one, since refinement follows it.
    if (groupCount > 0 && highestGroup.any && highestGroup.value >= groupCount) {
        return fields.FailAtRecord(highestGroup.offset, highestGroup.record, DiagnosticCode::FaceGroupOutside,
                                   {Num(highestGroup.value), Num(groupCount)});
    }

    if (!ResolveNeighbours(fields, object, pending) || !CheckAdjacency(fields, object, pending)) return false;
    ComputeNormals(object);
    object.splitTotal = 0;
    object.appliedSplits = -1;
    return true;
}

} // namespace vistrel
