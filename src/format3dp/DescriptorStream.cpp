/*
 * Keeps the file as two parts: bytes below flushed_ are already written, and block_ holds the rest
 * up to length_. Write sends whatever falls in the first part straight to its offset and puts the
 * remainder in the block, which Flush moves to the file. One failed write sets failed_, and from
 * then on Write and Flush refuse. The destructor does not flush, so the owner must call Flush last
 * and check its result.
 */
#include "format3dp/DescriptorStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vistrel {

DescriptorStream::DescriptorStream(int descriptor, size_t blockBytes)
    : descriptor_(descriptor), blockBytes_(std::max<size_t>(blockBytes, 1)) {
    // A block size of at least 1 guarantees progress: with 0, the loop in Write would flush and
    // retry forever.
    block_.reserve(blockBytes_);
}

bool DescriptorStream::Suits(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

bool DescriptorStream::Seek(int64_t offset, StreamOrigin origin) {
    const int64_t base = origin == StreamOrigin::Begin ? 0 : static_cast<int64_t>(position_);
    const int64_t length = static_cast<int64_t>(length_);
    int64_t wanted = 0;
    const bool overflow = __builtin_add_overflow(base, offset, &wanted);
    // Seeking from 40 by -50 lands on 0 and returns false. Since the position never exceeds
    // length_, a write cannot leave a gap after the block.
    const int64_t clamped = overflow ? (offset < 0 ? 0 : length) : std::clamp<int64_t>(wanted, 0, length);
    position_ = static_cast<uint64_t>(clamped);
    return !overflow && clamped == wanted;
}

bool DescriptorStream::WriteAt(uint64_t offset, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = pwrite(descriptor_, bytes, count, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure, as retrying might never end; a short write just
        // continues with the rest.
        if (written <= 0) return false;
        bytes += written;
        offset += static_cast<uint64_t>(written);
        count -= static_cast<size_t>(written);
    }
    return true;
}

size_t DescriptorStream::Write(const void* buffer, size_t count) {
    if (failed_ || count == 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    // A patch of bytes already handed to the file goes to their offset.
    if (position_ < flushed_) {
        // With flushed_ at 100, four bytes written at 98 split into two for the file and two for
        // the start of the block.
        const size_t early = static_cast<size_t>(std::min<uint64_t>(count, flushed_ - position_));
        if (!WriteAt(position_, bytes, early)) {
            failed_ = true;
            return 0;
        }
        done = early;
        position_ += early;
    }
    while (done < count) {
        const size_t at = static_cast<size_t>(position_ - flushed_); // within or at the end of the block
        const size_t piece = std::min(count - done, at < block_.size() ? block_.size() - at : blockBytes_ - at);
        if (piece == 0) { // a full block at the end: on to the file with it
            if (!Flush()) return 0;
            continue;
        }
        if (at + piece > block_.size()) block_.resize(at + piece);
        std::memcpy(block_.data() + at, bytes + done, piece);
        done += piece;
        position_ += piece;
        length_ = std::max(length_, position_);
        if (block_.size() >= blockBytes_ && position_ == flushed_ + block_.size() && !Flush()) return 0;
    }
    return count;
}

bool DescriptorStream::Flush() {
    if (failed_) return false;
    if (!block_.empty()) {
        if (!WriteAt(flushed_, block_.data(), block_.size())) {
            failed_ = true;
            return false;
        }
        flushed_ += block_.size();
        block_.clear();
    }
    return true;
}

} // namespace vistrel
