#pragma once
// The in-memory cache a download appends to: the bytes received and a read cursor that
// survives between notifications. Appending never moves the cursor. Positions and the
// length count every byte received; a reader that is done with what lies before its
// cursor may let the cache drop those bytes, so a long stream read in order does not
// keep all of itself in memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <vector>

namespace vistrel {

enum class SeekOrigin { Begin, Current };

class ByteCache {
public:
    void Append(std::span<const uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }

    // Room for `count` bytes kept in all (at most kMostReserved), so that appending up to
    // there moves nothing: a reader that knows how much it will wait for says so, and the
    // cache is not grown step by step through copies, each into fresh memory. Only a
    // hint: without the memory the cache grows as it would have.
    void Reserve(uint64_t count) {
        try {
            data_.reserve(static_cast<size_t>(std::min<uint64_t>(count, kMostReserved)));
        } catch (const std::exception&) {
        }
    }

    uint64_t GetLength() const { return start_ + data_.size(); }
    uint64_t GetPosition() const { return position_; }

    // Moves the cursor; the result is clamped to the bytes still kept (from the first
    // one not dropped to GetLength()). Returns the new position.
    uint64_t Seek(int64_t offset, SeekOrigin origin) {
        const int64_t base = origin == SeekOrigin::Begin ? 0 : static_cast<int64_t>(position_);
        const int64_t wanted = base + offset;
        position_ = static_cast<uint64_t>(
            std::clamp<int64_t>(wanted, static_cast<int64_t>(start_), static_cast<int64_t>(GetLength())));
        return position_;
    }

    // Copies up to `count` bytes from the cursor; fewer at the end of the received data.
    size_t Read(void* buffer, size_t count) {
        const size_t available = static_cast<size_t>(GetLength() - position_);
        const size_t delivered = std::min(count, available);
        if (delivered > 0) std::memcpy(buffer, data_.data() + (position_ - start_), delivered);
        position_ += delivered;
        return delivered;
    }

    // The bytes kept, from position KeptFrom() on; all of them unless some were dropped.
    std::span<const uint8_t> bytes() const { return data_; }
    uint64_t KeptFrom() const { return start_; }
    // The bytes the cache's storage has room for, kept or not.
    size_t StorageBytes() const { return data_.capacity(); }

    // The bytes from `position` (kept, at most GetLength()) to the end of the received data.
    std::span<const uint8_t> BytesFrom(uint64_t position) const {
        return std::span<const uint8_t>(data_).subspan(static_cast<size_t>(position - start_));
    }

    // Lets the cache drop the bytes before the cursor. It does so only once they are most
    // of what it holds and at least kDropBytes, so each byte is moved at most about once.
    // The room reserved for a whole base scene is given back with its bytes: a stream
    // read in order keeps only a few pieces from then on, and its pages would otherwise
    // stay with the process to the end.
    void DropBeforeCursor() {
        const size_t done = static_cast<size_t>(position_ - start_);
        if (done < kDropBytes || done * 2 < data_.size()) return;
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(done));
        start_ += done;
        if (data_.capacity() > kMostIdleRoom && data_.capacity() > 4 * data_.size()) data_.shrink_to_fit();
    }

private:
    // What a reader has read is dropped once it is at least this much (and most of what
    // is held): a stream then keeps about twice this, a few of its pieces.
    static constexpr size_t kDropBytes = size_t{256} << 10;
    // Storage beyond this, and four times the bytes kept, is given back after a drop.
    static constexpr size_t kMostIdleRoom = size_t{2} << 20;
    // A length read from a file may be anything: beyond this the cache grows as data comes.
    static constexpr uint64_t kMostReserved = uint64_t{64} << 20;

    std::vector<uint8_t> data_; // the received bytes from start_ on
    uint64_t start_ = 0;        // position of data_[0]
    uint64_t position_ = 0;
};

} // namespace vistrel
