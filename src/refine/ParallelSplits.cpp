#include "refine/ParallelSplits.h"

#include "refine/NormalRefresh.h"
#include "refine/RefreshThreads.h"
#include "refine/Refinement.h"
#include "refine/SplitPrefetch.h"
#include "refine/SplitWire.h"
#include "refine/internal/SplitApplication.h"
#include "refine/internal/SplitChecks.h"
#include "refine/internal/SplitRun.h"
#include "refine/internal/WorkerPool.h"
#include "scene/PrefetchLine.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace vistrel {
namespace {

// 0: RefreshThreads(), at most eight. Applying splits waits on memory, which more
// threads keep only a little busier, and on a shared host each thread more is one more
// that can be stopped in the middle of a round, which every other thread then waits for.
// Measured on a virtual machine with 15 cores, streaming a million faces: while the host
// was quiet, eight threads were 4 to 14 % faster than six in five sets of five, four were
// 9 % slower than six, and ten and twelve no faster. While the host was busy, or other
// programs kept most cores busy, eight were as fast as six in two sets and 9 to 10 %
// slower in three. Eight it is, for the quiet case: a machine of its own shares its cores
// with no other.
std::atomic<unsigned> defaultSplitThreads{0};

// Levels with fewer strands than this run on the caller: waking the workers would cost
// more than the records.
constexpr size_t kMinSharedLevel = 8;

// What each trick below earns, streaming a million faces on eight threads of a shared
// 15-core host, ten interleaved runs each, as the mean of the fastest three (the medians
// moved by 10 % and more between runs of the same build): all tricks 0.151 s; without
// the prefetches 0.170 s (13 % slower), without the spare blocks 0.163 s (8 %), without
// populating the slot columns 0.160 s (6 %).

// Blocks of records made on the workers in one run at most.
constexpr size_t kMaxSpareBlocks = 16;

// Records a few places ahead have their stamps asked for while a record is levelled,
// and their elements while a record is applied.
constexpr size_t kStampsAhead = 4;
constexpr size_t kElementsAhead = 3;

// Strands of the first level the caller hands over to the workers at a time.
constexpr size_t kHandOverBatch = 128;

// Parts each object's slot columns are populated in, so that every thread takes several.
constexpr size_t kColumnParts = 32;

} // namespace

unsigned DefaultSplitThreads() {
    const unsigned set = defaultSplitThreads.load(std::memory_order_relaxed);
    return set != 0 ? set : RefreshThreads();
}

void SetDefaultSplitThreads(unsigned threads) { defaultSplitThreads.store(threads, std::memory_order_relaxed); }

ParallelSplitReceiver::ParallelSplitReceiver(unsigned threads, size_t minRun, Limits limits)
    : threads_(std::clamp(threads, 1u, WorkerPool::kMaxThreads)),
      minRun_(std::max<size_t>(minRun, 1)),
      limits_{std::max(limits.maxLevel, 1u), std::clamp(limits.maxRunNumber, 1u, SplitStamps::kMaxRunNumber)},
      run_(std::make_unique<SplitRun>()),
      stamps_(std::make_unique<SplitStamps>(limits_.maxRunNumber)) {}

ParallelSplitReceiver::~ParallelSplitReceiver() = default;

uint32_t ParallelSplitReceiver::LastRunLevels() const { return static_cast<uint32_t>(run_->levelEnds.size()) + 1; }

size_t ParallelSplitReceiver::Receive(Scene& scene, std::span<const FramedSplit> records) {
    if (threads_ < 2 || records.size() < minRun_) return 0;
    WorkerPool::Shared().Prepare(threads_); // the workers wake while the records are taken
    SplitRun& run = *run_;
    run.records = records;
    run.refused.store(false, std::memory_order_relaxed);
    try {
        AppendRecords(scene);
        if (run.taken.size() >= minRun_) PrepareRun(scene);
    } catch (const std::bad_alloc&) {
        PutBackTaken(0);
        return 0;
    }
    if (run.taken.size() < minRun_) {
        PutBackTaken(0);
        return 0;
    }
    if (!ApplyFirstLevel() || !ApplyLaterLevels()) return 0;
    CountApplied();
    const size_t count = run.taken.size();
    run.taken.clear();
    return count;
}

