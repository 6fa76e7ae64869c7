#pragma once
// The in-memory cache a download appends to: it keeps every byte received and a read
// cursor that survives between notifications. Appending never moves the cursor.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vistrel {

enum class SeekOrigin { Begin, Current };

class ByteCache {
public:
    void Append(std::span<const uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }

    uint64_t GetLength() const { return data_.size(); }
    uint64_t GetPosition() const { return position_; }

    // Moves the cursor; the result is clamped to 0..GetLength(). Returns the new position.
    uint64_t Seek(int64_t offset, SeekOrigin origin) {
        const int64_t base = origin == SeekOrigin::Begin ? 0 : static_cast<int64_t>(position_);
        const int64_t wanted = base + offset;
        position_ = static_cast<uint64_t>(std::clamp<int64_t>(wanted, 0, static_cast<int64_t>(data_.size())));
        return position_;
    }

    // Copies up to `count` bytes from the cursor; fewer at the end of the received data.
    size_t Read(void* buffer, size_t count) {
        const size_t available = data_.size() - static_cast<size_t>(position_);
        const size_t delivered = std::min(count, available);
        if (delivered > 0) std::memcpy(buffer, data_.data() + position_, delivered);
        position_ += delivered;
        return delivered;
    }

    std::span<const uint8_t> bytes() const { return data_; }

private:
    std::vector<uint8_t> data_;
    uint64_t position_ = 0;
};

} // namespace vistrel
