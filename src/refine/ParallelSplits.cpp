#include "refine/ParallelSplits.h"

#include "refine/NormalRefresh.h"
#include "refine/ParallelSlices.h"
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

std::atomic<unsigned> defaultSplitThreads{0}; // 0: RefreshThreads()

// Levels with fewer records than this run on the caller: waking the workers would cost
// more than the records.
constexpr size_t kMinSharedLevel = 8;

// Blocks of records made on the workers in one run at most.
constexpr size_t kMaxSpareBlocks = 16;

// Records a few places ahead have their stamps asked for while a record is levelled,
// and their elements while a record is applied.
constexpr size_t kStampsAhead = 4;
constexpr size_t kElementsAhead = 3;

// Bits of the outcome of a record: applied, and which vertices it newly marked stale
// (MarkSplitVerticesStale's result, shifted).
constexpr uint8_t kApplied = 1;
constexpr int kNewlyStaleShift = 1;

bool SlotsForNewElementsInRange(const MeshObject& object, const VertexSplit& r) {
    return r.newVertex >= 0 && r.newVertex < object.vertexSlots() && r.leftFace >= 0 &&
           r.leftFace < object.faceSlots() && r.rightFace >= 0 && r.rightFace < object.faceSlots();
}

} // namespace

unsigned DefaultSplitThreads() {
    const unsigned set = defaultSplitThreads.load(std::memory_order_relaxed);
    return set != 0 ? set : RefreshThreads();
}

void SetDefaultSplitThreads(unsigned threads) { defaultSplitThreads.store(threads, std::memory_order_relaxed); }

ParallelSplitReceiver::ParallelSplitReceiver(unsigned threads, size_t minRun)
    : pool_(threads), minRun_(std::max<size_t>(minRun, 1)) {}

size_t ParallelSplitReceiver::Receive(Scene& scene, std::span<const FramedSplit> records) {
    if (pool_.threads() < 2 || records.size() < minRun_) return 0;
    pool_.Prepare(); // the workers wake while the records are taken
    refused_.store(false, std::memory_order_relaxed);
    try {
        TakeRecords(scene, records);
    } catch (const std::bad_alloc&) {
        PutBackTaken(0);
        return 0;
    }
    if (taken_.size() < minRun_) {
        PutBackTaken(0);
        return 0;
    }
    if (!ApplyLevels()) return 0;
    CountApplied();
    const size_t count = taken_.size();
    taken_.clear();
    return count;
}

// Takes the records up to the first one that fails a check needing no mesh, and levels
// them: appends them to their groups, then decodes, links and levels them in one pass
// (a record's elements are levelled while the payload just decoded is still in the
// cache), and allocates what applying them takes. Throws std::bad_alloc when memory runs
// out, with the records taken so far in their chains.
void ParallelSplitReceiver::TakeRecords(Scene& scene, std::span<const FramedSplit> records) {
    AppendRecords(scene, records);
    if (taken_.size() < minRun_) return;
    PrepareStamps();
    for (const Taken& t : taken_) ReserveStaleNormalRoom(*t.object, 2 * taken_.size());
    PutBackTaken(DecodeAndLevel(scene, records));
    if (taken_.size() < minRun_) return;
    SortByLevel();
}

// The records whose heads fit the scene, each given the next record of its group's
// storage and made its group's current record (the records themselves are filled in by
// DecodeAndLevel).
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

