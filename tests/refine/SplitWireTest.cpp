// The payload's two wire forms: layout, sizes, unsigned widening, and which objects
// use which form.

#include "refine/Refinement.h"
#include "refine/SplitWire.h"
#include "support/MeshChecks.h"
#include "support/SplitFixture.h"
#include "RefineTestSupport.h"

#include <gtest/gtest.h>

namespace vistrel::testing {
namespace {

// Builds a record whose ten indices and three moved faces all differ, so that two fields swapped
// on the wire cannot go unseen. The larger values are chosen for the width of the form under test.
VertexSplit DistinctRecord(bool wide) {
    VertexSplit r;
    // Two different bytes show the byte order: 0x0102 is sent as 02 then 01. The right material's
    // 0xFFFE has its top bit set, so reading it as signed would show.
    r.leftMaterial = 0x0102;
    r.rightMaterial = 0xFFFE;
    r.leftCorner = 2;
    r.rightCorner = 1;
    r.priority = 3.5f;
    r.deltaTexCoord[0] = -0.25f;
    r.deltaTexCoord[1] = 0.125f;
    r.delta = {1.5f, -2.0f, 1e-3f};
    // 65535 in the narrow form must stay 65535, not become -1.
    r.splitVertex = wide ? 0x01020304 : 65535;
    r.newVertex = wide ? 70000 : 40000;
    r.leftVertex = 3;
    // 32768 is the smallest 16-bit value with the top bit set, and must not turn negative in the
    // narrow form. The wide form carries full signed 32-bit values, so -2 must come back as -2.
    r.rightVertex = wide ? -2 : 32768;
    r.leftFace = 5;
    r.rightFace = 6;
    r.leftOuter[0] = 7;
    // 65536 has only zeros in its low 16 bits, so a wide index cut to 16 bits would come back as
    // 0.
    r.leftOuter[1] = wide ? 65536 : 65534;
    r.rightOuter[0] = 9;
    r.rightOuter[1] = 10;
    // The 0 at the end is an ordinary face slot: the list is ended by its count, not by a marker.
    r.movedFaces = {11, wide ? 123456 : 54321, 0};
    r.movedFaceCount = 3;
    return r;
}

// Encodes and decodes the same record in both forms. Floats are compared exactly, since their bits
// are carried over and not computed anew.
TEST(SplitWire, BothFormsDecodeEveryField) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        const VertexSplit sent = DistinctRecord(wide);
        const std::vector<uint8_t> payload = EncodeSplitPayload(sent, wide);
        // For three moved faces this is 50 + 3 * 2 = 56 bytes in the narrow form and 70 + 3 * 4 =
        // 82 in the wide one.
        ASSERT_EQ(int64_t(payload.size()), SplitPayloadBytes(3, wide));

        VertexSplit got;
        VertexSplit marker;
        got.next = &marker; // chain links are not the payload's business
        ASSERT_TRUE(DecodeSplitPayload(payload, 3, wide, got));
        EXPECT_EQ(got.next, &marker);
        EXPECT_EQ(got.movedFaceCount, 3);
        EXPECT_EQ(got.leftMaterial, sent.leftMaterial);
        EXPECT_EQ(got.rightMaterial, sent.rightMaterial);
        EXPECT_EQ(got.leftCorner, sent.leftCorner);
        EXPECT_EQ(got.rightCorner, sent.rightCorner);
        EXPECT_EQ(got.priority, sent.priority);
        EXPECT_EQ(got.deltaTexCoord[0], sent.deltaTexCoord[0]);
        EXPECT_EQ(got.deltaTexCoord[1], sent.deltaTexCoord[1]);
        EXPECT_EQ(got.delta, sent.delta);
        const int32_t sentIndices[10] = {sent.splitVertex, sent.newVertex, sent.leftVertex, sent.rightVertex,
                                         sent.leftFace, sent.rightFace, sent.leftOuter[0], sent.leftOuter[1],
                                         sent.rightOuter[0], sent.rightOuter[1]};
        const int32_t gotIndices[10] = {got.splitVertex, got.newVertex, got.leftVertex, got.rightVertex,
                                        got.leftFace, got.rightFace, got.leftOuter[0], got.leftOuter[1],
                                        got.rightOuter[0], got.rightOuter[1]};
        for (int k = 0; k < 10; ++k) EXPECT_EQ(gotIndices[k], sentIndices[k]) << "index " << k;
        EXPECT_EQ(got.movedFaces, sent.movedFaces);
    }
}

