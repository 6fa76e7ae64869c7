// The parallel receiver against receiving the same records one after another: the same
// mesh to the last bit and the same chains, for runs of any length and thread count;
// and a refused record, anywhere in a run, refused in the same place with the same
// reason, with everything before it applied; and memory running out anywhere in a run.

#include "support/DiagnosticWords.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneParser.h"
#include "refine/NormalRefresh.h"
#include "refine/ParallelSplits.h"
#include "refine/Refinement.h"
#include "refine/SplitWire.h"
#include "refine/internal/WorkerPool.h"
#include "scene/ElementArena.h"
#include "scene/LittleEndian.h"
#include "support/MeshChecks.h"

#include "FailingAllocations.h"
#include "RefineTestSupport.h"

#include "ConvertToFile.h"
#include "ProceduralMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vistrel {
namespace {

using testing::DumpMeshState;
using testing::WithSortedFaceLists;

// A scene converted and written as a file, with its split records framed.
struct ConvertedFile {
    std::vector<uint8_t> bytes;
    size_t baseEnd = 0; // the split-stream chunk starts here
    std::vector<FramedSplit> records;
};

// The base scene of the file; `end` receives where the split stream starts.
std::unique_ptr<Scene> ReadBase(const ConvertedFile& file, size_t* end = nullptr) {
    MemoryStream stream{std::span<const uint8_t>(file.bytes)};
    stream.Seek(6, StreamOrigin::Begin);
    CChunkReader reader(stream);
    auto scene = std::make_unique<Scene>();
    SceneFileFlags flags;
    Diagnostic error;
    EXPECT_TRUE(ParseBaseScene(reader, *scene, flags, error)) << error.ToString();
    if (end != nullptr) *end = static_cast<size_t>(stream.GetPosition());
    return scene;
}

// Frames the records from the bytes as they are, so a test may change them first; a
// record of a missing object ends the records, with no payload.
void FrameRecords(ConvertedFile& file) {
    const std::unique_ptr<Scene> base = ReadBase(file);
    file.records.clear();
    size_t at = file.baseEnd + 10; // chunk type, length, announced total
    while (at + kSplitHeadBytes <= file.bytes.size()) {
        const uint8_t* head = file.bytes.data() + at;
        FramedSplit record{static_cast<int32_t>(ReadLittle32(head)), static_cast<int32_t>(ReadLittle32(head + 4)),
                           ReadLittle16(head + 8), {}};
        if (base->objectAt(record.objectIndex) == nullptr) { // nothing after it can be framed
            file.records.push_back(record);
            return;
        }
        const size_t size = static_cast<size_t>(SplitPayloadSize(*base->objectAt(record.objectIndex), record.movedFaceCount));
        record.payload = std::span<const uint8_t>(file.bytes).subspan(at + kSplitHeadBytes, size);
        file.records.push_back(record);
        at += kSplitHeadBytes + size;
    }
}

ConvertedFile Convert(std::vector<ImportedMesh> meshes) {
    ConvertedFile file;
    file.bytes = testing::ConvertToFile(std::move(meshes));
    ReadBase(file, &file.baseEnd);
    FrameRecords(file);
    return file;
}

// Receives records one after another with ReceiveSplit; the first refusal, or "".
std::string ReceiveOneByOne(Scene& scene, std::span<const FramedSplit> records, size_t* received = nullptr) {
    size_t count = 0;
    for (const FramedSplit& r : records) {
        Diagnostic refusal;
        if (!ReceiveSplit(scene, r.objectIndex, r.groupIndex, r.movedFaceCount, r.payload, &refusal)) {
            if (received != nullptr) *received = count;
            return testing::EnglishProblem(refusal);
        }
        ++count;
    }
    if (received != nullptr) *received = count;
    return "";
}

std::string DumpScene(const Scene& scene) {
    std::string dump;
    for (const auto& object : scene.objects) dump += DumpMeshState(*object);
    return dump;
}

struct RunCase {
    const char* name;
    std::vector<ImportedMesh> meshes;
    size_t runLength;
    unsigned threads;
};

TEST(ParallelSplits, RunsGiveTheMeshOfOneRecordAfterAnother) {
    using namespace testing;
    const RunCase cases[] = {
        {"torus with texture seams, one run", {TorusMesh(40, 30, true)}, ParallelSplitReceiver::kMaxRun, 4},
        {"six components, short runs", {SpheresMesh(6, 10, 12)}, 64, 8},
        {"open grid and a sphere, two objects", {GridMesh(40, true), SphereMesh(16, 20, false)}, 333, 3},
        {"wide slots, many threads", {SphereMesh(182, 182, false)}, 700, 8},
        {"runs of one record", {TorusMesh(20, 14, false)}, 1, 2},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertedFile file = Convert(c.meshes);
        ASSERT_GT(file.records.size(), 200u);
        const std::unique_ptr<Scene> serial = ReadBase(file);
        ASSERT_EQ(ReceiveOneByOne(*serial, file.records), "");

        const std::unique_ptr<Scene> parallel = ReadBase(file);
        ParallelSplitReceiver receiver(c.threads, 1);
        const std::span<const FramedSplit> records(file.records);
        const size_t threadsBefore = testing::ProcessThreads(), helpersBefore = WorkerPool::Shared().helpersStarted();
        for (size_t done = 0; done < records.size();) {
            const auto run = records.subspan(done, std::min(c.runLength, records.size() - done));
            ASSERT_EQ(receiver.Receive(*parallel, run), run.size()) << "run at record " << done;
            done += run.size();
        }
        // The threads that applied them are the process pool's, and no others.
        EXPECT_GE(WorkerPool::Shared().helpersStarted() + 1, c.threads);
        EXPECT_LE(testing::ProcessThreads() - threadsBefore, WorkerPool::Shared().helpersStarted() - helpersBefore + testing::kSanitizerThreads);
        EXPECT_EQ(DumpScene(*parallel), DumpScene(*serial));
        RefreshStaleNormals(*serial);
        RefreshStaleNormals(*parallel);
        EXPECT_EQ(DumpScene(*parallel), DumpScene(*serial)) << "after the normal refresh";
    }
}

// The payload offset of a record's first moved face and of its left face.
size_t MovedFaceOffset(bool wide) { return kSplitValueBytes + kSplitFixedIndices * (wide ? 4 : 2); }
size_t LeftFaceOffset(bool wide) { return kSplitValueBytes + 4 * (wide ? 4 : 2); }

// Whether two records of a narrow-slot object name the same vertex or face.
bool ShareAnElement(const FramedSplit& a, const FramedSplit& b) {
    auto names = [](const FramedSplit& r, size_t position) { return PayloadSlotIndex(r.payload, position, false); };
    for (size_t i = 0; i < kSplitFixedIndices + a.movedFaceCount; ++i)
        for (size_t j = 0; j < kSplitFixedIndices + b.movedFaceCount; ++j)
            if ((i < kSplitVertexIndices) == (j < kSplitVertexIndices) && names(a, i) == names(b, j)) return true;
    return false;
}

TEST(ParallelSplits, ARefusedRecordPutsTheRunBackAndIsRefusedInItsPlace) {
    ConvertedFile file = Convert({testing::TorusMesh(40, 30, true)});
    const size_t runStart = 300, runLength = 400;
    ASSERT_GT(file.records.size(), runStart + runLength);
    // A record the next one depends on: the two go to one thread, one after the other,
    // and the next must not be applied once this one is refused.
    size_t followed = runStart + 100;
    while (file.records[followed].movedFaceCount == 0 || !ShareAnElement(file.records[followed], file.records[followed + 1]))
        ++followed;
    ASSERT_LT(followed, runStart + runLength - 1);
    // Record `bad` names its own new left face, an empty slot, as its first moved face.
    for (const size_t bad : {runStart, runStart + 199, followed, runStart + runLength - 1}) {
        SCOPED_TRACE("refused record " + std::to_string(bad));
        ConvertedFile changed = file;
        const size_t payloadAt = static_cast<size_t>(file.records[bad].payload.data() - file.bytes.data());
        ASSERT_GT(file.records[bad].movedFaceCount, 0);
        for (size_t k = 0; k < 2; ++k)
            changed.bytes[payloadAt + MovedFaceOffset(false) + k] = changed.bytes[payloadAt + LeftFaceOffset(false) + k];
        FrameRecords(changed);
        const std::span<const FramedSplit> records(changed.records);

        const std::unique_ptr<Scene> serial = ReadBase(changed);
        size_t serialReceived = 0;
        const std::string serialRefusal = ReceiveOneByOne(*serial, records, &serialReceived);
        ASSERT_EQ(serialReceived, bad);
        ASSERT_NE(serialRefusal, "");

        const std::unique_ptr<Scene> parallel = ReadBase(changed);
        ParallelSplitReceiver receiver(4, 1);
        ASSERT_EQ(receiver.Receive(*parallel, records.first(runStart)), runStart);
        const std::string before = DumpScene(*parallel);
        EXPECT_EQ(receiver.Receive(*parallel, records.subspan(runStart, runLength)), 0u);
        // Everything is as it was, but the split vertices of the records put back may
        // hold their faces in another order.
        EXPECT_EQ(WithSortedFaceLists(DumpScene(*parallel)), WithSortedFaceLists(before));
        EXPECT_EQ(testing::CheckMeshInvariants(*parallel->objects[0]), "");

        // The caller goes on one record at a time and meets the same refusal.
        size_t received = 0;
        EXPECT_EQ(ReceiveOneByOne(*parallel, records.subspan(runStart), &received), serialRefusal);
        EXPECT_EQ(runStart + received, bad);
        EXPECT_EQ(WithSortedFaceLists(DumpScene(*parallel)), WithSortedFaceLists(DumpScene(*serial)));
    }
}

// A byte of a record changed: at `offset` from the start of its payload (the head lies
// before it).
struct Corruption {
    size_t record;
    std::ptrdiff_t offset;
    uint8_t value;
};

struct CheckFailureCase {
    const char* name;
    std::vector<Corruption> corruptions;
    size_t firstBad;
    const char* refusalWords;
};

TEST(ParallelSplits, ARecordFailingTheChecksWithoutAMeshIsRefusedInItsPlace) {
    const std::ptrdiff_t newVertexLowByte = static_cast<std::ptrdiff_t>(kSplitValueBytes) + 2; // narrow form
    const CheckFailureCase cases[] = {
        {"left material beyond the scene's one", {{250, 0, 7}}, 250, "material"},
        {"object index beyond the scene's one", {{250, -static_cast<std::ptrdiff_t>(kSplitHeadBytes), 3}}, 250, "object index"},
        {"new vertex beyond the slots", {{250, newVertexLowByte, 0xFF}, {250, newVertexLowByte + 1, 0xFF}}, 250, "outside"},
        {"two, the earlier one ends the run", {{400, 0, 7}, {130, newVertexLowByte, 0xFF}, {130, newVertexLowByte + 1, 0xFF}},
         130, "outside"},
    };
    for (const CheckFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertedFile file = Convert({testing::TorusMesh(40, 30, false)});
        for (const Corruption& k : c.corruptions)
            file.bytes[static_cast<size_t>(file.records[k.record].payload.data() - file.bytes.data() + k.offset)] = k.value;
        FrameRecords(file);
        const std::span<const FramedSplit> records(file.records);

        const std::unique_ptr<Scene> serial = ReadBase(file);
        ASSERT_EQ(ReceiveOneByOne(*serial, records.first(c.firstBad)), "");
        const std::unique_ptr<Scene> parallel = ReadBase(file);
        ParallelSplitReceiver receiver(4, 1);
        // The receiver takes records up to the bad one at most (a record failing its head
        // ends the run there, one failing decoding puts the run back); the caller goes on
        // one record at a time and meets the refusal in its place.
        const size_t received = receiver.Receive(*parallel, records);
        ASSERT_LE(received, c.firstBad);
        size_t oneByOne = 0;
        const std::string refusal = ReceiveOneByOne(*parallel, records.subspan(received), &oneByOne);
        EXPECT_EQ(received + oneByOne, c.firstBad);
        EXPECT_NE(refusal.find(c.refusalWords), std::string::npos) << refusal;
        EXPECT_EQ(WithSortedFaceLists(DumpScene(*parallel)), WithSortedFaceLists(DumpScene(*serial)));
    }
}

// Lets the element arena hand out nothing more than it has now, until the scope ends.
struct NoMoreMeshMemory {
    NoMoreMeshMemory() { element_arena::LimitTo(element_arena::BytesInUse()); }
    ~NoMoreMeshMemory() { element_arena::RemoveLimit(); }
};

// Receives records with ReceiveSplit until one throws std::bad_alloc; how many it took.
size_t ReceiveUntilMemoryRunsOut(Scene& scene, std::span<const FramedSplit> records) {
    size_t received = 0;
    try {
        for (; received < records.size(); ++received) {
            const FramedSplit& r = records[received];
            if (!ReceiveSplit(scene, r.objectIndex, r.groupIndex, r.movedFaceCount, r.payload)) break;
        }
    } catch (const std::bad_alloc&) {
    }
    return received;
}

TEST(ParallelSplits, RunningOutOfMeshMemoryPutsTheRunBackWithTheChainsIntact) {
    // Slots above the first 2 MiB block of faces need a block the arena will not give.
    const ConvertedFile file = Convert({testing::SphereMesh(182, 182, false)});
    const std::span<const FramedSplit> records(file.records);
    const std::unique_ptr<Scene> serial = ReadBase(file);
    const std::unique_ptr<Scene> parallel = ReadBase(file);
    size_t serialReceived = 0, parallelReceived = 0;
    {
        const NoMoreMeshMemory limit;
        serialReceived = ReceiveUntilMemoryRunsOut(*serial, records);
        ParallelSplitReceiver receiver(4, 1);
        for (size_t run = 0; parallelReceived < records.size(); ++run) {
            const size_t got = receiver.Receive(*parallel, records.subspan(parallelReceived, std::min<size_t>(500, records.size() - parallelReceived)));
            parallelReceived += got;
            if (got == 0) break;
        }
        parallelReceived += ReceiveUntilMemoryRunsOut(*parallel, records.subspan(parallelReceived));
    }
    ASSERT_LT(serialReceived, records.size());
    EXPECT_EQ(parallelReceived, serialReceived);
    EXPECT_EQ(DumpScene(*parallel), DumpScene(*serial));
}

// Receives `records` in runs of `runLength` as the download does: what the receiver
// leaves goes one record at a time until the next run. Returns how many records the
// receiver left to the caller.
size_t ReceiveAsTheStreamDoes(ParallelSplitReceiver& receiver, Scene& scene, std::span<const FramedSplit> records,
                              size_t runLength) {
    size_t leftToCaller = 0;
    for (size_t done = 0; done < records.size();) {
        const auto run = records.subspan(done, std::min(runLength, records.size() - done));
        const size_t received = receiver.Receive(scene, run);
        done += received;
        if (received < run.size()) {
            EXPECT_EQ(ReceiveOneByOne(scene, records.subspan(done, 1)), "") << "record " << done;
            ++done;
            ++leftToCaller;
        }
    }
    return leftToCaller;
}

// A receiver whose level cap is reached leaves the record that needs one more level, and
// those after it, to the caller; one whose run numbers wrap forgets every stamp. Either
// way the mesh is that of one record after another.
TEST(ParallelSplits, TheLevelCapAndTheRunNumberWrapKeepTheMeshOfOneAfterAnother) {
    const ConvertedFile file = Convert({testing::TorusMesh(40, 30, true)});
    const std::unique_ptr<Scene> serial = ReadBase(file);
    ASSERT_EQ(ReceiveOneByOne(*serial, file.records), "");
    struct Case { const char* name; ParallelSplitLimits limits; size_t runLength; bool capReached; };
    const Case cases[] = {
        {"levels capped at 2", {2, ParallelSplitLimits{}.maxRunNumber}, 400, true},
        {"run numbers wrap after 3", {ParallelSplitLimits{}.maxLevel, 3}, 64, false},
        {"both", {3, 1}, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Scene> parallel = ReadBase(file);
        ParallelSplitReceiver receiver(4, 1, c.limits);
        const size_t left = ReceiveAsTheStreamDoes(receiver, *parallel, file.records, c.runLength);
        EXPECT_EQ(left > 0, c.capReached) << left << " records left to the caller";
        EXPECT_EQ(DumpScene(*parallel), DumpScene(*serial));
    }
}

// Each record of a run of 64 whose strands reach at least three levels, refused in turn
// (it names its own new left face as a moved face): the run goes back whole, with every
// element and chain as before (the split vertices of records put back may hold their
// faces in another order), and the caller meets the refusal in the same place.
TEST(ParallelSplits, ARefusalAnywhereInARunOfSixtyFourPutsItAllBack) {
    const ConvertedFile file = Convert({testing::TorusMesh(40, 30, true)});
    constexpr size_t kRunStart = 256, kRunLength = 64;
    ASSERT_GT(file.records.size(), kRunStart + kRunLength);
    {
        const std::unique_ptr<Scene> clean = ReadBase(file);
        ParallelSplitReceiver receiver(4, 1);
        const std::span<const FramedSplit> records(file.records);
        ASSERT_EQ(receiver.Receive(*clean, records.first(kRunStart)), kRunStart);
        ASSERT_EQ(receiver.Receive(*clean, records.subspan(kRunStart, kRunLength)), kRunLength);
        ASSERT_GE(receiver.LastRunLevels(), 3u);
    }
    for (size_t bad = kRunStart; bad < kRunStart + kRunLength; ++bad) {
        if (file.records[bad].movedFaceCount == 0) continue;
        SCOPED_TRACE("refused record " + std::to_string(bad));
        ConvertedFile changed = file;
        const size_t payloadAt = static_cast<size_t>(file.records[bad].payload.data() - file.bytes.data());
        for (size_t k = 0; k < 2; ++k)
            changed.bytes[payloadAt + MovedFaceOffset(false) + k] = changed.bytes[payloadAt + LeftFaceOffset(false) + k];
        FrameRecords(changed);
        const std::span<const FramedSplit> records(changed.records);

        const std::unique_ptr<Scene> parallel = ReadBase(changed);
        ParallelSplitReceiver receiver(4, 1);
        ASSERT_EQ(receiver.Receive(*parallel, records.first(kRunStart)), kRunStart);
        const std::string before = DumpScene(*parallel);
        EXPECT_EQ(receiver.Receive(*parallel, records.subspan(kRunStart, kRunLength)), 0u);
        EXPECT_EQ(WithSortedFaceLists(DumpScene(*parallel)), WithSortedFaceLists(before));
        size_t received = 0;
        EXPECT_NE(ReceiveOneByOne(*parallel, records.subspan(kRunStart), &received), "");
        EXPECT_EQ(kRunStart + received, bad);
    }
}

TEST(ParallelSplits, ShortRunsAndOneThreadAreLeftToTheCaller) {
    ConvertedFile file = Convert({testing::TorusMesh(12, 10, false)});
    const std::unique_ptr<Scene> scene = ReadBase(file);
    const std::string before = DumpScene(*scene);
    const std::span<const FramedSplit> records(file.records);
    EXPECT_EQ(ParallelSplitReceiver(4).Receive(*scene, records.first(ParallelSplitReceiver::kMinRun - 1)), 0u);
    EXPECT_EQ(ParallelSplitReceiver(1, 1).Receive(*scene, records), 0u);
    EXPECT_EQ(DumpScene(*scene), before);
}


// Memory running out at any one allocation of a run, on the caller or a worker: the run
// is received whole or not at all, nothing escapes, and the receiver takes the same run
// again once there is memory, giving the mesh of one record after another.
TEST(ParallelSplits, AFailedAllocationAnywhereInARunLeavesTheSceneAsItWas) {
    const ConvertedFile file = Convert({testing::TorusMesh(40, 30, true)});
    const std::span<const FramedSplit> records(file.records);
    constexpr size_t kBefore = 300, kRun = 400;
    ASSERT_GT(records.size(), kBefore + kRun);
    const std::unique_ptr<Scene> serial = ReadBase(file);
    ASSERT_EQ(ReceiveOneByOne(*serial, records.first(kBefore)), "");
    const std::string before = WithSortedFaceLists(DumpScene(*serial));
    ASSERT_EQ(ReceiveOneByOne(*serial, records.subspan(kBefore, kRun)), "");
    const std::string after = WithSortedFaceLists(DumpScene(*serial));
    const auto run = records.subspan(kBefore, kRun);
    for (uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
        const std::unique_ptr<Scene> parallel = ReadBase(file);
        ParallelSplitReceiver receiver(4, 1);
        ASSERT_EQ(receiver.Receive(*parallel, records.first(kBefore)), kBefore);
        size_t received = 0;
        bool failed = false;
        {
            const testing::FailOneAllocation failing(nth);
            received = receiver.Receive(*parallel, run);
            failed = failing.failed();
        }
        EXPECT_EQ(testing::CheckMeshInvariants(*parallel->objects[0]), "");
        if (received == 0) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(WithSortedFaceLists(DumpScene(*parallel)), before);
            ASSERT_EQ(receiver.Receive(*parallel, run), run.size());
        } else {
            EXPECT_EQ(received, run.size());
        }
        EXPECT_EQ(WithSortedFaceLists(DumpScene(*parallel)), after);
        if (!failed) break; // the run made fewer allocations than nth
        ASSERT_LT(nth, 2000u) << "the run keeps allocating";
    }
}

} // namespace
} // namespace vistrel
