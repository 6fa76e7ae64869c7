#pragma once
// Why a 3DP file or one of its split records was refused: a code, the byte offset where
// the fault was found, the record it belongs to, and the values the text needs. The
// control words it from the string table in the user's language (text numbers 63100 +
// code, records 63250 + kind), so no reader puts words of one language into a line of
// another. Arguments are numbers and the format's own field names (`vertexSlots`,
// `leftOuter[0]`), which read the same in every language.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

enum class DiagnosticCode : uint16_t {
    // Chunk framing and field reads.
    ChunkTooDeep,            // most nesting
    ChunkHeaderCut,          // bytes there
    ChunkLengthBelowHeader,  // chunk type, length
    ChunkPastParent,         // chunk type, length, bytes left in the parent
    FieldCut,                // field, bytes needed, bytes left
    FieldUnreadable,         // field
    NameUnterminated,        // field
    NameTooLong,             // field, most bytes
    CountNegative,           // field, count
    CountTooLarge,           // field, count, bytes needed, bytes left
    // The scene chunk and its lists.
    SceneChunkTooShort,      // length, least length
    SceneChunkPastEnd,       // length, bytes there
    SecondSubChunk,          // chunk type
    MapNameUnterminated,     // (none)
    // Faces, vertices and groups of an object.
    MaterialWithoutChunk,    // material
    MaterialWithoutMaterials, // material
    MaterialOutside,         // material, highest material, material count
    CornerVertexOutside,     // corner, vertex index, vertex slots
    CornerVertexEmpty,       // corner, vertex slot
    CornerRepeated,          // vertex slot
    NeighbourReferenceOutside, // corner, reference, face slots
    NeighbourEmpty,          // corner, face slot
    NeighbourNotMutual,      // corner, face slot
    SplitCountNegative,      // splitCount
    SplitTotalOverflow,      // splitCount
    GroupFaceCountOutside,   // faceCount, face slots
    GroupVertexCountOutside, // vertexCount, vertex slots
    ActiveVerticesMismatch,  // activeVertices, present vertices
    ActiveFacesMismatch,     // activeFaces, present faces
    FaceGroupOutside,        // group, group count
    // A split record against the scene and its mesh.
    SplitObjectOutside,      // object index, object count
    SplitGroupOutside,       // group index, group count, object index
    SplitMovesTooMany,       // moved faces, most moved faces
    SplitPayloadNarrow,      // payload bytes, moved faces, bytes expected
    SplitPayloadWide,        // payload bytes, moved faces, bytes expected
    SplitMaterialOutside,    // field, material, material count
    SplitMovedCountMismatch, // moved-face count, entries
    SplitCornerOutside,      // field, corner
    SplitVertexOutside,      // field, vertex slot, vertex slots
    SplitFaceOutside,        // field, face slot, face slots
    SplitSlotEmpty,          // field, slot
    SplitSlotOccupied,       // field, slot
    SplitNewFacesShareSlot,  // face slot
    SplitNewVertexIsSplit,   // vertex slot
    SplitSideIsSplitVertex,  // field, vertex slot
    SplitSidesAlike,         // vertex slot
    SplitMovedLacksVertex,   // moved face, split vertex
    SplitMovedTwice,         // moved face
    SplitOuterLacksCorners,  // field, face slot, split vertex, side field, side vertex
    SplitOuterNotAdjacent,   // side, face slot, face slot, split vertex, side vertex
    SplitMovesNoFaces,       // (none)
    SplitOuterNotMoved,      // field, face slot
    SplitOuterMoved,         // field, face slot
    SplitMovedNotFan,        // moved face, face across, split vertex, other vertex
    SplitMovedNotListed,     // moved face, split vertex
    UndoCornersChanged,      // field, face slot, vertex, vertex, corner, corner
    UndoPartnerLost,         // field, face slot, other new face, corner
    UndoOuterLost,           // field, face slot
    UndoOuterNotDistinct,    // field, face slot
    UndoOuterNotHeldOnce,    // field, face slot
};
inline constexpr int kDiagnosticCodeCount = static_cast<int>(DiagnosticCode::UndoOuterNotHeldOnce) + 1;

// The record a fault belongs to, from the outermost in: a list or one of its entries
// (numbered, and named once its name has been read), and the item within it.
enum class RecordKind : uint8_t {
    None,            // the file header
    SceneChunk,
    CamerasChunk,
    Camera,          // index, name
    LightsChunk,
    Light,           // index, name
    MaterialsChunk,
    Material,        // index, name
    ObjectsChunk,
    Object,          // index, name
    SplitRecord,     // index
};
enum class ItemKind : uint8_t { None, VertexSlot, FaceSlot, Group, MapSlot };
inline constexpr int kRecordKindCount = static_cast<int>(RecordKind::SplitRecord) + 1;
inline constexpr int kItemKindCount = static_cast<int>(ItemKind::MapSlot) + 1;

struct DiagnosticRecord {
    RecordKind kind = RecordKind::None;
    int64_t index = 0;
    bool named = false;
    std::string name;
    ItemKind item = ItemKind::None;
    int64_t itemIndex = 0;

    bool operator==(const DiagnosticRecord&) const = default;
};

// A record of `kind`, numbered `index`, with no name and no item yet.
inline DiagnosticRecord RecordOf(RecordKind kind, int64_t index = 0) {
    DiagnosticRecord record;
    record.kind = kind;
    record.index = index;
    return record;
}

struct Diagnostic {
    DiagnosticCode code = DiagnosticCode::FieldUnreadable;
    uint64_t offset = 0; // byte offset in the file
    DiagnosticRecord record;
    std::vector<std::string> arguments;

    // The code, place and arguments as one line for logs and test failures, e.g.
    // "3DP problem 17 at byte 120 (record 9 #1 "Box", item 2 #17): 0, 99, 8". Users get the
    // string table's text instead.
    std::string ToString() const;
};

// A name from a file, quoted for a message; bytes that are not printable ASCII are shown
// as \xNN so a file cannot put control characters into a terminal or log.
std::string QuoteName(std::string_view name);

} // namespace vistrel