// The encoder the writer uses gives, head and payload, the bytes of the test's own
// layout builder, and its head reads back as written.
TEST(SplitWire, TheRecordEncoderWritesTheLayoutTheDecoderReads) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        const VertexSplit sent = DistinctRecord(wide);
        std::vector<uint8_t> encoded = {0xAA}; // appended to, not replaced
        EncodeSplitRecord(7, 0x01020304, sent, wide, encoded);
        // One byte already there, the 10-byte head and the payload: 1 + 10 + 56 = 67 bytes narrow,
        // 1 + 10 + 82 = 93 wide.
        ASSERT_EQ(int64_t(encoded.size()), 1 + kSplitHeadBytes + SplitPayloadBytes(3, wide));
        const SplitRecordHead head = ReadSplitRecordHead(encoded.data() + 1);
        EXPECT_EQ(head.objectIndex, 7);
        EXPECT_EQ(head.groupIndex, 0x01020304);
        EXPECT_EQ(head.movedFaceCount, 3);
        const std::vector<uint8_t> payload(encoded.begin() + 1 + kSplitHeadBytes, encoded.end());
        EXPECT_EQ(payload, EncodeSplitPayload(sent, wide));
    }
}

// PayloadSlotIndex reads a single index from the raw bytes without decoding the record. Positions
// 0 to 9 are the fixed indices in wire order and the moved faces follow from 10 on, so narrow
// position 10 sits at byte 30 + 10 * 2 = 50.
TEST(SplitWire, SlotsReadFromThePayloadAreTheDecodedOnes) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        const VertexSplit sent = DistinctRecord(wide);
        const std::vector<uint8_t> payload = EncodeSplitPayload(sent, wide);
        const int32_t slots[] = {sent.splitVertex, sent.newVertex, sent.leftVertex, sent.rightVertex,
                                 sent.leftFace, sent.rightFace, sent.leftOuter[0], sent.leftOuter[1],
                                 sent.rightOuter[0], sent.rightOuter[1], sent.movedFaces[0], sent.movedFaces[1],
                                 sent.movedFaces[2]};
        for (size_t position = 0; position < std::size(slots); ++position)
            EXPECT_EQ(PayloadSlotIndex(payload, position, wide), slots[position]) << "position " << position;
    }
}

TEST(SplitWire, NarrowLayoutSitsAtItsOffsets) {
    // Offsets within the payload are those of the record minus its 10-byte head.
    const std::vector<uint8_t> p = EncodeSplitPayload(DistinctRecord(false), false);
    // 30 bytes of materials, corners and floats, then ten 2-byte indices, then three 2-byte moved
    // faces: 30 + 20 + 6.
    ASSERT_EQ(p.size(), 56u);
    EXPECT_EQ(p[0], 0x02); // leftMaterial, little-endian
    EXPECT_EQ(p[1], 0x01);
    EXPECT_EQ(p[4], 2); // leftCorner
    EXPECT_EQ(p[5], 1); // rightCorner
    // The priority fills bytes 6 to 9, lowest byte first, so its top byte comes last.
    EXPECT_EQ(p[6 + 3], 0x40); // priority 3.5f = 0x40600000
    EXPECT_EQ(p[30], 0xFF);    // splitVertex 65535
    EXPECT_EQ(p[31], 0xFF);
    EXPECT_EQ(p[50], 11); // first moved face
    EXPECT_EQ(p[51], 0);
}

// The length must match the count and the form exactly: 81 and 83 bytes are both refused where 82
// are due. The 77 shows that a failed decode leaves the caller's split vertex alone.
TEST(SplitWire, WrongSizesAreNotDecoded) {
    const VertexSplit sent = DistinctRecord(true);
    std::vector<uint8_t> payload = EncodeSplitPayload(sent, true);
    for (const int64_t delta : {-1, 1}) {
        std::vector<uint8_t> bytes = payload;
        bytes.resize(size_t(int64_t(bytes.size()) + delta));
        VertexSplit untouched;
        untouched.splitVertex = 77;
        EXPECT_FALSE(DecodeSplitPayload(bytes, 3, true, untouched)) << delta;
        EXPECT_EQ(untouched.splitVertex, 77);
    }
    VertexSplit record;
    EXPECT_FALSE(DecodeSplitPayload(payload, 3, false, record)) << "a wide payload is no narrow one";
}

