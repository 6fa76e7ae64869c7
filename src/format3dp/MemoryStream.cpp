/*
 * Reads and writes the owned vector at position_, which Seek, Read and Write share. Seek clamps
 * into 0..size and returns false when it had to, while Read delivers no more than what is left.
 */
#include "format3dp/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

bool MemoryStream::Seek(int64_t offset, StreamOrigin origin) {
    const int64_t base = origin == StreamOrigin::Begin ? 0 : static_cast<int64_t>(position_);
    const int64_t length = static_cast<int64_t>(data_.size());
    // Overflow-safe: offsets come from files, so base + offset may not fit.
    int64_t wanted = 0;
    const bool overflow = __builtin_add_overflow(base, offset, &wanted);
    const int64_t clamped = overflow ? (offset < 0 ? 0 : length) : std::clamp<int64_t>(wanted, 0, length);
    position_ = static_cast<uint64_t>(clamped);
    return !overflow && clamped == wanted;
}

size_t MemoryStream::Read(void* buffer, size_t count) {
    const size_t available = position_ < data_.size() ? data_.size() - static_cast<size_t>(position_) : 0;
    const size_t delivered = std::min(count, available);
    if (delivered > 0) std::memcpy(buffer, data_.data() + position_, delivered);
    position_ += delivered;
    return delivered;
}

size_t MemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    const size_t end = static_cast<size_t>(position_) + count;
    // The vector must grow before the copy, since growing may move its storage. Writing 6 bytes at
    // position 8 of 10 overwrites two bytes and adds four.
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

} // namespace vistrel