void ParallelSplitReceiver::PopulateSlotColumns(Scene& scene) {
    const size_t parts = scene.objects.size() * kColumnParts;
    WorkerPool::Shared().Run(threads_, parts, [&scene](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            MeshObject& object = *scene.objects[k / kColumnParts];
            object.vertices.PopulateColumns(object.hasTexCoords != 0, k % kColumnParts, kColumnParts);
            object.faces.PopulateColumns(false, k % kColumnParts, kColumnParts);
        }
    });
}

// The records whose heads fit the scene, each given the next record of its group's
// storage and made its group's current record (the records themselves are filled in
// later).
void ParallelSplitReceiver::AppendRecords(Scene& scene) {
    SplitRun& run = *run_;
    const std::span<const FramedSplit> records = run.records;
    run.taken.Allocate();
    const size_t limit = std::min(records.size(), kMaxRun);
    for (size_t i = 0; i < limit; ++i) {
        const FramedSplit& framed = records[i];
        MeshObject* const object = scene.objectAt(framed.objectIndex);
        if (object == nullptr || framed.groupIndex < 0 || framed.groupIndex >= object->groupCount() ||
            framed.movedFaceCount > kMaxMovedFaces ||
            static_cast<int64_t>(framed.payload.size()) != SplitPayloadSize(*object, framed.movedFaceCount))
            break;
        SplitGroup& group = object->groups[static_cast<size_t>(framed.groupIndex)];
        VertexSplit& record = group.records.AppendFresh();
        run.taken.push_back({object, &group, &record, group.currentSplit, framed.objectIndex});
        // The group's side of the chain now, so that PutBackTaken finds every taken
        // record there; the records' side follows as they are decoded. The current
        // record is the chain's tail, ahead of the applied records until CountApplied.
        LinkSplitIntoGroup(group, record);
    }
}

// Allocates what the run takes before anything changes: stamps, room for the stale
// vertices, the lists the workers write and the plan of the spare blocks; and fixes the
// block size of every object's slot arrays, so that the new elements' storage can be
// allocated while the workers apply. Throws std::bad_alloc.
void ParallelSplitReceiver::PrepareRun(const Scene& scene) {
    SplitRun& run = *run_;
    stamps_->NextRun();
    const MeshObject* previous = nullptr;
    for (const TakenSplit& t : run.taken) {
        if (t.object == previous) continue; // a run mostly feeds one object: once each is enough
        previous = t.object;
        stamps_->Of(*t.object, t.objectIndex);
        ReserveStaleNormalRoom(*t.object, 2 * run.taken.size());
        t.object->vertices.ChooseBlockSizeNow();
        t.object->faces.ChooseBlockSizeNow();
    }
    const size_t count = run.taken.size();
    run.levels.assign(count, 0);
    run.strandEnds.assign(count, 0);
    run.materialCount = scene.materialCount();
    run.byLevel.resize(count);
    run.outcomes.assign(count, 0);
    run.saved.resize(count);
    // The level sort's lists hold one entry per level and one more; no run has more
    // levels than records or than the cap, so the sort allocates nothing later, when
    // running out of memory would leave a level half applied.
    const size_t mostLevels = std::min<size_t>(count, limits_.maxLevel) + 1;
    run.levelEnds.reserve(mostLevels);
    run.levelStarts.reserve(mostLevels);
    PlanSpareBlocks();
}

// One round for the first level. The caller levels the records from their payloads
// (which its cache holds, since it copied them in), allocates the storage of their new
// elements and hands over each strand of the first level as it ends; the workers make
// the spare blocks and decode and apply those strands meanwhile. Puts back the records
// that no level was found for. False, with every record put back, when one does not fit,
// fails a check that needs no mesh, or memory ran out.
bool ParallelSplitReceiver::ApplyFirstLevel() {
    SplitRun& run = *run_;
    const size_t blocks = run.spare.blocks.size();
    run.outOfMemory = false;
    run.undecodable.store(false, std::memory_order_relaxed);
    run.firstLevelSize = 0;
    size_t levelled = 0;
    WorkerPool::Shared().RunBeside(
        threads_, blocks,
        [&](size_t begin, size_t end) {
            for (; begin < end && begin < blocks; ++begin) MakeSpareBlock(begin);
            if (begin < end) ApplyRange(begin - blocks, end - blocks);
        },
        [&] { levelled = LevelAndHandOver(blocks); });
    AddSpareBlocks();
    if (RunFailed() || run.outOfMemory) {
        PutBack(run.firstLevelSize);
        return false;
    }
    PutBackTaken(levelled);
    return true;
}

