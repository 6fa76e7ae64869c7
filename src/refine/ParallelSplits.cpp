#include "refine/ParallelSplits.h"

#include "refine/NormalRefresh.h"
#include "refine/RefreshThreads.h"
#include "refine/Refinement.h"
#include "refine/SplitApplication.h"
#include "refine/SplitChecks.h"
#include "refine/SplitPrefetch.h"
#include "refine/SplitWire.h"
#include "scene/PrefetchLine.h"

#include <algorithm>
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

// Bits of the outcome of a record: applied, and which vertices it newly marked stale
// (MarkSplitVerticesStale's result, shifted).
constexpr uint8_t kApplied = 1;
constexpr int kNewlyStaleShift = 1;

} // namespace

unsigned DefaultSplitThreads() {
    const unsigned set = defaultSplitThreads.load(std::memory_order_relaxed);
    return set != 0 ? set : RefreshThreads();
}

void SetDefaultSplitThreads(unsigned threads) { defaultSplitThreads.store(threads, std::memory_order_relaxed); }

ParallelSplitReceiver::ParallelSplitReceiver(unsigned threads, size_t minRun, Limits limits)
    : pool_(threads),
      minRun_(std::max<size_t>(minRun, 1)),
      limits_{std::max(limits.maxLevel, 1u), std::clamp(limits.maxRunNumber, 1u, kMaxRunNumber)} {}

size_t ParallelSplitReceiver::Receive(Scene& scene, std::span<const FramedSplit> records) {
    if (pool_.threads() < 2 || records.size() < minRun_) return 0;
    pool_.Prepare(); // the workers wake while the records are taken
    records_ = records;
    refused_.store(false, std::memory_order_relaxed);
    try {
        AppendRecords(scene, records);
        if (taken_.size() >= minRun_) PrepareRun(scene);
    } catch (const std::bad_alloc&) {
        PutBackTaken(0);
        return 0;
    }
    if (taken_.size() < minRun_) {
        PutBackTaken(0);
        return 0;
    }
    if (!ApplyFirstLevel() || !ApplyLaterLevels()) return 0;
    CountApplied();
    const size_t count = taken_.size();
    taken_.clear();
    return count;
}

