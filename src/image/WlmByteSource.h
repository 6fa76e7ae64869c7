#pragma once
// The bytes a WLM reader consumes: a view of memory (a whole file, or the download's byte
// cache) with a read cursor. The reader never looks past the end of the view; reads near
// the end deliver fewer bytes, like a file.
//
// A download adapts its cache as
//   WlmByteSource source(cache.bytes(), cache.GetPosition());
//   ... decode ...
//   cache.Seek(static_cast<int64_t>(source.position()), SeekOrigin::Begin);

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vistrel {

class WlmByteSource {
public:
    explicit WlmByteSource(std::span<const uint8_t> bytes, uint64_t position = 0)
        : bytes_(bytes), position_(position < bytes.size() ? position : bytes.size()) {}

    uint64_t position() const { return position_; }
    uint64_t remaining() const { return bytes_.size() - position_; }

    // Copies up to `count` bytes from the cursor and advances it; returns how many were copied.
    size_t Read(void* buffer, size_t count) {
        const size_t delivered = count < remaining() ? count : static_cast<size_t>(remaining());
        if (delivered > 0) std::memcpy(buffer, bytes_.data() + position_, delivered);
        position_ += delivered;
        return delivered;
    }

    // The bytes from the cursor on (remaining() of them).
    const uint8_t* cursor() const { return bytes_.data() + position_; }

    // Moves the cursor `count` bytes on, at most to the end.
    void Skip(uint64_t count) { position_ += count < remaining() ? count : remaining(); }

    // One byte, or false at the end of the data.
    bool ReadByte(uint8_t& byte) {
        if (position_ >= bytes_.size()) return false;
        byte = bytes_[position_++];
        return true;
    }

    // A 32-bit little-endian value, or false (cursor unchanged) when fewer than 4 bytes remain.
    bool ReadUint32(uint32_t& value) {
        if (remaining() < 4) return false;
        const uint8_t* p = bytes_.data() + position_;
        value = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        position_ += 4;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    uint64_t position_;
};

} // namespace vistrel
