#pragma once
// A ChunkStream over a byte vector it owns: for parsing bytes already in memory and for
// writing a file into memory. Writing at the end grows the vector; writing inside it
// overwrites.

#include "format3dp/ChunkStream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vistrel {

class MemoryStream final : public ChunkStream {
public:
    MemoryStream() = default;
    // Copies the bytes into an allocation of exactly their size, so a read past the end
    // of the data is a read past the end of the allocation (visible to sanitizers).
    explicit MemoryStream(std::span<const uint8_t> bytes) : data_(bytes.begin(), bytes.end()) {}
    explicit MemoryStream(std::vector<uint8_t>&& bytes) : data_(std::move(bytes)) {}

    uint64_t GetPosition() const override { return position_; }
    bool Seek(int64_t offset, StreamOrigin origin) override;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    uint64_t GetLength() const override { return data_.size(); }

    const std::vector<uint8_t>& bytes() const { return data_; }
    // Hands the bytes over without a copy; the stream is empty afterwards.
    std::vector<uint8_t> TakeBytes() {
        position_ = 0;
        return std::exchange(data_, {});
    }

private:
    std::vector<uint8_t> data_;
    uint64_t position_ = 0;
};

} // namespace vistrel
