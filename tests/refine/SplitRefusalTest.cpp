// Malformed split records and stale undos are refused with a reason, and the scene is
// left exactly as it was (compared as a complete dump of the mesh and its chains).

#include "support/DiagnosticWords.h"
#include "refine/Refinement.h"
#include "refine/internal/RefinementSteps.h"
#include "support/MeshChecks.h"
#include "support/SplitFixture.h"
#include "RefineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vistrel::testing {
namespace {

// The mesh a record is checked against: the icosphere's base with the splits before
// the chosen one applied.
struct RecordContext {
    // Both references are borrowed: the test builds this context as a temporary for the mutation
    // call, so a mutation may read through it but must not keep it.
    const KnownSplitMesh& known;
    const MeshObject& object;
    size_t splitIndex;

    // Next(0) is the chosen record itself. Next(1) is the split after it, not applied yet, so the
    // vertex and face slots it would fill are still empty; the "Empty" cases borrow those slot
    // numbers. The caller must make sure that the later record exists.
    const VertexSplit& Next(size_t ahead) const { return known.splits[splitIndex + ahead].record; }
    // A present face that does not use the vertex.
    int32_t FaceWithout(int32_t vertexSlot) const {
        // Slots are scanned from the lowest up and empty ones are skipped. CornerOf gives a
        // negative number when the vertex is no corner of the face, so the first such face wins;
        // -1 means that every present face uses the vertex.
        for (const auto& face : object.faces)
            if (face && face->CornerOf(object.vertexAt(vertexSlot)) < 0) return face->index;
        return -1;
    }
    // A present vertex that is neither the split vertex nor one of its neighbours.
    int32_t FarVertex(int32_t vertexSlot) const {
        const Vertex* split = object.vertexAt(vertexSlot);
        // A vertex is near when it is a corner of some face in the split vertex's face list, as
        // two vertices of one triangle share an edge. The first vertex that shares no face is
        // returned, or -1 if there is none.
        for (const Vertex* vertex : object.vertices) {
            if (!vertex || vertex == split) continue;
            bool near = false;
            for (const FaceNode* node = split->faceList; node != nullptr; node = node->next)
                near |= node->face()->CornerOf(vertex) >= 0;
            if (!near) return vertex->index;
        }
        return -1;
    }
};

using Mutation = std::function<void(VertexSplit&, const RecordContext&)>;

// One malformed record or call. The table fills these members by position, so their order matters
// and a new member belongs at the end; trailing members left out keep the defaults below, which
// describe an otherwise correct call.
struct RecordCase {
    const char* name;
    const char* reason; // a part of the refusal text
    Mutation mutate;
    // Cases the mesh checks see (so ApplyNextSplit must refuse them too); the others
    // concern only the wire and the scene.
    bool meshCheck = true;
    int32_t objectIndex = 0;
    // Empty means the group the fixture's split belongs to.
    std::optional<int32_t> groupIndex = std::nullopt;
    // A moved-face count to pass in place of the record's own. The payload is resized to agree
    // with it, so that the count is refused and not the length.
    std::optional<uint16_t> headCount = std::nullopt;
    // Bytes added to the finished payload, or cut from its end when negative.
    int payloadSizeChange = 0;
    bool needsLongFan = false; // pick a split that moves at least three faces
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// Leaves the record correct, for cases where the fault lies in the call's indices, count or
// payload length.
void Keep(VertexSplit&, const RecordContext&) {}

// Numbers sit on the edge where they can: with 42 vertex slots the valid indices are 0 to 41, so
// 42 is the first refused, and likewise 80 for the faces and 3 for the materials. Each reason is
// specific enough to show which check refused the record, so rewording a diagnostic can fail a
// case here.
const RecordCase kRecordCases[] = {
    {"ObjectIndexNegative", "object index -1 is outside the 1 objects", Keep, false, -1},
    {"ObjectIndexPastEnd", "object index 1 is outside", Keep, false, 1},
    {"GroupIndexNegative", "group index -1 is outside", Keep, false, 0, -1},
    {"GroupIndexPastEnd", "group index 1 is outside the 1 groups", Keep, false, 0, 1},
    {"MoreThan32767MovedFaces", "more than 32767", Keep, false, 0, std::nullopt, uint16_t(32768)},
    {"ShortPayload", "payload has", Keep, false, 0, std::nullopt, std::nullopt, -1},
    {"LongPayload", "payload has", Keep, false, 0, std::nullopt, std::nullopt, 1},
    {"LeftMaterialMissing", "leftMaterial 3 is not below the 3 materials",
     [](VertexSplit& r, const RecordContext&) { r.leftMaterial = 3; }, false},
    {"RightMaterialMissing", "rightMaterial 65535",
     [](VertexSplit& r, const RecordContext&) { r.rightMaterial = 65535; }, false},
    {"LeftCornerThree", "leftCorner 3 is not 0, 1 or 2", [](VertexSplit& r, const RecordContext&) { r.leftCorner = 3; }},
    {"RightCornerNegative", "rightCorner -1", [](VertexSplit& r, const RecordContext&) { r.rightCorner = -1; }},
    {"SplitVertexPastSlots", "splitVertex 42 is outside the 42 vertex slots",
     [](VertexSplit& r, const RecordContext&) { r.splitVertex = 42; }},
    {"SplitVertexEmpty", "is an empty slot", [](VertexSplit& r, const RecordContext& c) { r.splitVertex = c.Next(1).newVertex; }},
    {"LeftVertexEmpty", "leftVertex", [](VertexSplit& r, const RecordContext& c) { r.leftVertex = c.Next(1).newVertex; }},
    {"RightVertexPastSlots", "rightVertex 65535 is outside",
     [](VertexSplit& r, const RecordContext&) { r.rightVertex = 65535; }},
    {"NewVertexOccupied", "newVertex slot", [](VertexSplit& r, const RecordContext&) { r.newVertex = r.leftVertex; }},
    {"NewVertexPastSlots", "newVertex 60000 is outside", [](VertexSplit& r, const RecordContext&) { r.newVertex = 60000; }},
    {"LeftFaceOccupied", "leftFace slot", [](VertexSplit& r, const RecordContext&) { r.leftFace = r.leftOuter[0]; }},
    {"RightFaceOccupied", "rightFace slot", [](VertexSplit& r, const RecordContext&) { r.rightFace = r.rightOuter[1]; }},
    {"RightFacePastSlots", "rightFace 80 is outside the 80 face slots",
     [](VertexSplit& r, const RecordContext&) { r.rightFace = 80; }},
    {"NewFacesShareASlot", "leftFace and rightFace share slot",
     [](VertexSplit& r, const RecordContext&) { r.rightFace = r.leftFace; }},
    {"LeftOuterEmpty", "leftOuter[0] ", [](VertexSplit& r, const RecordContext& c) { r.leftOuter[0] = c.Next(1).leftFace; }},
    {"RightOuterPastSlots", "rightOuter[1] 4000 is outside",
     [](VertexSplit& r, const RecordContext&) { r.rightOuter[1] = 4000; }},
    {"LeftOuterPairNotAdjacent", "are not adjacent across the edge",
     [](VertexSplit& r, const RecordContext&) { r.leftOuter[1] = r.leftOuter[0]; }},
    {"LeftOuterFromTheRightSide", "as corners",
     [](VertexSplit& r, const RecordContext&) { r.leftOuter[0] = r.rightOuter[0]; r.leftOuter[1] = r.rightOuter[1]; }},
    {"LeftOuterSwapped", "leftOuter[0] face",
     [](VertexSplit& r, const RecordContext&) { std::swap(r.leftOuter[0], r.leftOuter[1]); }},
    {"RightOuterSwapped", "rightOuter[0] face",
     [](VertexSplit& r, const RecordContext&) { std::swap(r.rightOuter[0], r.rightOuter[1]); }},
    {"LeftVertexIsTheSplitVertex", "leftVertex is splitVertex",
     [](VertexSplit& r, const RecordContext&) { r.leftVertex = r.splitVertex; }},
    {"LeftAndRightVertexAlike", "leftVertex and rightVertex are both",
     [](VertexSplit& r, const RecordContext&) { r.rightVertex = r.leftVertex; }},
    {"LeftVertexAwayFromTheEdge", "does not have splitVertex",
     [](VertexSplit& r, const RecordContext& c) { r.leftVertex = c.FarVertex(r.splitVertex); }},
    {"MovedFaceWithoutSplitVertex", "does not have splitVertex",
     [](VertexSplit& r, const RecordContext& c) { r.movedFaces.back() = c.FaceWithout(r.splitVertex); }},
    {"MovedFaceListedTwice", "is listed twice",
     [](VertexSplit& r, const RecordContext&) { r.movedFaces.push_back(r.movedFaces.front()); }},
    {"MovedFaceEmpty", "movedFaces ", [](VertexSplit& r, const RecordContext& c) { r.movedFaces.push_back(c.Next(1).rightFace); }},
    {"MovedFacePastSlots", "movedFaces 65535 is outside",
     [](VertexSplit& r, const RecordContext&) { r.movedFaces.push_back(65535); }},
    {"MovedFacesNoFan", "which does not move with it",
     [](VertexSplit& r, const RecordContext&) {
         // Drop a moved face that is neither outer face: the fan then has a gap.
         for (size_t i = 0; i < r.movedFaces.size(); ++i)
             if (r.movedFaces[i] != r.leftOuter[0] && r.movedFaces[i] != r.rightOuter[1]) {
                 // At most two of the moved faces are the outer faces skipped above, so a split
                 // that moves three or more has one to drop; that is why this case sets
                 // needsLongFan. Returning at once matters, since the erase shifts the later
                 // entries and a second removal would make a different fault.
                 r.movedFaces.erase(r.movedFaces.begin() + long(i));
                 return;
             }
     },
     true, 0, std::nullopt, std::nullopt, 0, true},
};

class RecordRefusalTest : public ::testing::TestWithParam<RecordCase> {};

// Sends one malformed record by two ways: first as a received payload, then, for faults the mesh
// checks can see, as a record already linked in the chain. Both must give the expected reason and
// leave the dump as it was.
TEST_P(RecordRefusalTest, IsRefusedWithTheMeshUnchanged) {
    const RecordCase& c = GetParam();
    const KnownSplitMesh& known = CachedIcosphere();
    // The material cases rely on this count: 3 is the first index not below it, and their expected
    // text names it.
    ASSERT_EQ(MaterialsNeeded(known), 3);
    size_t index = 0;
    // Finds the first split that moves at least three faces. If there is none the loop stops on
    // the last split, and the assertion below then fails; the same assertion guarantees the record
    // that Next(1) reads.
    if (c.needsLongFan)
        while (index + 1 < known.splits.size() && known.splits[index].record.movedFaces.size() < 3) ++index;
    ASSERT_LT(index + 1, known.splits.size());

    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    // A record fits only the mesh its predecessors leave behind, so the earlier splits go in
    // first. Without them a refusal could come from a missing neighbour and not from the mutation.
    for (size_t i = 0; i < index; ++i) ASSERT_TRUE(Receive(*scene, known.splits[i]));

    // A copy, because the cached fixture is shared and must keep its correct records.
    VertexSplit record = known.splits[index].record;
    c.mutate(record, RecordContext{known, object, index});
    // Mutations add or erase moved faces without touching the count. Setting it again here keeps
    // list and count in step, so that the mutation's own fault is the one met.
    record.movedFaceCount = uint16_t(record.movedFaces.size());
    std::vector<uint8_t> payload = EncodeSplitPayload(record, object.usesWideIndices());
    const uint16_t headCount = c.headCount.value_or(record.movedFaceCount);
    if (c.headCount) payload.resize(size_t(SplitPayloadSize(object, headCount)));
    payload.resize(size_t(int64_t(payload.size()) + c.payloadSizeChange));

    const std::string before = DumpMeshState(object);
    Diagnostic refusal;
    EXPECT_FALSE(ReceiveSplit(*scene, c.objectIndex, c.groupIndex.value_or(known.splits[index].groupIndex), headCount,
                              payload, &refusal));
    // Being refused is not enough: the text must hold the case's reason, or a record turned down
    // by some other check would pass unnoticed.
    EXPECT_NE(EnglishProblem(refusal).find(c.reason), std::string::npos) << "refusal: " << EnglishProblem(refusal);
    EXPECT_EQ(DumpMeshState(object), before);
    if (!c.meshCheck) return;

    // The same record met in the chain (a re-apply) is refused the same way.
    SplitGroup& group = object.groups[size_t(known.splits[index].groupIndex)];
    // The record is linked by hand because ReceiveSplit has just refused it. It goes right after
    // the current split, where the next apply looks; when no split is applied yet, currentSplit is
    // null and the record becomes the group's first.
    VertexSplit* linked = &group.records.Append(VertexSplit(record));
    linked->prev = group.currentSplit;
    (group.currentSplit ? group.currentSplit->next : group.firstSplit) = linked;
    // The dump covers the chains too, so a new one is needed now that the record is linked.
    const std::string chained = DumpMeshState(object);
    // Cleared so that the text checked next cannot be left over from the first refusal.
    refusal = Diagnostic{};
    EXPECT_FALSE(TryApplyNextSplit(object, known.splits[index].groupIndex, &refusal));
    EXPECT_NE(EnglishProblem(refusal).find(c.reason), std::string::npos) << "refusal: " << EnglishProblem(refusal);
    EXPECT_FALSE(ApplyNextSplit(object, known.splits[index].groupIndex));
    EXPECT_EQ(DumpMeshState(object), chained);
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Malformed, RecordRefusalTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Undo of a record the mesh no longer matches ---------------------------------

struct UndoCase {
    const char* name;
    const char* reason;
    // Gets the object after one split and that split's record as it stands in the chain, so a
    // change to either is what the undo will meet.
    std::function<void(MeshObject&, VertexSplit&, const VertexSplit& following)> tamper;
};

void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

// Some cases damage the mesh and some the record; either way the two no longer agree, and the undo
// has to notice before it changes anything.
const UndoCase kUndoCases[] = {
    {"LeftFaceGone", "leftFace ",
     // An emptied slot keeps its element's memory, so the neighbours' pointers stay readable.
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) { o.faces.Remove(size_t(r.leftFace)); }},
    {"RightFaceGone", "rightFace ",
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) { o.faces.Remove(size_t(r.rightFace)); }},
    {"NewVertexGone", "newVertex ",
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) { o.vertices.Remove(size_t(r.newVertex)); }},
    {"RecordCornerChanged", "no longer has vertices",
     [](MeshObject&, VertexSplit& r, const VertexSplit&) { r.leftCorner = int8_t((r.leftCorner + 1) % 3); }},
    {"RecordCornerOutOfRange", "rightCorner 5", [](MeshObject&, VertexSplit& r, const VertexSplit&) { r.rightCorner = 5; }},
    {"RecordSplitVertexChanged", "no longer has vertices",
     [](MeshObject&, VertexSplit& r, const VertexSplit&) { r.splitVertex = r.leftVertex; }},
    {"CornersSwapped", "no longer has vertices",
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) {
         // The face keeps its three vertices and only their order changes, so a check that merely
         // looked for the vertices would miss it. The modulo wraps the corner: after 2 comes 0.
         Face& left = *o.faces[size_t(r.leftFace)];
         std::swap(left.vertices[r.leftCorner], left.vertices[(r.leftCorner + 1) % 3]);
     }},
    {"OuterNeighbourLost", "lost an outer neighbour",
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) {
         // Corner plus 2, modulo 3, is the corner before: 1 gives 0, and 0 gives 2.
         o.faces[size_t(r.rightFace)]->neighbours[(r.rightCorner + 2) % 3] = nullptr;
     }},
    {"NewFacesApart", "no longer borders face",
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) {
         o.faces[size_t(r.leftFace)]->neighbours[r.leftCorner] = o.faces[size_t(r.leftOuter[0])];
     }},
    {"OuterNeighbourHoldsItTwice", "exactly once",
     [](MeshObject& o, VertexSplit& r, const VertexSplit&) {
         // The outer face already links to the left face once. The first link that differs is
         // overwritten and the loop stops, which makes exactly two.
         Face& outer = *o.faces[size_t(r.leftOuter[1])];
         Face* left = o.faces[size_t(r.leftFace)];
         for (auto& n : outer.neighbours)
             if (n != left) { n = left; break; }
     }},
};

class UndoRefusalTest : public ::testing::TestWithParam<UndoCase> {};

// Applies the first split, damages the result and asks for the undo, once with a reason and once
// without. The dump is taken after the damage, so the refusal must neither repair it nor add to
// it.
TEST_P(UndoRefusalTest, IsRefusedWithTheMeshUnchanged) {
    const KnownSplitMesh& known = CachedIcosphere();
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    ASSERT_TRUE(Receive(*scene, known.splits[0]));
    GetParam().tamper(object, *object.groups[0].currentSplit, known.splits[1].record);

    const std::string before = DumpMeshState(object);
    Diagnostic refusal;
    EXPECT_FALSE(TryUndoSplit(object, 0, &refusal));
    EXPECT_NE(EnglishProblem(refusal).find(GetParam().reason), std::string::npos)
        << "refusal: " << EnglishProblem(refusal);
    EXPECT_FALSE(UndoSplit(object, 0));
    EXPECT_EQ(DumpMeshState(object), before);
}

INSTANTIATE_TEST_SUITE_P(Stale, UndoRefusalTest, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vistrel::testing
