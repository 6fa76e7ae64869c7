#pragma once
// Storage for a mesh's vertices or faces by slot. Each element lives at its slot inside
// blocks that never move, so a pointer to an element stays valid until its slot is
// emptied or the array is cleared, growing included. Elements with neighbouring slots
// share memory pages: a split touches a handful of elements that are close in the mesh,
// and a builder that numbers them by locality keeps them close in memory too, where one
// heap allocation each would scatter them in arrival order. Large arrays take blocks of
// 2 MiB, which can be mapped as huge pages (PreferHugePages). Blocks come from the
// element arena (scene/ElementArena.h), so elements can point at each other in 4 bytes.
//
// Reading a slot gives a pointer, null for an empty slot, so loops read like loops over
// owning pointers: `for (const Face* face : object.faces) if (face) ...`.
//
// Whether a slot is present is kept in a column of its own, one byte a slot, apart from
// what else a slot holds beside its element (SlotMark): a split checks the presence of a
// dozen slots, and a column this dense stays in the caches of even a large mesh, so
// those checks rarely wait for memory.

#include "scene/ElementArena.h"
#include "scene/PositionIterator.h"
#include "scene/PrefetchLine.h"
#include "scene/ZeroedColumn.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vistrel {

namespace slot_storage {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks for huge pages for arena storage that is a whole number of them; only a
// hint, and nothing happens otherwise.
void PreferHugePages(void* storage, size_t bytes);

} // namespace slot_storage

// What a slot holds beside its element, present or not; nothing unless a type
// specialises it (see Face). A fresh element's slot gets a fresh mark.
template <class T>
struct SlotMark {};

// What a slot holds beside its element that only some meshes use, in a column of its
// own so that the marks stay dense for the others; nothing unless a type specialises it
// (see Vertex). New slots start with default extras, and creating an element leaves
// them as the slot last held them: whoever uses them sets them, and the others never
// touch their cache lines.
template <class T>
struct SlotExtras {};

template <class T>
class SlotArray {
    static_assert((sizeof(T) & (sizeof(T) - 1)) == 0, "blocks are a power of two in size");

public:
    using Iterator = PositionIterator<SlotArray>;

    SlotArray() = default;
    SlotArray(const SlotArray&) = delete;
    SlotArray& operator=(const SlotArray&) = delete;
    SlotArray(SlotArray&& other) noexcept { Take(other); }
    SlotArray& operator=(SlotArray&& other) noexcept {
        if (this != &other) {
            clear();
            Take(other);
        }
        return *this;
    }
    ~SlotArray() { clear(); }

    size_t size() const { return present_.size(); }
    bool empty() const { return present_.empty(); }

    // The element in `slot` (< size()), or null when the slot is empty.
    T* operator[](size_t slot) const { return present_[slot] != 0 ? ElementAt(slot) : nullptr; }
    bool present(size_t slot) const { return present_[slot] != 0; }

    // The first slot from `from` on that holds an element, or size() when none does.
    // The base of a streamed mesh fills a few percent of its slots, and a pass over it
    // should cost what its elements cost: a block no element was ever made in is passed
    // without reading its presence bytes (whose pages the splits would otherwise find
    // mapped to zeros they must copy), and the others eight presence bytes at a time.
    size_t NextPresent(size_t from) const {
        const size_t count = size();
        while (from < count) {
            const size_t blockEnd = std::min(count, ((from >> blockShift_) + 1) << blockShift_);
            if (BlockOf(from) != nullptr) {
                const size_t found = NextPresentByte(from, blockEnd);
                if (found < blockEnd) return found;
            }
            from = blockEnd;
        }
        return count;
    }

    // The present elements only, in slot order: `for (Face* face : object.faces.presentElements())`.
    class PresentIterator {
    public:
        PresentIterator(const SlotArray* array, size_t slot) : array_(array), slot_(slot) {}
        T* operator*() const { return array_->ElementAt(slot_); }
        PresentIterator& operator++() {
            slot_ = array_->NextPresent(slot_ + 1);
            return *this;
        }
        bool operator==(const PresentIterator& other) const { return slot_ == other.slot_; }

    private:
        const SlotArray* array_;
        size_t slot_;
    };
    struct PresentRange {
        const SlotArray* array;
        PresentIterator begin() const { return {array, array->NextPresent(0)}; }
        PresentIterator end() const { return {array, array->size()}; }
    };
    PresentRange presentElements() const { return {this}; }

    // What the slot (< size()) holds beside its element (SlotMark), present or not.
    SlotMark<T>& mark(size_t slot) { return marks_[slot]; }
    const SlotMark<T>& mark(size_t slot) const { return marks_[slot]; }
    SlotExtras<T>& extras(size_t slot) { return extras_[slot]; }
    const SlotExtras<T>& extras(size_t slot) const { return extras_[slot]; }