// On the caller during the first round: allocates the storage of each record's new
// elements and, by the stamps of the elements it names, either adds the record to the
// strand of the record before it or starts a strand with it (see the top of the header).
// Each strand of the first level goes to the workers once it ends, in batches, after the
// round's first `handOverFrom` indices. Returns how many records, from the first, got a
// level: the next one would need more than the limit of levels, or memory ran out
// (SplitRun::outOfMemory).
size_t ParallelSplitReceiver::LevelAndHandOver(size_t handOverFrom) {
    SplitRun& run = *run_;
    const uint32_t runBase = stamps_->runBase();
    const size_t count = run.taken.size();
    size_t strand = 0; // first record of the strand the record before is in
    size_t i = 0;
    for (; i < count; ++i) {
        if (i + kStampsAhead < count)
            ForEachElementStamp(i + kStampsAhead, [](uint32_t& stamp) { PrefetchLine(&stamp); });
        if (!ReserveNewElements(i)) break;
        uint32_t level = 0;
        bool sharesWithStrand = false, joins = i > 0;
        ForEachElementStamp(i, [&](uint32_t& stamp) {
            if (stamp <= runBase) return; // named in no earlier record of this run
            const uint32_t first = stamp - runBase - 1;
            level = std::max(level, run.levels[first]);
            if (first == strand)
                sharesWithStrand = true;
            else if (run.levels[first] >= run.levels[strand])
                joins = false; // it would run beside a strand it shares an element with
        });
        if (joins && sharesWithStrand) {
            run.levels[i] = run.levels[strand];
        } else {
            if (level >= limits_.maxLevel) break;
            if (i > 0 && EndStrand(strand, i, handOverFrom) && RunFailed()) return i; // the run goes back anyway
            strand = i;
            run.levels[i] = level + 1;
        }
        // Found again rather than kept from the pass above: keeping them measured no faster
        // (the fastest three of ten runs 1 % apart, within the noise of a shared host).
        const uint32_t stamped = runBase + static_cast<uint32_t>(strand) + 1;
        ForEachElementStamp(i, [&](uint32_t& stamp) { stamp = stamped; });
    }
    if (i > 0) EndStrand(strand, i, handOverFrom);
    WorkerPool::Shared().Publish(handOverFrom + run.firstLevelSize);
    return i;
}

// Notes where the strand from record `first` ends and, for one of the first level, hands
// it over; true when that took a batch to the workers.
bool ParallelSplitReceiver::EndStrand(size_t first, size_t end, size_t handOverFrom) {
    SplitRun& run = *run_;
    run.strandEnds[first] = static_cast<uint32_t>(end);
    if (run.levels[first] != 1) return false;
    run.byLevel[run.firstLevelSize++] = static_cast<uint32_t>(first);
    if (run.firstLevelSize % kHandOverBatch != 0) return false;
    WorkerPool::Shared().Publish(handOverFrom + run.firstLevelSize);
    return true;
}

// The storage of the record's new vertex and faces, by the slots in its payload, so that
// applying it allocates nothing on a worker; false when memory runs out. A slot outside
// its array is left alone: the record's checks refuse it.
bool ParallelSplitReceiver::ReserveNewElements(size_t record) {
    SplitRun& run = *run_;
    MeshObject& object = *run.taken[record].object;
    const std::span<const uint8_t> payload = run.records[record].payload;
    const bool wide = object.usesWideIndices();
    try {
        const auto vertex = static_cast<uint32_t>(PayloadSlotIndex(payload, kSplitNewVertexPosition, wide));
        if (vertex < object.vertices.size()) object.vertices.EnsureStorage(vertex);
        for (const size_t position : {kSplitLeftFacePosition, kSplitRightFacePosition}) {
            const auto face = static_cast<uint32_t>(PayloadSlotIndex(payload, position, wide));
            if (face < object.faces.size()) object.faces.EnsureStorage(face);
        }
        return true;
    } catch (const std::bad_alloc&) {
        run.outOfMemory = true;
        return false;
    }
}

