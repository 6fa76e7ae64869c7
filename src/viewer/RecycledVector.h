#pragma once
// A vector whose storage outlives it: the next RecycledVector of the same element type
// and tag on the same thread takes it over. The drawing code fills buffers of a few
// megabytes for a large mesh every frame; fresh pages cost a page fault each (several
// microseconds on a virtual machine), which would add milliseconds to every frame.
// The tag tells apart buffers of one element type that are used at the same time.

#include <utility>
#include <vector>

namespace vistrel {

// What a RecycledVector takes over: an empty vector (the default), or the elements the
// last one left, for elements that own storage of their own (vectors of vectors): their
// buffers would go with them, so the caller clears them one by one instead.
enum class Recycled { Emptied, WithElements };

template <class T, class Tag>
class RecycledVector {
public:
    explicit RecycledVector(Recycled taken = Recycled::Emptied) : values_(std::move(Spare())) {
        if (taken == Recycled::Emptied) values_.clear();
    }
    ~RecycledVector() { Spare() = std::move(values_); }
    RecycledVector(const RecycledVector&) = delete;
    RecycledVector& operator=(const RecycledVector&) = delete;

    std::vector<T>& operator*() { return values_; }
    const std::vector<T>& operator*() const { return values_; }
    std::vector<T>* operator->() { return &values_; }
    const std::vector<T>* operator->() const { return &values_; }

private:
    static std::vector<T>& Spare() {
        thread_local std::vector<T> spare;
        return spare;
    }

    std::vector<T> values_;
};

} // namespace vistrel