    // Asks for the cache lines of the slot's presence and of the storage of its element,
    // present or not (a new element is written there). Nothing for a slot out of range
    // or in a block never used; reads no element.
    void Prefetch(int64_t slot) const {
        if (static_cast<uint64_t>(slot) >= size()) return; // negative ones too
        PrefetchLine(present_.data() + slot);
        const T* block = BlockOf(static_cast<size_t>(slot));
        if (block == nullptr) return;
        const char* storage = reinterpret_cast<const char*>(block + (static_cast<size_t>(slot) & SlotMask()));
        for (size_t line = 0; line < sizeof(T); line += 64) PrefetchLine(storage + line);
    }

    // Asks for the cache line of the slot's mark; nothing for a slot out of range.
    void PrefetchMark(int64_t slot) const {
        if (static_cast<uint64_t>(slot) < size()) PrefetchLine(marks_.data() + slot);
    }
    void PrefetchExtras(int64_t slot) const {
        if (static_cast<uint64_t>(slot) < size()) PrefetchLine(extras_.data() + slot);
    }

    // Part `part` of `parts` of the presence and mark columns (and of the extras when
    // `withExtras`) gets its memory now, for an array about to be filled in scattered
    // order (ZeroedColumn::Populate); threads may populate different parts at once.
    void PopulateColumns(bool withExtras, size_t part, size_t parts) {
        const size_t begin = size() * part / parts;
        const size_t end = size() * (part + 1) / parts;
        present_.Populate(begin, end);
        marks_.Populate(begin, end);
        if (withExtras) extras_.Populate(begin, end);
    }

    // From now on, blocks (those allocated already too) ask for huge pages. For an array
    // about to be filled in scattered order, as splits fill a mesh: its reads then miss the
    // TLB far less often. Not asked for earlier, since finding a free huge page may make
    // the kernel compact memory first, which the first picture should not wait for.
    void PreferHugePages() {
        hugePages_ = true;
        for (T* block : blocks_)
            if (block != nullptr) slot_storage::PreferHugePages(block, BlockBytes());
    }

    // The storage blocks, for code that hands a whole block to a library at once (the
    // viewer's vertex arrays): slot s lives at blockStorage(s >> blockShift()) +
    // (s & (slotsPerBlock() - 1)). A block no element was ever made in is null; the
    // storage of an empty slot holds whatever its last element left there.
    size_t blockShift() const { return blockShift_; }
    size_t slotsPerBlock() const { return size_t{1} << blockShift_; }
    size_t blockCount() const { return blocks_.size(); }
    const T* blockStorage(size_t block) const { return BlockOf(block << blockShift_); }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

    // New slots are empty; shrinking empties the slots beyond `count` first. Throws
    // std::bad_alloc with the array unchanged.
    void resize(size_t count) {
        // Whatever can run out of memory comes first, so that running out changes nothing.
        // The block list grows as a vector would, so appending a slot at a time stays cheap.
        present_.reserve(count);
        marks_.reserve(count);
        extras_.reserve(count);
        const size_t blockCount = (count + SlotMask()) >> blockShift_;
        if (blockCount > blocks_.capacity()) blocks_.reserve(std::max(blockCount, 2 * blocks_.capacity()));
        for (size_t slot = count; slot < size(); ++slot) Remove(slot);
        present_.resize(count);
        marks_.resize(count);
        extras_.resize(count);
        for (size_t block = blockCount; block < blocks_.size(); ++block) FreeBlock(blocks_[block]);
        blocks_.resize(blockCount, nullptr);
    }

    // Says how many slots the array will grow to, so its blocks can be sized for them.
    void reserve(size_t count) {
        expectedSlots_ = std::max(expectedSlots_, count);
        present_.reserve(count);
        marks_.reserve(count);
        extras_.reserve(count);
    }

    // Makes sure the storage of `slot` (< size()) exists, so that creating an element
    // there allocates nothing. Throws std::bad_alloc, with the array unchanged, when
    // memory runs out.
    //
    // Another thread may meanwhile work on elements of the array that are present, and
    // ask for (Prefetch) any slot's lines, once ChooseBlockSizeNow has run: only the
    // pointer to a block no element lives in yet changes, and it is read and written
    // atomically.
    void EnsureStorage(size_t slot) {
        ChooseBlockSizeNow();
        if (BlockOf(slot) != nullptr) return;
        T* const block = static_cast<T*>(element_arena::Allocate(BlockBytes()));
        if (hugePages_) slot_storage::PreferHugePages(block, BlockBytes());
        std::atomic_ref<T*>(blocks_[slot >> blockShift_]).store(block, std::memory_order_relaxed);
    }

    // Fixes the size of the blocks now, unless it is fixed already (EnsureStorage would
    // fix it with the first block). Throws std::bad_alloc.
    void ChooseBlockSizeNow() {
        if (!blockSizeChosen_) ChooseBlockSize();
    }