// On the worker that applies the record: decodes and links it and checks its materials
// (SplitFitsMesh checks the rest); false when a check fails or memory runs out.
bool ParallelSplitReceiver::DecodeOne(size_t record) {
    const SplitRun& run = *run_;
    const TakenSplit& t = run.taken[record];
    const FramedSplit& framed = run.records[record];
    LinkSplitToPrevious(*t.record, t.previous);
    try {
        return DecodeSplitPayload(framed.payload, framed.movedFaceCount, t.object->usesWideIndices(), *t.record) &&
               SplitMaterialsExist(*t.record, run.materialCount, nullptr);
    } catch (const std::bad_alloc&) {
        return false; // a long moved-face list: the run goes back, and the one-at-a-time path meets the shortage
    }
}

bool ParallelSplitReceiver::RunFailed() const {
    return run_->refused.load(std::memory_order_relaxed) || run_->undecodable.load(std::memory_order_relaxed);
}

// Undoes taking the records from `keep` on: out of the chains (the tail goes back with
// them) and off the groups' storage, latest first. Works from what TakenSplit keeps, so
// records never decoded and linked go back as well.
void ParallelSplitReceiver::PutBackTaken(size_t keep) {
    SplitRun& run = *run_;
    while (run.taken.size() > keep) {
        const TakenSplit& t = run.taken.back();
        SplitGroup& group = *t.group;
        group.currentSplit = t.previous;
        if (t.previous != nullptr)
            t.previous->next = nullptr;
        else
            group.firstSplit = nullptr;
        group.splitCount -= 1;
        group.records.PopBack();
        run.taken.pop_back();
    }
}

// The stamps of the elements a record names, by the slots in its payload; indices
// outside the slot arrays have none (such a record is refused before it reads anything
// through them).
template <class Visit>
void ParallelSplitReceiver::ForEachElementStamp(size_t record, Visit&& visit) {
    const TakenSplit& t = run_->taken[record];
    const FramedSplit& framed = run_->records[record];
    SplitStamps::OfObject& stamps = stamps_->Made(t.objectIndex);
    const bool wide = t.object->usesWideIndices();
    const size_t slots = kSplitFixedIndices + framed.movedFaceCount;
    for (size_t position = 0; position < slots; ++position) {
        const uint32_t slot = static_cast<uint32_t>(PayloadSlotIndex(framed.payload, position, wide));
        std::vector<uint32_t>& ofKind = position < kSplitVertexIndices ? stamps.vertices : stamps.faces;
        if (slot < ofKind.size()) visit(ofKind[slot]);
    }
}

// The strands of the later levels sorted by level after the first level's, stream order
// kept within a level (a counting sort); levelEnds gets the end of each. Allocates
// nothing: PrepareRun made room for every level there can be.
void ParallelSplitReceiver::SortLaterLevels() {
    SplitRun& run = *run_;
    const size_t count = run.taken.size();
    auto laterStrand = [&](size_t i) { return run.strandEnds[i] != 0 && run.levels[i] > 1; };
    uint32_t levels = 1;
    for (size_t i = 0; i < count; ++i) levels = std::max(levels, run.levels[i]);
    assert(levels < run.levelEnds.capacity() && levels <= run.levelStarts.capacity());
    run.levelEnds.assign(levels + 1, 0); // by level, then the end of each
    run.levelEnds[1] = static_cast<uint32_t>(run.firstLevelSize);
    for (size_t i = 0; i < count; ++i)
        if (laterStrand(i)) ++run.levelEnds[run.levels[i]];
    for (uint32_t level = 2; level <= levels; ++level) run.levelEnds[level] += run.levelEnds[level - 1];
    run.levelStarts.assign(run.levelEnds.begin(), run.levelEnds.end() - 1); // the start of level L at L
    for (size_t i = 0; i < count; ++i)
        if (laterStrand(i)) run.byLevel[run.levelStarts[run.levels[i] - 1]++] = static_cast<uint32_t>(i);
    run.byLevel.resize(run.levelEnds.back()); // never larger than before
    run.levelEnds.erase(run.levelEnds.begin(), run.levelEnds.begin() + 2);
}

