#pragma once
// The progressive-mesh records: a mesh's refinement is divided into groups, each with
// its own chain of vertex splits, applied in chain order and undone in reverse.

#include "scene/MovedFaceList.h"
#include "scene/PositionIterator.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vistrel {

struct VertexSplit {
    uint16_t movedFaceCount = 0;
    uint16_t leftMaterial = 0;
    uint16_t rightMaterial = 0;
    int8_t leftCorner = 0;  // corner of the left face that receives the split vertex
    int8_t rightCorner = 0; // corner of the right face that receives the new vertex
    float priority = 0.0f;  // streaming order; not used when applying
    float deltaTexCoord[2] = {};
    Vec3 delta;             // half the position difference after the split
    int32_t splitVertex = 0;
    int32_t newVertex = 0;
    int32_t leftVertex = 0;
    int32_t rightVertex = 0;
    int32_t leftFace = 0;
    int32_t rightFace = 0;
    int32_t leftOuter[2] = {};
    int32_t rightOuter[2] = {};
    MovedFaceList movedFaces; // faces around the split vertex that go over to the new one
    VertexSplit* next = nullptr;
    VertexSplit* prev = nullptr; // the record that was current when this one was linked in
};

// A million-face stream holds about half a million records at once, so each byte here
// is half a megabyte of the viewer's peak: the fields above are ordered to leave no
// padding on a 64-bit build.
static_assert(sizeof(void*) != 8 || sizeof(VertexSplit) == 112, "VertexSplit has gained padding or a field");

// A group's records in arrival order, in blocks that never move: a record keeps its
// address (and the chain links to it stay valid) while records are added, and a long
// stream costs one allocation per block instead of one per record. Reading a position
// gives a pointer, as a list of owning pointers would.
class SplitRecordList {
public:
    using Iterator = PositionIterator<SplitRecordList>;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return blocks_.size() * kBlock; } // records the blocks hold
    VertexSplit* operator[](size_t position) const { return &blocks_[position / kBlock][position % kBlock]; }
    VertexSplit* front() const { return (*this)[0]; }
    VertexSplit* back() const { return (*this)[size_ - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size_); }

    // The record moved to the end of the list.
    VertexSplit& Append(VertexSplit&& record) {
        VertexSplit& stored = AppendFresh();
        stored = std::move(record);
        return stored;
    }

    // A default record at the end of the list, to be filled in place.
    VertexSplit& AppendFresh() {
        if (size_ / kBlock == blocks_.size()) blocks_.push_back(MakeBlock());
        return *(*this)[size_++];
    }

    // Room for records beyond size() without an allocation.
    size_t spareCapacity() const { return capacity() - size_; }

    // A block of kBlock default records made elsewhere (MakeBlock), to hold the next
    // records appended: a thread other than the appending one can then take the time
    // the fresh memory costs.
    using Block = std::unique_ptr<VertexSplit[]>;
    static Block MakeBlock() { return std::make_unique<VertexSplit[]>(kBlock); }
    void AddBlock(Block block) { blocks_.push_back(std::move(block)); }

    // Takes the last record off again, as AppendFresh found it; the list keeps its block.
    void PopBack() { *(*this)[--size_] = VertexSplit{}; }

    void clear() {
        blocks_.clear();
        blocks_.shrink_to_fit();
        size_ = 0;
    }

    static constexpr size_t kBlock = 512; // records a block holds

private:
    std::vector<Block> blocks_;
    size_t size_ = 0;
};

struct SplitGroup {
    // The first seven fields are the group record of the file, in order.
    int32_t anchorFace = 0;   // a present face of this group
    int32_t splitCount = 0;   // in the file: records announced; in memory: records received
    int32_t appliedIndex = -1; // chain position of the last applied split, -1 = none
    int32_t reserved[2] = {};  // carried unchanged
    int32_t faceCount = 0;     // faces of the group present now
    int32_t vertexCount = 0;   // vertices of the group present now

    VertexSplit* firstSplit = nullptr;
    VertexSplit* currentSplit = nullptr; // last applied, none = base mesh

    // Owns every record received for this group, in arrival order. The chain links above
    // are non-owning, so freeing a chain of any length needs no recursion.
    SplitRecordList records;
};

} // namespace vistrel