    // A fresh element in `slot` (< size()), replacing what was there.
    T& Create(size_t slot) {
        Remove(slot);
        EnsureStorage(slot);
        T* const block = blocks_[slot >> blockShift_];
        T* element = ::new (static_cast<void*>(block + (slot & SlotMask()))) T();
        marks_[slot] = SlotMark<T>{};
        present_[slot] = 1;
        return *element;
    }

    // A new last slot holding a fresh element.
    T& Append() {
        resize(size() + 1);
        return Create(size() - 1);
    }

    // Empties the slot; an empty slot stays empty.
    void Remove(size_t slot) {
        if (present_[slot] == 0) return;
        if constexpr (!std::is_trivially_destructible_v<T>) ElementAt(slot)->~T();
        present_[slot] = 0;
    }

    // Empties every slot and frees the storage.
    void clear() {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (size_t slot = 0; slot < size(); ++slot) Remove(slot);
        for (T* block : blocks_) FreeBlock(block);
        present_.clear();
        marks_.clear();
        extras_.clear();
        blocks_.clear();
        blocks_.shrink_to_fit();
        blockShift_ = kSmallestShift;
        blockSizeChosen_ = false;
        expectedSlots_ = 0;
        hugePages_ = false;
    }

private:
    static constexpr size_t kSmallestShift = 4;

    // Blocks of one huge page, or, for an array that fits in less, one block holding all
    // of it, so a small object does not reserve more than it can use.
    static constexpr size_t LargestShift() {
        size_t shift = kSmallestShift;
        while ((sizeof(T) << (shift + 1)) <= slot_storage::kHugePageBytes) ++shift;
        return shift;
    }

    // Once, before the first block is allocated (so no block has a size yet).
    void ChooseBlockSize() {
        const size_t wanted = std::max(size(), expectedSlots_);
        size_t shift = kSmallestShift;
        while (shift < LargestShift() && (size_t{1} << shift) < wanted) ++shift;
        std::vector<T*> blocks((size() + (size_t{1} << shift) - 1) >> shift, nullptr); // all null so far
        blocks_ = std::move(blocks);
        blockShift_ = shift;
        blockSizeChosen_ = true;
    }

    void FreeBlock(T* block) const { element_arena::Free(block, BlockBytes()); }
    size_t BlockBytes() const { return sizeof(T) << blockShift_; }

    // The first slot in [from, end) whose presence byte is set, or `end`.
    size_t NextPresentByte(size_t from, size_t end) const {
        const uint8_t* const present = present_.data();
        for (; from < end && from % 8 != 0; ++from)
            if (present[from] != 0) return from;
        for (; from + 8 <= end; from += 8) {
            uint64_t eight = 0;
            std::memcpy(&eight, present + from, 8);
            if (eight != 0) break;
        }
        for (; from < end; ++from)
            if (present[from] != 0) return from;
        return end;
    }

    size_t SlotMask() const { return (size_t{1} << blockShift_) - 1; }
    T* ElementAt(size_t slot) const { return blocks_[slot >> blockShift_] + (slot & SlotMask()); }
    // The block of the slot, or null, read as EnsureStorage writes it.
    T* BlockOf(size_t slot) const {
        return std::atomic_ref<T*>(const_cast<T*&>(blocks_[slot >> blockShift_])).load(std::memory_order_relaxed);
    }

    void Take(SlotArray& other) {
        present_ = std::move(other.present_);
        marks_ = std::move(other.marks_);
        extras_ = std::move(other.extras_);
        blocks_ = std::move(other.blocks_);
        blockShift_ = other.blockShift_;
        blockSizeChosen_ = other.blockSizeChosen_;
        expectedSlots_ = other.expectedSlots_;
        hugePages_ = other.hugePages_;
        other.blocks_.clear(); // a moved column is left empty already; a moved vector need not be
        other.blockShift_ = kSmallestShift;
        other.blockSizeChosen_ = false;
        other.expectedSlots_ = 0;
        other.hugePages_ = false;
    }

    // One entry a slot each. A column sized for a whole mesh takes memory only where
    // its slots are used (ZeroedColumn), so reading a base mesh does not fill it all.
    ZeroedColumn<uint8_t> present_; // 1: the slot holds a constructed element
    ZeroedColumn<SlotMark<T>> marks_;
    ZeroedColumn<SlotExtras<T>> extras_;
    std::vector<T*> blocks_;       // storage for 2^blockShift_ slots each, allocated on first use
    size_t blockShift_ = kSmallestShift;
    bool blockSizeChosen_ = false; // at the first Create, from the size or the reserve
    size_t expectedSlots_ = 0;
    bool hugePages_ = false;
};

} // namespace vistrel
