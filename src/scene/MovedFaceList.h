#pragma once
// The moved faces of a split record: the slots of the faces around the split vertex
// that go over to the new vertex. A split usually moves two to five faces, so up to
// kInline slots live inside the record itself; only a longer list takes heap storage.
// A stream of a million records then costs no allocation per record, where a vector
// each would cost one and scatter the lists over the heap.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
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
    int32_t* data() { return OnHeap() ? heap_ : inline_; }
    const int32_t* data() const { return OnHeap() ? heap_ : inline_; }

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
        size_ = static_cast<uint32_t>(count);
    }
    void push_back(int32_t slot) {
        if (size_ == capacity_) Reserve(size_t{capacity_} * 2);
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
        if (count > capacity_) {
            // `first` may point into this list only when it fits, so the old storage can go.
            Release();
            Reserve(count);
        }
        std::memmove(data(), first, count * sizeof(int32_t));
        size_ = static_cast<uint32_t>(count);
    }

    friend bool operator==(const MovedFaceList& a, const MovedFaceList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr uint32_t kInline = 6;

    bool OnHeap() const { return capacity_ > kInline; }

    // Grows the storage to hold at least `count` entries, keeping the present ones.
    void Reserve(size_t count) {
        if (count <= capacity_) return;
        int32_t* const grown = new int32_t[count];
        std::copy(begin(), end(), grown);
        if (OnHeap()) delete[] heap_;
        heap_ = grown;
        capacity_ = static_cast<uint32_t>(count);
    }
    void Release() {
        if (OnHeap()) delete[] heap_;
        size_ = 0;
        capacity_ = kInline;
    }
    void Take(MovedFaceList& other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.OnHeap())
            heap_ = other.heap_;
        else
            std::copy(other.inline_, other.inline_ + other.size_, inline_);
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    union {
        int32_t inline_[kInline];
        int32_t* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
};

} // namespace vistrel
