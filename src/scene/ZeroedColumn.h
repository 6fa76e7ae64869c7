#pragma once
// A growable array of plain values whose new entries are zero bytes, for columns with
// one entry per slot of a mesh (whether a slot is present, what it holds beside its
// element). A mesh read from a stream has a few percent of its slots filled by the base
// and the rest filled later by splits; a vector would write zeros over the whole column
// at once, and on a virtual machine each fresh page written costs microseconds, which
// the first picture would wait for. Large columns here come straight from the system,
// already zero, so a page is only touched when an entry on it is first used, by
// whichever thread uses it.
//
// T must be trivially copyable, and T{} must be all zero bytes (tests check the types
// the meshes use). A T without members takes no storage.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace vistrel {

namespace zeroed_storage {

// `bytes` of zero bytes, or null for 0 bytes; throws std::bad_alloc.
void* Allocate(size_t bytes);
// Storage from Allocate, with the size it was asked for; null does nothing.
void Free(void* storage, size_t bytes);
// Gives the pages that begin in bytes [from, to) of `storage` (from Allocate, of `bytes`
// in all) their memory now, written, so that no thread later takes a page fault for
// them; what they hold stays as it is. Ranges that meet share no page, so threads may
// populate them at once. Only a hint: without the memory, or for storage from the heap,
// nothing happens.
void Populate(void* storage, size_t bytes, size_t from, size_t to);

} // namespace zeroed_storage

template <class T>
class ZeroedColumn {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroedColumn() = default;
    ZeroedColumn(const ZeroedColumn&) = delete;
    ZeroedColumn& operator=(const ZeroedColumn&) = delete;
    ZeroedColumn(ZeroedColumn&& other) noexcept { Take(other); }
    ZeroedColumn& operator=(ZeroedColumn&& other) noexcept {
        if (this != &other) {
            clear();
            Take(other);
        }
        return *this;
    }
    ~ZeroedColumn() { clear(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T* data() { return Entries(); }
    const T* data() const { return Entries(); }
    T& operator[](size_t index) { return Entries()[kStored ? index : 0]; }
    const T& operator[](size_t index) const { return Entries()[kStored ? index : 0]; }

    // New entries are zero; shrinking zeroes the entries dropped, so that growing again
    // finds them zero. Throws std::bad_alloc with the column unchanged.
    void resize(size_t count) {
        if constexpr (kStored) {
            if (count < size_)
                std::fill(entries_ + count, entries_ + size_, T{});
            else
                reserve(count);
        }
        size_ = count;
    }

    // Room for at least `count` entries without another allocation; growing one entry at
    // a time allocates only now and then. Throws std::bad_alloc with the column unchanged.
    void reserve(size_t count) {
        if constexpr (kStored)
            if (count > capacity_) Reallocate(std::max(count, capacity_ + capacity_ / 2));
    }

    // The pages that begin among the entries [begin, end) (at most size()) get their
    // memory now (zeroed_storage::Populate). For a column about to be filled in scattered
    // order by several threads at once: a page first read maps zeros, and writing it then
    // has the kernel replace that page on every core that may have seen it; and threads
    // that take their first faults in the same region wait on one another.
    void Populate(size_t begin, size_t end) {
        if constexpr (kStored)
            zeroed_storage::Populate(entries_, capacity_ * sizeof(T), begin * sizeof(T),
                                     std::min(end, size_) * sizeof(T));
    }

    // Frees the storage; the column is empty.
    void clear() {
        if constexpr (kStored) zeroed_storage::Free(entries_, capacity_ * sizeof(T));
        entries_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

private:
    static constexpr bool kStored = !std::is_empty_v<T>;

    T* Entries() const {
        static T none; // what every entry of a T without members is
        return kStored ? entries_ : &none;
    }

    void Reallocate(size_t capacity) {
        T* const fresh = static_cast<T*>(zeroed_storage::Allocate(capacity * sizeof(T)));
        if (size_ > 0) std::memcpy(static_cast<void*>(fresh), entries_, size_ * sizeof(T));
        zeroed_storage::Free(entries_, capacity_ * sizeof(T));
        entries_ = fresh;
        capacity_ = capacity;
    }

    void Take(ZeroedColumn& other) {
        entries_ = std::exchange(other.entries_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }

    T* entries_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0; // entries from size_ to capacity_ are zero
};

} // namespace vistrel
