// A stream large enough for the parallel receiver, over the scripted host: the mesh and
// the report of a refused record are those of the one-record-at-a-time path.

#include "download/StreamFixture.h"

#include "refine/ParallelSplits.h"
#include "refine/Refinement.h"
#include "scene/LittleEndian.h"

#include "ConvertToFile.h"
#include "ProceduralMeshes.h"


namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ConvertedTorus() { return ConvertToFile({TorusMesh(60, 40, true)}); }

// What streaming `file` in pieces of `pieceSize` leaves: the mesh dump (face lists in slot
// order when `sortLists`), the splits applied and the errors reported.
struct Streamed {
    std::string mesh;
    int32_t applied = 0;
    std::vector<std::string> errors;
};

Streamed Stream(const Bytes& file, size_t pieceSize, unsigned threads, bool sortLists) {
    SetDefaultSplitThreads(threads);
    ScriptedHost host;
    CVistrelCtrl control(host);
    control.setFilename("torus.3dp");
    host.DeliverInPieces(0, file, {pieceSize});
    host.Finish(0);
    host.Pump();
    SetDefaultSplitThreads(0);
    Streamed result;
    const MeshObject& mesh = *control.scene().objects.at(0);
    EXPECT_EQ(CheckMeshInvariants(mesh), "");
    result.mesh = sortLists ? WithSortedFaceLists(DumpMeshState(mesh)) : DumpMeshState(mesh);
    for (const SplitGroup& group : mesh.groups) result.applied += group.appliedIndex + 1;
    result.errors = host.errors;
    return result;
}

// Offsets in a narrow payload: 30 bytes of values, then 16-bit slots.
constexpr uint64_t kLeftFace = 30 + 2 * 4;
constexpr uint64_t kFirstMovedFace = 30 + 2 * 10;

// The byte offset of the record after `count` records, from the split-stream chunk on.
uint64_t RecordOffset(const Bytes& file, uint64_t splitChunk, int count) {
    uint64_t at = splitChunk + 10;
    for (int k = 0; k < count; ++k) at += kSplitHeadBytes + 50 + 2 * uint64_t{ReadLittle16(file.data() + at + 8)};
    return at;
}

TEST(ParallelStream, GivesTheMeshAndReportsOfOneRecordAtATime) {
    const Bytes file = ConvertedTorus();
    const uint64_t splitChunk = 6 + ReadLittle32(file.data() + 8); // after the scene chunk
    ASSERT_EQ(ReadLittle16(file.data() + splitChunk), 6);
    for (const size_t piece : {size_t{65536}, size_t{9000}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const Streamed serial = Stream(file, piece, 1, false);
        const Streamed parallel = Stream(file, piece, 4, false);
        ASSERT_GT(serial.applied, 2000);
        EXPECT_EQ(parallel.applied, serial.applied);
        EXPECT_EQ(parallel.mesh, serial.mesh);
        EXPECT_EQ(parallel.errors, serial.errors);

        // A record in the middle names its own new left face as its first moved face.
        const int bad = serial.applied / 2 + 7;
        Bytes changed = file;
        const uint64_t payload = RecordOffset(file, splitChunk, bad) + kSplitHeadBytes;
        PatchU16(changed, payload + kFirstMovedFace, ReadLittle16(file.data() + payload + kLeftFace));
        const Streamed serialBad = Stream(changed, piece, 1, true);
        const Streamed parallelBad = Stream(changed, piece, 4, true);
        EXPECT_EQ(serialBad.applied, bad);
        EXPECT_EQ(parallelBad.applied, bad);
        ASSERT_EQ(serialBad.errors.size(), 1u);
        EXPECT_NE(serialBad.errors[0].find("byte " + std::to_string(payload - kSplitHeadBytes)), std::string::npos)
            << serialBad.errors[0];
        EXPECT_EQ(parallelBad.errors, serialBad.errors);
        EXPECT_EQ(parallelBad.mesh, serialBad.mesh);
    }
}

} // namespace
} // namespace vistrel::testing
