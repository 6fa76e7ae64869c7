#pragma once
// A list that is written anew for every run of split records and read by the worker
// threads, kept at a fresh place of a larger ring each run. Rewriting the same memory
// each run would be slow: the workers that read the last run's list still hold its cache
// lines, and every line the caller then writes waits until the other cores have given it
// up, about a cache miss each. Lines untouched for a hundred runs or so have long left
// those caches, and arrive as fast as memory streams.

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

namespace vistrel {

template <class T>
class RotatingList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "elements are copied in and dropped without a destructor");

public:
    // Each run holds at most `maxSize` elements; the ring holds `ringRuns` such runs.
    explicit RotatingList(size_t maxSize, size_t ringRuns = 2) : maxSize_(maxSize), capacity_(maxSize * ringRuns) {}

    // Makes the ring, unless it exists; its pages are touched only as runs reach them.
    // Throws std::bad_alloc.
    void Allocate() {
        if (ring_ == nullptr) ring_ = std::make_unique_for_overwrite<Storage[]>(capacity_);
    }

    // Empties the list. The next run's elements go past this run's, or back to the start
    // of the ring when a full run would not fit before its end.
    void clear() {
        start_ += size_;
        if (start_ + maxSize_ > capacity_) start_ = 0;
        size_ = 0;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // At most `maxSize` elements a run, after Allocate().
    void push_back(const T& element) { ::new (static_cast<void*>(&ring_[start_ + size_++])) T(element); }
    void pop_back() { --size_; }

    T& operator[](size_t index) { return *Element(index); }
    const T& operator[](size_t index) const { return *Element(index); }
    T& back() { return (*this)[size_ - 1]; }

    std::span<T> span() { return {Element(0), size_}; }
    std::span<const T> span() const { return {Element(0), size_}; }
    T* begin() { return Element(0); }
    T* end() { return Element(size_); }

private:
    // Raw storage, so that making the ring writes nothing to it. The elements are of a
    // trivially copyable type, which such storage holds as it is written.
    struct Storage {
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    static_assert(sizeof(Storage) == sizeof(T));

    T* Element(size_t index) const { return reinterpret_cast<T*>(ring_.get() + start_) + index; }

    size_t maxSize_;
    size_t capacity_;
    std::unique_ptr<Storage[]> ring_;
    size_t start_ = 0;
    size_t size_ = 0;
};

} // namespace vistrel