// The form depends on how many slots the arrays have, not on how many are filled; these objects
// have no elements put in at all. One array with 65536 slots is enough to make every index wide,
// as the 65536 x 4 and 4 x 65536 cases show.
TEST(SplitWire, PayloadSizeFollowsTheObjectsSlotCounts) {
    struct Case { int32_t vertexSlots, faceSlots; uint16_t n; int64_t bytes; };
    const Case cases[] = {
        {0, 0, 0, 50},           {65535, 65535, 0, 50},  {65535, 65535, 32767, 50 + 2 * 32767},
        {65536, 4, 0, 70},       {4, 65536, 1, 74},      {65536, 65536, 32767, 70 + 4 * 32767},
    };
    for (const Case& c : cases) {
        MeshObject object;
        object.vertices.resize(size_t(c.vertexSlots));
        object.faces.resize(size_t(c.faceSlots));
        EXPECT_EQ(SplitPayloadSize(object, c.n), c.bytes) << c.vertexSlots << " x " << c.faceSlots << ", n " << c.n;
    }
}

// Objects at the edge between the forms, with the highest slot of each array in use.
TEST(SplitWire, ObjectsAtTheFormBoundaryRefineThroughTheirOwnForm) {
    // Pads a small mesh to each side of the limit and refines it fully, trying the wrong form
    // before each split. The pair v and f keeps one array at its own small size, so that each
    // array alone is seen to force the wide form.
    const KnownSplitMesh& octahedron = CachedOctahedronUv();
    const int32_t v = int32_t(octahedron.full.vertices.size()), f = int32_t(octahedron.full.faces.size());
    struct Case { int32_t vertexSlots, faceSlots; bool wide; };
    const Case cases[] = {{65535, 65535, false}, {65536, f, true}, {v, 65536, true}, {65536, 65536, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertexSlots) + " x " + std::to_string(c.faceSlots));
        const KnownSplitMesh known = PadSlots(octahedron, c.vertexSlots, c.faceSlots);
        // These two checks make sure that the padding really moved the first split's new elements
        // into the last slots; otherwise the largest indices would never be sent.
        ASSERT_EQ(known.splits[0].record.newVertex, c.vertexSlots - 1);
        ASSERT_EQ(known.splits[0].record.leftFace, c.faceSlots - 1);
        auto scene = BaseScene(known);
        MeshObject& object = *scene->objects[0];
        ASSERT_EQ(object.usesWideIndices(), c.wide);

        if (c.wide) { // 32-bit indices can be negative; they are refused like any other out of range
            // Changed in a copy, as the correct split is still to be sent in the loop below.
            FixtureSplit negative = known.splits[0];
            negative.record.splitVertex = -5;
            const std::string before = DumpMeshState(object);
            Diagnostic refusal;
            EXPECT_FALSE(Receive(*scene, negative, &refusal));
            EXPECT_EQ(refusal.code, DiagnosticCode::SplitVertexOutside) << refusal.ToString();
            EXPECT_EQ(refusal.arguments.at(1), "-5") << refusal.ToString();
            EXPECT_EQ(DumpMeshState(object), before);
        }
        for (const FixtureSplit& split : known.splits) {
            // The other form's bytes are refused before anything changes.
            const std::string before = DumpMeshState(object);
            const std::vector<uint8_t> otherForm = EncodeSplitPayload(split.record, !c.wide);
            Diagnostic refusal;
            // The count is right and only the form is wrong. For the same count the two lengths
            // never agree, 50 + 2n against 70 + 4n, so the length alone gives the wrong form away.
            EXPECT_FALSE(ReceiveSplit(*scene, 0, split.groupIndex, uint16_t(split.record.movedFaces.size()), otherForm,
                                      &refusal));
            // The code names the form the object expects, not the one that was sent.
            EXPECT_EQ(refusal.code, c.wide ? DiagnosticCode::SplitPayloadWide : DiagnosticCode::SplitPayloadNarrow)
                << refusal.ToString();
            EXPECT_EQ(DumpMeshState(object), before);

            ASSERT_TRUE(Receive(*scene, split, &refusal)) << refusal.ToString();
        }
        // The refused payloads in between must have left no trace: after the last split the object
        // has to match the full mesh.
        EXPECT_EQ(DescribeDifference(object, known.full, 0.0f), "");
        EXPECT_EQ(CheckMeshInvariants(object), "");
    }
}

} // namespace
} // namespace vistrel::testing