// Which groups get a block of records made on the workers: as many as the records this
// run gave each group would need beyond its spare room, since the next run most likely
// feeds the same groups as much. The first touch of fresh memory costs about as much as
// applying the records that fill it, and the workers can take it off the caller.
void ParallelSplitReceiver::PlanSpareBlocks() {
    SpareBlockPlan& spare = run_->spare;
    spare.groups.clear();
    spare.blocks.clear();
    spare.fedGroups.clear();
    for (const TakenSplit& t : run_->taken) {
        auto fed = std::find_if(spare.fedGroups.begin(), spare.fedGroups.end(),
                                [&](const auto& g) { return g.first == t.group; });
        if (fed != spare.fedGroups.end()) {
            ++fed->second;
        } else if (spare.fedGroups.size() < kMaxSpareBlocks) {
            spare.fedGroups.emplace_back(t.group, 1);
        }
    }
    for (const auto& [group, fed] : spare.fedGroups) {
        const size_t room = group->records.spareCapacity();
        const size_t wanted = fed > room ? fed - room : 0;
        const size_t blocks = (wanted + SplitRecordList::kBlock - 1) / SplitRecordList::kBlock;
        spare.groups.insert(spare.groups.end(), std::min(blocks, kMaxSpareBlocks - spare.groups.size()), group);
    }
    spare.blocks.resize(spare.groups.size());
}

void ParallelSplitReceiver::MakeSpareBlock(size_t index) {
    try {
        run_->spare.blocks[index] = SplitRecordList::MakeBlock();
    } catch (const std::bad_alloc&) {
        // Then appending allocates the block, and meets the shortage itself.
    }
}

// The blocks made go to their groups. A group with no room left to list one more block
// lets it go: the blocks are only made ahead of need, and an append that needs one makes
// its own.
void ParallelSplitReceiver::AddSpareBlocks() {
    SpareBlockPlan& spare = run_->spare;
    for (size_t k = 0; k < spare.blocks.size(); ++k) {
        if (spare.blocks[k] == nullptr) continue;
        try {
            spare.groups[k]->records.AddBlock(std::move(spare.blocks[k]));
        } catch (const std::bad_alloc&) {
            spare.blocks[k].reset();
        }
    }
    spare.groups.clear();
    spare.blocks.clear();
}

// Checks and applies the later levels, each a round of the workers or, when it is
// short, on the caller; false, with every record put back, when one does not fit.
bool ParallelSplitReceiver::ApplyLaterLevels() {
    SortLaterLevels();
    const SplitRun& run = *run_;
    size_t begin = run.firstLevelSize;
    for (const uint32_t end : run.levelEnds) {
        if (end - begin < kMinSharedLevel)
            ApplyRange(begin, end);
        else
            WorkerPool::Shared().Run(threads_, end - begin,
                                     [this, begin](size_t from, size_t to) { ApplyRange(begin + from, begin + to); });
        if (RunFailed()) {
            PutBack(end);
            return false;
        }
        begin = end;
    }
    return true;
}

