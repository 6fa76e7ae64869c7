#pragma once
// The moved faces of a split record: the slots of the faces around the split vertex
// that go over to the new vertex. Up to kInlineCapacity slots live inside the record
// itself; only a longer list takes heap storage. A stream of a million records then
// costs no allocation for most records, where a vector each would cost one and scatter
// the lists over the heap.
//
// The list is 24 bytes: five inline slots whose first eight bytes hold the heap
// pointer once the list outgrows them, and 16-bit size and capacity. Five slots hold
// the lists of 97 to 98 records in 100 on meshes simplified by edge collapses. Three
// would hold four in five: a record 8 bytes smaller, but streaming a million faces took
// about 6 % longer for the allocations of the rest and saved only 1 MB.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace vistrel {

class MovedFaceList {
public:
    using value_type = int32_t;
    using iterator = int32_t*;
    using const_iterator = const int32_t*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    MovedFaceList() = default;
    MovedFaceList(std::initializer_list<int32_t> faceSlots) { assign(faceSlots.begin(), faceSlots.end()); }
    MovedFaceList(const MovedFaceList& other) { assign(other.begin(), other.end()); }
    MovedFaceList(MovedFaceList&& other) noexcept { Take(other); }
    MovedFaceList& operator=(const MovedFaceList& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    MovedFaceList& operator=(MovedFaceList&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    MovedFaceList& operator=(std::initializer_list<int32_t> faceSlots) {
        assign(faceSlots.begin(), faceSlots.end());
        return *this;
    }
    MovedFaceList& operator=(const std::vector<int32_t>& faceSlots) {
        assign(faceSlots.data(), faceSlots.data() + faceSlots.size());
        return *this;
    }
    ~MovedFaceList() { Release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int32_t* data() { return OnHeap() ? Heap() : inline_; }
    const int32_t* data() const { return OnHeap() ? Heap() : inline_; }

    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    int32_t& operator[](size_t position) { return data()[position]; }
    const int32_t& operator[](size_t position) const { return data()[position]; }
    int32_t& front() { return data()[0]; }
    const int32_t& front() const { return data()[0]; }
    int32_t& back() { return data()[size_ - 1]; }
    const int32_t& back() const { return data()[size_ - 1]; }

    // New entries are 0.
    void resize(size_t count) {
        Reserve(count);
        if (count > size_) std::fill(data() + size_, data() + count, 0);
        size_ = static_cast<uint16_t>(count);
    }
    void push_back(int32_t slot) {
        if (size_ == capacity_) Reserve(std::min(size_t{capacity_} * 2, std::max(kMaxSize, size_t{size_} + 1)));
        data()[size_++] = slot;
    }
    iterator erase(const_iterator position) {
        int32_t* const at = data() + (position - data());
        std::copy(at + 1, end(), at);
        --size_;
        return at;
    }
    void assign(const int32_t* first, const int32_t* last) {
        const size_t count = static_cast<size_t>(last - first);
        if (count > kMaxSize) ThrowTooLong(); // before the present entries go
        if (count > capacity_) {
            // `first` may point into this list only when it fits, so the old storage can go.
            Release();
            Reserve(count);
        }
        // An empty source may be a null pointer (an empty vector's data()), which memmove
        // must not be given even for no bytes.
        if (count > 0) std::memmove(data(), first, count * sizeof(int32_t));
        size_ = static_cast<uint16_t>(count);
    }

    friend bool operator==(const MovedFaceList& a, const MovedFaceList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    static constexpr size_t kInlineCapacity = 5;
    static constexpr size_t kMaxSize = UINT16_MAX; // every count a record's 16-bit movedFaceCount can give

private:
    bool OnHeap() const { return capacity_ > kInlineCapacity; }
    int32_t* Heap() const {
        int32_t* heap;
        std::memcpy(&heap, inline_, sizeof heap);
        return heap;
    }
    void SetHeap(int32_t* heap) { std::memcpy(inline_, &heap, sizeof heap); }
    [[noreturn]] static void ThrowTooLong() { throw std::length_error("a moved-face list holds at most 65535 slots"); }

    // Grows the storage to hold at least `count` entries, keeping the present ones.
    // Throws std::length_error beyond kMaxSize, std::bad_alloc when memory runs out.
    void Reserve(size_t count) {
        if (count <= capacity_) return;
        if (count > kMaxSize) ThrowTooLong();
        int32_t* const grown = new int32_t[count];
        std::copy(begin(), end(), grown);
        if (OnHeap()) delete[] Heap();
        SetHeap(grown);
        capacity_ = static_cast<uint16_t>(count);
    }
    void Release() {
        if (OnHeap()) delete[] Heap();
        size_ = 0;
        capacity_ = kInlineCapacity;
    }
    void Take(MovedFaceList& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        std::copy(other.inline_, other.inline_ + kInlineCapacity, inline_); // the slots, or the heap pointer
        other.size_ = 0;
        other.capacity_ = kInlineCapacity;
    }

    static_assert(sizeof(int32_t*) <= kInlineCapacity * sizeof(int32_t));
    int32_t inline_[kInlineCapacity] = {};
    uint16_t size_ = 0;
    uint16_t capacity_ = kInlineCapacity;
};

static_assert(sizeof(MovedFaceList) == 24);

} // namespace vistrel
