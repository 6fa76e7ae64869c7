// A stream large enough for the parallel receiver, over the scripted host: the mesh and
// the report of a refused record are those of the one-record-at-a-time path.

#include "download/StreamFixture.h"

#include "refine/ParallelSplits.h"
#include "refine/Refinement.h"
#include "scene/LittleEndian.h"

#include "ConvertToFile.h"
#include "FailingAllocations.h"
#include "ProceduralMeshes.h"

#include <map>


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

// Memory running out at any one allocation while a stream's records arrive, in the
// receiver, the download or the host (which ends the transfer, as the Qt host does): the
// stream goes on to the end or stops with a report, and the mesh is always that of the
// records applied so far, received one after another.
TEST(ParallelStream, RunningOutOfMemoryStopsWithAReportAndTheMeshOfTheRecordsApplied) {
    const Bytes file = ConvertToFile({TorusMesh(36, 24, true)}); // runs enough for the parallel receiver
    const uint64_t splitChunk = 6 + ReadLittle32(file.data() + 8);
    const uint64_t baseEnd = splitChunk + 10; // the base scene and the split total
    const Streamed whole = Stream(file, 65536, 1, true);
    std::map<int32_t, std::string> meshAfter; // by records applied, one after another
    uint64_t nth = 1;
    for (bool failed = true; failed; nth += 1 + nth / 8) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
        SetDefaultSplitThreads(4);
        ScriptedHost host;
        CVistrelCtrl control(host);
        control.setFilename("torus.3dp");
        host.Deliver(0, std::span<const uint8_t>(file).first(baseEnd));
        {
            const FailOneAllocation failing(nth);
            try {
                host.DeliverInPieces(0, std::span<const uint8_t>(file).subspan(baseEnd), {65536});
                host.Finish(0);
            } catch (const std::bad_alloc&) {
                host.Fail(0, "out of memory");
            }
            failed = failing.failed();
        }
        host.Pump();
        SetDefaultSplitThreads(0);
        const MeshObject& mesh = *control.scene().objects.at(0);
        ASSERT_EQ(CheckMeshInvariants(mesh), "");
        int32_t applied = 0;
        for (const SplitGroup& group : mesh.groups) applied += group.appliedIndex + 1;
        if (applied < whole.applied) {
            ASSERT_FALSE(host.errors.empty()) << "records were lost without a word";
            EXPECT_NE(host.errors[0].find("memory"), std::string::npos) << host.errors[0];
        }
        if (!meshAfter.contains(applied)) {
            const auto end = file.begin() + static_cast<std::ptrdiff_t>(RecordOffset(file, splitChunk, applied));
            meshAfter[applied] = Stream(Bytes(file.begin(), end), 65536, 1, true).mesh;
        }
        EXPECT_EQ(WithSortedFaceLists(DumpMeshState(mesh)), meshAfter[applied]) << applied << " records applied";
    }
    EXPECT_GT(nth, 20u) << "the stream made almost no allocations: the sweep tried nothing";
}

} // namespace
} // namespace vistrel::testing
