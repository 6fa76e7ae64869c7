#pragma once
// Receiving a run of split records on several threads. Records that name none of the
// same vertices or faces change disjoint parts of the mesh (refine/internal/
// SplitApplication.h), so they can be checked and applied at once. The run is cut into
// strands of consecutive records, and the strands into levels. A record that shares an
// element with the strand of the record just before it, and otherwise only with strands
// of lower levels, joins that strand; any other record starts a strand, whose level is
// one more than the highest level of a strand it shares an element with. The thread that
// takes a strand applies its records one after another, so every record comes after all
// the earlier ones it depends on, and the strands of one level are independent of each
// other. Each level runs on the threads of the process's worker pool, the first one while
// the caller is still finding it: the caller levels the records in stream order, from
// their payloads, and hands the strands of the first level over in batches, which the
// workers decode and apply meanwhile. The bookkeeping every split shares (chains, counts,
// stale normals) follows, on the caller, in stream order. The mesh ends exactly as
// receiving the records one after another leaves it, face lists included.
//
// Of the 700 or so records of a 64 KiB piece of a million-face stream, about one in five
// shares an element with an earlier one, mostly with the one just before: strands take
// in nearly all of those, and halve the levels of a run, to about two.

#include "refine/RotatingList.h" // what callers frame a run of records into
#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <span>

namespace vistrel {

// One whole record of the stream, as the download frames it: its head and payload.
struct FramedSplit {
    int32_t objectIndex = 0;
    int32_t groupIndex = 0;
    uint16_t movedFaceCount = 0;
    std::span<const uint8_t> payload;
};

// The threads a receiver uses unless told otherwise: RefreshThreads(), or what
// SetDefaultSplitThreads set last (benchmarks measure one thread with it).
unsigned DefaultSplitThreads();
void SetDefaultSplitThreads(unsigned threads);

// How far one receiver goes: the most levels one call takes (a record that would need
// more is left to the one-at-a-time path, with the records after it), and the run
// number after which every stamp is forgotten and numbering starts again (at most what
// a stamp's 15 run bits hold). Tests lower both to reach what a stream reaches only
// after hours.
struct ParallelSplitLimits {
    uint32_t maxLevel = 4095;
    uint32_t maxRunNumber = (uint32_t{1} << 15) - 1;
};

struct SplitRun;
class SplitStamps;

class ParallelSplitReceiver {
public:
    using Limits = ParallelSplitLimits;
    // Runs shorter than `minRun` records are left to the one-at-a-time path, which
    // costs less for them. The records are applied on at most `threads` threads of the
    // process's worker pool, the caller among them.
    explicit ParallelSplitReceiver(unsigned threads = DefaultSplitThreads(), size_t minRun = kMinRun,
                                   Limits limits = Limits{});
    ParallelSplitReceiver(const ParallelSplitReceiver&) = delete;
    ParallelSplitReceiver& operator=(const ParallelSplitReceiver&) = delete;
    ~ParallelSplitReceiver();

    // Receives the records as ReceiveSplit would, one after another, and returns how many
    // of them, from the first, it received. When that is fewer than all, the caller goes
    // on with ReceiveSplit from the first one left: it is one this receiver does not
    // take (a record ReceiveSplit refuses, for one, or the rest of a short run), and
    // ReceiveSplit applies or refuses it in stream order. A record among those taken that
    // is refused, or fails decoding, puts back every record of the run, so nothing is
    // received; so does running out of memory anywhere in the run, which the
    // one-at-a-time path then meets itself if the shortage lasts.
    size_t Receive(Scene& scene, std::span<const FramedSplit> records);

    // Gives the presence and mark columns of every object's slot arrays their memory now
    // (SlotArray::PopulateColumns), a part at a time on the receiver's threads: for a
    // stream whose splits are about to fill them. Allocates nothing: pages the system
    // cannot give now are left for the splits to fault in.
    void PopulateSlotColumns(Scene& scene);

    static constexpr size_t kMinRun = 64;
    // Records taken in one call at most. A 64 KiB piece of a stream holds about 700; a
    // larger piece is taken a run of this size at a time. The callers' lists of a run rotate
    // through rings of two such runs (RotatingList), which this bounds: 1.3 MB of taken
    // records and 1 MB of framed ones, which a stream soon touches whole.
    static constexpr size_t kMaxRun = size_t{1} << 14;

    // Levels of the last run that got past its first level (for tests and benchmarks).
    uint32_t LastRunLevels() const;

private:
    void AppendRecords(Scene& scene);
    void PrepareRun(const Scene& scene);
    bool ApplyFirstLevel();
    size_t LevelAndHandOver(size_t handOverFrom);
    bool EndStrand(size_t first, size_t end, size_t handOverFrom);
    bool ReserveNewElements(size_t record);
    bool DecodeOne(size_t record);
    bool RunFailed() const;
    void PutBackTaken(size_t keep);
    void SortLaterLevels();
    bool ApplyLaterLevels();
    void ApplyRange(size_t begin, size_t end);
    void ApplyOne(size_t record);
    void PutBack(size_t appliedEnd);
    void UndoApplied(size_t record);
    void PlanSpareBlocks();
    void MakeSpareBlock(size_t index);
    void AddSpareBlocks();
    void CountApplied();
    template <class Visit>
    void ForEachElementStamp(size_t record, Visit&& visit);

    unsigned threads_;
    size_t minRun_;
    Limits limits_;
    std::unique_ptr<SplitRun> run_;         // what one call works on, kept for the next
    std::unique_ptr<SplitStamps> stamps_;   // which run and strand last named each element
};

} // namespace vistrel