// Decodes and links each record, checks what needs no mesh, allocates the storage of its
// new elements and gives it its level: one more than the highest of the earlier records
// of the run that share an element with it, by the elements' stamps. Returns how many
// records, from the first, it took: the next one failed a check, or would need more than
// kMaxLevel levels.
size_t ParallelSplitReceiver::DecodeAndLevel(const Scene& scene, std::span<const FramedSplit> records) {
    const uint32_t runBase = run_ << kLevelBits;
    for (size_t i = 0; i < taken_.size(); ++i) {
        if (i + kStampsAhead < taken_.size())
            ForEachElementStamp(taken_[i + kStampsAhead], records[i + kStampsAhead],
                                [](uint32_t& stamp) { PrefetchLine(&stamp); });
        const Taken& t = taken_[i];
        LinkSplitToPrevious(*t.record, t.previous);
        if (!DecodeSplitPayload(records[i].payload, records[i].movedFaceCount, t.object->usesWideIndices(), *t.record) ||
            !SplitMaterialsExist(*t.record, scene.materialCount(), nullptr) || !SlotsForNewElementsInRange(*t.object, *t.record))
            return i;
        ReserveSplitElements(*t.object, *t.record);
        uint32_t level = 0;
        ForEachElementStamp(t, records[i], [&](const uint32_t& stamp) {
            if (stamp > runBase) level = std::max(level, stamp - runBase);
        });
        if (level >= kMaxLevel) return i;
        levels_[i] = level + 1;
        ForEachElementStamp(t, records[i], [&](uint32_t& stamp) { stamp = runBase + level + 1; });
    }
    return taken_.size();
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

// A new run number, and stamps for every object the run names, allocated before
// anything changes.
void ParallelSplitReceiver::PrepareStamps() {
    if (++run_ > kMaxRunNumber) { // the run numbers wrapped: forget every stamp
        for (ObjectStamps& stamps : stamps_) {
            std::fill(stamps.vertices.begin(), stamps.vertices.end(), 0u);
            std::fill(stamps.faces.begin(), stamps.faces.end(), 0u);
        }
        run_ = 1;
    }
    for (const Taken& t : taken_) StampsOf(*t.object, t.objectIndex);
    levels_.assign(taken_.size(), 0);
}

// The taken records sorted by level, stream order kept within a level (counting sort).
void ParallelSplitReceiver::SortByLevel() {
    const uint32_t levels = *std::max_element(levels_.begin(), levels_.begin() + static_cast<ptrdiff_t>(taken_.size()));
    levelEnds_.assign(levels + 1, 0);
    for (size_t i = 0; i < taken_.size(); ++i) ++levelEnds_[levels_[i]];
    for (uint32_t level = 1; level <= levels; ++level) levelEnds_[level] += levelEnds_[level - 1];
    byLevel_.resize(taken_.size());
    levelStarts_.assign(levelEnds_.begin(), levelEnds_.end() - 1);
    for (size_t i = 0; i < taken_.size(); ++i) byLevel_[levelStarts_[levels_[i] - 1]++] = static_cast<uint32_t>(i);
    levelEnds_.erase(levelEnds_.begin());
    outcomes_.assign(taken_.size(), 0);
    saved_.resize(taken_.size());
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

// Checks and applies the records level by level; false, with every record put back,
// when one does not fit. The first level shared with the workers also makes the spare
// blocks (PlanSpareBlocks).
bool ParallelSplitReceiver::ApplyLevels() {
    PlanSpareBlocks();
    size_t begin = 0;
    bool blocksMade = spareBlocks_.empty();
    for (const uint32_t end : levelEnds_) {
        const size_t count = end - begin;
        if (count < kMinSharedLevel) {
            ApplyRange(begin, end);
        } else {
            const size_t blocks = blocksMade ? 0 : spareBlocks_.size();
            pool_.Run(blocks + count, [this, begin, blocks](size_t from, size_t to) {
                for (; from < std::min(to, blocks); ++from) MakeSpareBlock(from);
                if (from < to) ApplyRange(begin + from - blocks, begin + to - blocks);
            });
            blocksMade = true;
        }
        if (refused_.load(std::memory_order_relaxed)) {
            AddSpareBlocks();
            PutBack(end);
            return false;
        }
        begin = end;
    }
    AddSpareBlocks();
    return true;
}

// Runs on any thread; touches only what the records name (refine/SplitApplication.h),
// and writes beside them only its own outcome and saved vertex. As the serial path does,
// it asks for the elements of the records a few places ahead, and for the face-list
// links of the next one, whose elements have arrived by then.
void ParallelSplitReceiver::ApplyRange(size_t begin, size_t end) {
    auto taken = [&](size_t position) -> const Taken& { return taken_[byLevel_[position]]; };
    for (size_t position = begin; position < std::min(end, begin + kElementsAhead); ++position)
        PrefetchSplitElements(*taken(position).object, *taken(position).record);
    for (size_t position = begin; position < end; ++position) {
        if (position + kElementsAhead < end)
            PrefetchSplitElements(*taken(position + kElementsAhead).object, *taken(position + kElementsAhead).record);
        if (position + 1 < end) PrefetchFaceListLinks(*taken(position + 1).object, *taken(position + 1).record);
        ApplyOne(position);
    }
}

void ParallelSplitReceiver::ApplyOne(size_t position) {
    const Taken& t = taken_[byLevel_[position]];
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
    SavedSplitVertex& saved = saved_[position];
    saved.position = found.split->position;
    if (t.object->hasTexCoords != 0) {
        const float* texCoord = t.object->vertexMark(*found.split).texCoord;
        saved.texCoord[0] = texCoord[0];
        saved.texCoord[1] = texCoord[1];
    }
    ApplySplitToElements(*t.object, *t.record, found);
    outcomes_[position] =
        static_cast<uint8_t>(kApplied | (MarkSplitVerticesStale(*t.object, *t.record) << kNewlyStaleShift));
}

// Undoes the applied records among the first `appliedEnd` by level, latest level first,
// restoring each split vertex exactly, and puts every taken record back.
void ParallelSplitReceiver::PutBack(size_t appliedEnd) {
    for (size_t position = appliedEnd; position-- > 0;) {
        if ((outcomes_[position] & kApplied) == 0) continue;
        const Taken& t = taken_[byLevel_[position]];
        UndoSplitOnElements(*t.object, *t.record);
        Vertex* const split = t.object->vertexAt(t.record->splitVertex);
        // Its stale mark stays set, so it must be listed; the refresh then finds its
        // normals as they were.
        if (((outcomes_[position] >> kNewlyStaleShift) & 1) != 0) ListStaleNormals(*t.object, split->index);
        const SavedSplitVertex& saved = saved_[position];
        split->position = saved.position;
        if (t.object->hasTexCoords != 0) {
            float* texCoord = t.object->vertexMark(*split).texCoord;
            texCoord[0] = saved.texCoord[0];
            texCoord[1] = saved.texCoord[1];
        }
    }
    PutBackTaken(0);
}

// The bookkeeping of every applied record, in stream order, as ReceiveSplit does it.
void ParallelSplitReceiver::CountApplied() {
    outcomesByRecord_.resize(taken_.size());
    for (size_t position = 0; position < byLevel_.size(); ++position)
        outcomesByRecord_[byLevel_[position]] = outcomes_[position];
    for (size_t i = 0; i < taken_.size(); ++i) {
        const Taken& t = taken_[i];
        CountAppliedSplit(*t.object, *t.group, *t.record, static_cast<uint8_t>(outcomesByRecord_[i] >> kNewlyStaleShift));
    }
}

} // namespace vistrel