void ParallelSplitReceiver::PopulateSlotColumns(Scene& scene) {
    const size_t parts = scene.objects.size() * kColumnParts;
    pool_.Run(parts, [&scene](size_t begin, size_t end) {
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
void ParallelSplitReceiver::AppendRecords(Scene& scene, std::span<const FramedSplit> records) {
    taken_.Allocate();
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
        taken_.push_back({object, &group, &record, group.currentSplit, framed.objectIndex});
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
    NextRunNumber();
    const MeshObject* previous = nullptr;
    for (const Taken& t : taken_) {
        if (t.object == previous) continue; // a run mostly feeds one object: once each is enough
        previous = t.object;
        StampsOf(*t.object, t.objectIndex);
        ReserveStaleNormalRoom(*t.object, 2 * taken_.size());
        t.object->vertices.ChooseBlockSizeNow();
        t.object->faces.ChooseBlockSizeNow();
    }
    levels_.assign(taken_.size(), 0);
    strandEnds_.assign(taken_.size(), 0);
    materialCount_ = scene.materialCount();
    byLevel_.resize(taken_.size());
    outcomes_.assign(taken_.size(), 0);
    saved_.resize(taken_.size());
    PlanSpareBlocks();
}

// One round for the first level. The caller levels the records from their payloads
// (which its cache holds, since it copied them in), allocates the storage of their new
// elements and hands over each strand of the first level as it ends; the workers make
// the spare blocks and decode and apply those strands meanwhile. Puts back the records
// that no level was found for. False, with every record put back, when one does not fit,
// fails a check that needs no mesh, or memory ran out.
bool ParallelSplitReceiver::ApplyFirstLevel() {
    const size_t blocks = spareBlocks_.size();
    outOfMemory_ = false;
    undecodable_.store(false, std::memory_order_relaxed);
    firstLevelSize_ = 0;
    size_t levelled = 0;
    pool_.RunBeside(
        blocks,
        [&](size_t begin, size_t end) {
            for (; begin < end && begin < blocks; ++begin) MakeSpareBlock(begin);
            if (begin < end) ApplyRange(begin - blocks, end - blocks);
        },
        [&] { levelled = LevelAndHandOver(blocks); });
    AddSpareBlocks();
    if (RunFailed() || outOfMemory_) {
        PutBack(firstLevelSize_);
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
// (outOfMemory_).
size_t ParallelSplitReceiver::LevelAndHandOver(size_t handOverFrom) {
    const uint32_t runBase = run_ << kPlaceBits;
    size_t strand = 0; // first record of the strand the record before is in
    size_t i = 0;
    for (; i < taken_.size(); ++i) {
        if (i + kStampsAhead < taken_.size())
            ForEachElementStamp(taken_[i + kStampsAhead], records_[i + kStampsAhead],
                                [](uint32_t& stamp) { PrefetchLine(&stamp); });
        if (!ReserveNewElements(taken_[i], records_[i])) break;
        uint32_t level = 0;
        bool sharesWithStrand = false, joins = i > 0;
        ForEachElementStamp(taken_[i], records_[i], [&](uint32_t& stamp) {
            if (stamp <= runBase) return; // named in no earlier record of this run
            const uint32_t first = stamp - runBase - 1;
            level = std::max(level, levels_[first]);
            if (first == strand)
                sharesWithStrand = true;
            else if (levels_[first] >= levels_[strand])
                joins = false; // it would run beside a strand it shares an element with
        });
        if (joins && sharesWithStrand) {
            levels_[i] = levels_[strand];
        } else {
            if (level >= limits_.maxLevel) break;
            if (i > 0 && EndStrand(strand, i, handOverFrom) && RunFailed()) return i; // the run goes back anyway
            strand = i;
            levels_[i] = level + 1;
        }
        // Found again rather than kept from the pass above: keeping them measured no faster
        // (the fastest three of ten runs 1 % apart, within the noise of a shared host).
        const uint32_t stamped = runBase + static_cast<uint32_t>(strand) + 1;
        ForEachElementStamp(taken_[i], records_[i], [&](uint32_t& stamp) { stamp = stamped; });
    }
    if (i > 0) EndStrand(strand, i, handOverFrom);
    pool_.Publish(handOverFrom + firstLevelSize_);
    return i;
}

// Notes where the strand from record `first` ends and, for one of the first level, hands
// it over; true when that took a batch to the workers.
bool ParallelSplitReceiver::EndStrand(size_t first, size_t end, size_t handOverFrom) {
    strandEnds_[first] = static_cast<uint32_t>(end);
    if (levels_[first] != 1) return false;
    byLevel_[firstLevelSize_++] = static_cast<uint32_t>(first);
    if (firstLevelSize_ % kHandOverBatch != 0) return false;
    pool_.Publish(handOverFrom + firstLevelSize_);
    return true;
}

// The storage of the record's new vertex and faces, by the slots in its payload, so that
// applying it allocates nothing on a worker; false when memory runs out. A slot outside
// its array is left alone: the record's checks refuse it.
bool ParallelSplitReceiver::ReserveNewElements(const Taken& t, const FramedSplit& framed) {
    MeshObject& object = *t.object;
    const bool wide = object.usesWideIndices();
    try {
        const auto vertex = static_cast<uint32_t>(PayloadSlotIndex(framed.payload, kSplitNewVertexPosition, wide));
        if (vertex < object.vertices.size()) object.vertices.EnsureStorage(vertex);
        for (const size_t position : {kSplitLeftFacePosition, kSplitRightFacePosition}) {
            const auto face = static_cast<uint32_t>(PayloadSlotIndex(framed.payload, position, wide));
            if (face < object.faces.size()) object.faces.EnsureStorage(face);
        }
        return true;
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
}

// On the worker that applies the record: decodes and links it and checks its materials
// (SplitFitsMesh checks the rest); false when a check fails or memory runs out.
bool ParallelSplitReceiver::DecodeOne(const Taken& t, const FramedSplit& framed) {
    LinkSplitToPrevious(*t.record, t.previous);
    try {
        return DecodeSplitPayload(framed.payload, framed.movedFaceCount, t.object->usesWideIndices(), *t.record) &&
               SplitMaterialsExist(*t.record, materialCount_, nullptr);
    } catch (const std::bad_alloc&) {
        return false; // a long moved-face list: the run goes back, and the one-at-a-time path meets the shortage
    }
}

bool ParallelSplitReceiver::RunFailed() const {
    return refused_.load(std::memory_order_relaxed) || undecodable_.load(std::memory_order_relaxed);
}

// Undoes taking the records from `keep` on: out of the chains (the tail goes back with
// them) and off the groups' storage, latest first. Works from what Taken keeps, so
// records never decoded and linked go back as well.
void ParallelSplitReceiver::PutBackTaken(size_t keep) {
    while (taken_.size() > keep) {
        const Taken& t = taken_.back();
        SplitGroup& group = *t.group;
        group.currentSplit = t.previous;
        if (t.previous != nullptr)
            t.previous->next = nullptr;
        else
            group.firstSplit = nullptr;
        group.splitCount -= 1;
        group.records.PopBack();
        taken_.pop_back();
    }
}

// The stamps of the elements a record names, by the slots in its payload; indices
// outside the slot arrays have none (such a record is refused before it reads anything
// through them).
template <class Visit>
void ParallelSplitReceiver::ForEachElementStamp(const Taken& t, const FramedSplit& framed, Visit&& visit) {
    ObjectStamps& stamps = stamps_[static_cast<size_t>(t.objectIndex)];
    const bool wide = t.object->usesWideIndices();
    const size_t slots = kSplitFixedIndices + framed.movedFaceCount;
    for (size_t position = 0; position < slots; ++position) {
        const uint32_t slot = static_cast<uint32_t>(PayloadSlotIndex(framed.payload, position, wide));
        std::vector<uint32_t>& ofKind = position < kSplitVertexIndices ? stamps.vertices : stamps.faces;
        if (slot < ofKind.size()) visit(ofKind[slot]);
    }
}

ParallelSplitReceiver::ObjectStamps& ParallelSplitReceiver::StampsOf(const MeshObject& object, int32_t objectIndex) {
    if (stamps_.size() <= static_cast<size_t>(objectIndex)) stamps_.resize(static_cast<size_t>(objectIndex) + 1);
    ObjectStamps& stamps = stamps_[static_cast<size_t>(objectIndex)];
    stamps.vertices.resize(object.vertices.size(), 0u);
    stamps.faces.resize(object.faces.size(), 0u);
    return stamps;
}

// A new run number, so that every stamp of an earlier run counts as none.
void ParallelSplitReceiver::NextRunNumber() {
    if (++run_ > limits_.maxRunNumber) { // the run numbers wrapped: forget every stamp
        for (ObjectStamps& stamps : stamps_) {
            std::fill(stamps.vertices.begin(), stamps.vertices.end(), 0u);
            std::fill(stamps.faces.begin(), stamps.faces.end(), 0u);
        }
        run_ = 1;
    }
}

// The strands of the later levels sorted by level after the first level's, stream order
// kept within a level (a counting sort); levelEnds_ gets the end of each.
void ParallelSplitReceiver::SortLaterLevels() {
    const size_t count = taken_.size();
    auto laterStrand = [&](size_t i) { return strandEnds_[i] != 0 && levels_[i] > 1; };
    uint32_t levels = 1;
    for (size_t i = 0; i < count; ++i) levels = std::max(levels, levels_[i]);
    levelEnds_.assign(levels + 1, 0); // by level, then the end of each
    levelEnds_[1] = static_cast<uint32_t>(firstLevelSize_);
    for (size_t i = 0; i < count; ++i)
        if (laterStrand(i)) ++levelEnds_[levels_[i]];
    for (uint32_t level = 2; level <= levels; ++level) levelEnds_[level] += levelEnds_[level - 1];
    levelStarts_.assign(levelEnds_.begin(), levelEnds_.end() - 1); // the start of level L at L
    for (size_t i = 0; i < count; ++i)
        if (laterStrand(i)) byLevel_[levelStarts_[levels_[i] - 1]++] = static_cast<uint32_t>(i);
    byLevel_.resize(levelEnds_.back());
    levelEnds_.erase(levelEnds_.begin(), levelEnds_.begin() + 2);
}

// Which groups get a block of records made on the workers: as many as the records this
// run gave each group would need beyond its spare room, since the next run most likely
// feeds the same groups as much. The first touch of fresh memory costs about as much as
// applying the records that fill it, and the workers can take it off the caller.
void ParallelSplitReceiver::PlanSpareBlocks() {
    spareFor_.clear();
    spareBlocks_.clear();
    fedGroups_.clear();
    for (const Taken& t : taken_) {
        auto fed = std::find_if(fedGroups_.begin(), fedGroups_.end(), [&](const auto& g) { return g.first == t.group; });
        if (fed != fedGroups_.end()) {
            ++fed->second;
        } else if (fedGroups_.size() < kMaxSpareBlocks) {
            fedGroups_.emplace_back(t.group, 1);
        }
    }
    for (const auto& [group, fed] : fedGroups_) {
        const size_t spare = group->records.spareCapacity();
        const size_t wanted = fed > spare ? fed - spare : 0;
        const size_t blocks = (wanted + SplitRecordList::kBlock - 1) / SplitRecordList::kBlock;
        spareFor_.insert(spareFor_.end(), std::min(blocks, kMaxSpareBlocks - spareFor_.size()), group);
    }
    spareBlocks_.resize(spareFor_.size());
}

void ParallelSplitReceiver::MakeSpareBlock(size_t index) {
    try {
        spareBlocks_[index] = SplitRecordList::MakeBlock();
    } catch (const std::bad_alloc&) {
        // Then appending allocates the block, and meets the shortage itself.
    }
}

void ParallelSplitReceiver::AddSpareBlocks() {
    for (size_t k = 0; k < spareBlocks_.size(); ++k)
        if (spareBlocks_[k] != nullptr) spareFor_[k]->records.AddBlock(std::move(spareBlocks_[k]));
    spareFor_.clear();
    spareBlocks_.clear();
}

// Checks and applies the later levels, each a round of the workers or, when it is
// short, on the caller; false, with every record put back, when one does not fit.
bool ParallelSplitReceiver::ApplyLaterLevels() {
    SortLaterLevels();
    size_t begin = firstLevelSize_;
    for (const uint32_t end : levelEnds_) {
        if (end - begin < kMinSharedLevel)
            ApplyRange(begin, end);
        else
            pool_.Run(end - begin, [this, begin](size_t from, size_t to) { ApplyRange(begin + from, begin + to); });
        if (RunFailed()) {
            PutBack(end);
            return false;
        }
        begin = end;
    }
    return true;
}

// Runs on any thread, for the strands at positions [begin, end) of byLevel_; touches
// only what their records name (refine/SplitApplication.h), and writes beside them only
// their outcomes and saved vertices. As the serial path does, it asks for the elements of
// the records a few places ahead, and for the face-list links of the next one, whose
// elements have arrived by then. After a failure the run goes back, so the records left
// are not applied: in a strand they would meet a mesh that lacks the failed one.
void ParallelSplitReceiver::ApplyRange(size_t begin, size_t end) {
    // A place in the records of the strands, one strand after another.
    struct Place {
        size_t position; // in byLevel_; `end` once past the last strand
        uint32_t record;
    };
    auto advance = [&](Place place) {
        if (++place.record == strandEnds_[byLevel_[place.position]] && ++place.position < end)
            place.record = byLevel_[place.position];
        return place;
    };
    auto elements = [&](uint32_t i) {
        PrefetchSplitElements(*taken_[i].object, records_[i].payload, taken_[i].object->usesWideIndices());
    };
    Place current{begin, byLevel_[begin]};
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
            PrefetchFaceListLinks(*taken_[i].object, records_[i].payload, taken_[i].object->usesWideIndices());
        }
        ApplyOne(current.record);
        current = next;
    }
}

void ParallelSplitReceiver::ApplyOne(size_t record) {
    const Taken& t = taken_[record];
    if (!DecodeOne(t, records_[record])) {
        undecodable_.store(true, std::memory_order_relaxed);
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
        refused_.store(true, std::memory_order_relaxed);
        return;
    }
    SavedSplitVertex& saved = saved_[record];
    saved.position = found.split->position;
    if (t.object->hasTexCoords != 0) {
        const float* texCoord = t.object->texCoordOf(*found.split);
        saved.texCoord[0] = texCoord[0];
        saved.texCoord[1] = texCoord[1];
    }
    ApplySplitToElements(*t.object, *t.record, found);
    outcomes_[record] =
        static_cast<uint8_t>(kApplied | (MarkSplitVerticesStale(*t.object, *t.record) << kNewlyStaleShift));
}

// Undoes the applied records of the first `appliedEnd` strands by level, latest level
// first and each strand from its end, restoring each split vertex exactly, and puts
// every taken record back.
void ParallelSplitReceiver::PutBack(size_t appliedEnd) {
    for (size_t position = appliedEnd; position-- > 0;) {
        const uint32_t first = byLevel_[position];
        for (uint32_t record = strandEnds_[first]; record-- > first;) UndoApplied(record);
    }
    PutBackTaken(0);
}

// Undoes the record if it was applied, restoring its split vertex exactly.
void ParallelSplitReceiver::UndoApplied(size_t record) {
    if ((outcomes_[record] & kApplied) == 0) return;
    const Taken& t = taken_[record];
    UndoSplitOnElements(*t.object, *t.record);
    Vertex* const split = t.object->vertexAt(t.record->splitVertex);
    // Its stale mark stays set, so it must be listed; the refresh then finds its
    // normals as they were.
    if (((outcomes_[record] >> kNewlyStaleShift) & 1) != 0) ListStaleNormals(*t.object, split->index);
    const SavedSplitVertex& saved = saved_[record];
    split->position = saved.position;
    if (t.object->hasTexCoords != 0) {
        float* texCoord = t.object->texCoordOf(*split);
        texCoord[0] = saved.texCoord[0];
        texCoord[1] = saved.texCoord[1];
    }
}

// The bookkeeping of every applied record, in stream order, as ReceiveSplit does it.
void ParallelSplitReceiver::CountApplied() {
    for (size_t i = 0; i < taken_.size(); ++i) {
        const Taken& t = taken_[i];
        CountAppliedSplit(*t.object, *t.group, *t.record, static_cast<uint8_t>(outcomes_[i] >> kNewlyStaleShift));
    }
}

} // namespace vistrel
