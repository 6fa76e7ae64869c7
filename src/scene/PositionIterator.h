#pragma once
// A forward iterator over positions 0 .. size-1 of a container whose operator[] gives
// pointers, so range-for loops yield those pointers (null for an empty slot).

#include <cstddef>

namespace vistrel {

template <class Container>
class PositionIterator {
public:
    PositionIterator(const Container* container, size_t position) : container_(container), position_(position) {}
    auto operator*() const { return (*container_)[position_]; }
    PositionIterator& operator++() {
        ++position_;
        return *this;
    }
    bool operator==(const PositionIterator& other) const { return position_ == other.position_; }
    bool operator!=(const PositionIterator& other) const { return position_ != other.position_; }

private:
    const Container* container_;
    size_t position_;
};

} // namespace vistrel
