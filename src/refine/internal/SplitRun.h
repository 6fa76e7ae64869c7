#pragma once
// What the parallel split receiver (refine/ParallelSplits.h) knows about the run of
// records it is receiving, in one place, and the stamps it keeps from one run to the
// next. A run's lists are kept for the next run, so that a stream allocates them once.

#include "refine/ParallelSplits.h"
#include "refine/RotatingList.h"
#include "scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vistrel {

// A record taken for the run, in the storage of its group.
struct TakenSplit {
    MeshObject* object = nullptr;
    SplitGroup* group = nullptr;
    VertexSplit* record = nullptr;   // in the group's storage; decoded where it is applied
    VertexSplit* previous = nullptr; // the group's current record before this one was taken
    int32_t objectIndex = 0;
};

// The split vertex before its record was applied, so putting the record back restores
// it exactly (an undo puts it at the midpoint, which can differ in the last bit).
struct SavedSplitVertex {
    Vec3 position;
    float texCoord[2] = {};
};

// Bits of the outcome of a record: applied, and which vertices it newly marked stale
// (MarkSplitVerticesStale's result, shifted).
inline constexpr uint8_t kSplitApplied = 1;
inline constexpr int kNewlyStaleShift = 1;

// Blocks of records made on the workers for the groups a run feeds, to be added to
// those groups' storage once the workers are done.
struct SpareBlockPlan {
    std::vector<std::pair<SplitGroup*, size_t>> fedGroups; // records of the run by group
    std::vector<SplitGroup*> groups;                      // the group of each block
    std::vector<SplitRecordList::Block> blocks;           // made by the workers
};

struct SplitRun {
    std::span<const FramedSplit> records;                   // what Receive was given
    RotatingList<TakenSplit> taken{ParallelSplitReceiver::kMaxRun}; // in stream order
    std::vector<uint32_t> levels;      // of each taken record, its strand's, from 1
    // For the first record of each strand, the end of the strand; 0 for the others.
    std::vector<uint32_t> strandEnds;
    std::vector<uint32_t> byLevel;     // the strands' first records, by level, then stream order
    size_t firstLevelSize = 0;         // strands of the first level, at the start of byLevel
    std::vector<uint32_t> levelStarts; // scratch of the sort
    std::vector<uint32_t> levelEnds;   // end of each later level in byLevel
    int32_t materialCount = 0;
    // What the workers write, by record: nothing else they touch is read on the caller
    // afterwards.
    std::vector<uint8_t> outcomes;     // kSplitApplied and the newly stale vertices
    std::vector<SavedSplitVertex> saved;
    SpareBlockPlan spare;
    bool outOfMemory = false;              // while the records were levelled
    std::atomic<bool> undecodable{false};  // a record failed decoding or its checks
    std::atomic<bool> refused{false};      // a record does not fit the mesh
};

// For each slot of each object: the run that last named the element there and the
// first record of the strand that did, as (run << kPlaceBits) + record + 1, so nothing
// is cleared between runs.
class SplitStamps {
public:
    struct OfObject {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> faces;
    };
    static constexpr int kPlaceBits = 17; // records 0 to kMaxRun - 1, plus one
    static constexpr uint32_t kMaxRunNumber = (uint32_t{1} << (32 - kPlaceBits)) - 1;
    static_assert(ParallelSplitLimits{}.maxRunNumber == kMaxRunNumber);
    static_assert(ParallelSplitReceiver::kMaxRun < (size_t{1} << kPlaceBits));

    explicit SplitStamps(uint32_t maxRunNumber) : maxRunNumber_(maxRunNumber) {}

    // A new run number, so that every stamp of an earlier run counts as none.
    void NextRun() {
        if (++run_ > maxRunNumber_) { // the run numbers wrapped: forget every stamp
            for (OfObject& stamps : objects_) {
                std::fill(stamps.vertices.begin(), stamps.vertices.end(), 0u);
                std::fill(stamps.faces.begin(), stamps.faces.end(), 0u);
            }
            run_ = 1;
        }
    }
    // Stamps at or below this were made by no record of the present run.
    uint32_t runBase() const { return run_ << kPlaceBits; }

    // The object's stamps, as many as its slots. Throws std::bad_alloc.
    OfObject& Of(const MeshObject& object, int32_t objectIndex) {
        if (objects_.size() <= static_cast<size_t>(objectIndex)) objects_.resize(static_cast<size_t>(objectIndex) + 1);
        OfObject& stamps = objects_[static_cast<size_t>(objectIndex)];
        stamps.vertices.resize(object.vertices.size(), 0u);
        stamps.faces.resize(object.faces.size(), 0u);
        return stamps;
    }
    // The stamps Of made last for the object.
    OfObject& Made(int32_t objectIndex) { return objects_[static_cast<size_t>(objectIndex)]; }

private:
    std::vector<OfObject> objects_; // by object index
    uint32_t maxRunNumber_;
    uint32_t run_ = 0;
};

} // namespace vistrel