// Runs on any thread, for the strands at positions [begin, end) of byLevel; touches
// only what their records name (refine/internal/SplitApplication.h), and writes beside
// them only their outcomes and saved vertices. As the serial path does, it asks for the
// elements of the records a few places ahead, and for the face-list links of the next
// one, whose elements have arrived by then. After a failure the run goes back, so the
// records left are not applied: in a strand they would meet a mesh that lacks the
// failed one.
void ParallelSplitReceiver::ApplyRange(size_t begin, size_t end) {
    const SplitRun& run = *run_;
    // A place in the records of the strands, one strand after another.
    struct Place {
        size_t position; // in byLevel; `end` once past the last strand
        uint32_t record;
    };
    auto advance = [&](Place place) {
        if (++place.record == run.strandEnds[run.byLevel[place.position]] && ++place.position < end)
            place.record = run.byLevel[place.position];
        return place;
    };
    auto elements = [&](uint32_t i) {
        PrefetchSplitElements(*run.taken[i].object, run.records[i].payload, run.taken[i].object->usesWideIndices());
    };
    Place current{begin, run.byLevel[begin]};
    Place ahead = current;
    for (size_t k = 0; k < kElementsAhead && ahead.position < end; ++k, ahead = advance(ahead)) elements(ahead.record);
    while (current.position < end && !RunFailed()) {
        if (ahead.position < end) {
            elements(ahead.record);
            ahead = advance(ahead);
        }
        const Place next = advance(current);
        if (next.position < end) {
            const uint32_t i = next.record;
            PrefetchFaceListLinks(*run.taken[i].object, run.records[i].payload, run.taken[i].object->usesWideIndices());
        }
        ApplyOne(current.record);
        current = next;
    }
}

void ParallelSplitReceiver::ApplyOne(size_t record) {
    SplitRun& run = *run_;
    const TakenSplit& t = run.taken[record];
    if (!DecodeOne(record)) {
        run.undecodable.store(true, std::memory_order_relaxed);
        return;
    }
    FittingSplit found;
    bool fits = false;
    try {
        fits = SplitFitsMesh(*t.object, *t.record, nullptr, &found);
    } catch (const std::bad_alloc&) {
        // A long moved-face list found no memory for its lookup: put everything back and
        // let the one-at-a-time path meet the shortage.
    }
    if (!fits) {
        run.refused.store(true, std::memory_order_relaxed);
        return;
    }
    SavedSplitVertex& saved = run.saved[record];
    saved.position = found.split->position;
    if (t.object->hasTexCoords != 0) {
        const float* texCoord = t.object->texCoordOf(*found.split);
        saved.texCoord[0] = texCoord[0];
        saved.texCoord[1] = texCoord[1];
    }
    ApplySplitToElements(*t.object, *t.record, found);
    run.outcomes[record] =
        static_cast<uint8_t>(kSplitApplied | (MarkSplitVerticesStale(*t.object, *t.record) << kNewlyStaleShift));
}

// Undoes the applied records of the first `appliedEnd` strands by level, latest level
// first and each strand from its end, restoring each split vertex exactly, and puts
// every taken record back.
void ParallelSplitReceiver::PutBack(size_t appliedEnd) {
    const SplitRun& run = *run_;
    for (size_t position = appliedEnd; position-- > 0;) {
        const uint32_t first = run.byLevel[position];
        for (uint32_t record = run.strandEnds[first]; record-- > first;) UndoApplied(record);
    }
    PutBackTaken(0);
}

// Undoes the record if it was applied, restoring its split vertex exactly.
void ParallelSplitReceiver::UndoApplied(size_t record) {
    const SplitRun& run = *run_;
    if ((run.outcomes[record] & kSplitApplied) == 0) return;
    const TakenSplit& t = run.taken[record];
    UndoSplitOnElements(*t.object, *t.record);
    Vertex* const split = t.object->vertexAt(t.record->splitVertex);
    // Its stale mark stays set, so it must be listed; the refresh then finds its
    // normals as they were.
    if (((run.outcomes[record] >> kNewlyStaleShift) & 1) != 0) ListStaleNormals(*t.object, split->index);
    const SavedSplitVertex& saved = run.saved[record];
    split->position = saved.position;
    if (t.object->hasTexCoords != 0) {
        float* texCoord = t.object->texCoordOf(*split);
        texCoord[0] = saved.texCoord[0];
        texCoord[1] = saved.texCoord[1];
    }
}

// The bookkeeping of every applied record, in stream order, as ReceiveSplit does it.
void ParallelSplitReceiver::CountApplied() {
    const SplitRun& run = *run_;
    for (size_t i = 0; i < run.taken.size(); ++i) {
        const TakenSplit& t = run.taken[i];
        CountAppliedSplit(*t.object, *t.group, *t.record, static_cast<uint8_t>(run.outcomes[i] >> kNewlyStaleShift));
    }
}

} // namespace vistrel
