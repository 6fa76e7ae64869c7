#pragma once
// Lets a CChunkReader read a download's byte cache; the cache's cursor is the stream's.

#include "format3dp/ChunkStream.h"
#include "host/ByteCache.h"

namespace vistrel {

class CacheStream final : public ChunkStream {
public:
    explicit CacheStream(ByteCache& cache) : cache_(cache) {}

    uint64_t GetPosition() const override { return cache_.GetPosition(); }
    bool Seek(int64_t offset, StreamOrigin origin) override {
        const int64_t base = origin == StreamOrigin::Begin ? 0 : static_cast<int64_t>(cache_.GetPosition());
        const int64_t wanted = base + offset;
        cache_.Seek(offset, origin == StreamOrigin::Begin ? SeekOrigin::Begin : SeekOrigin::Current);
        return wanted >= 0 && wanted <= static_cast<int64_t>(cache_.GetLength());
    }
    size_t Read(void* buffer, size_t count) override { return cache_.Read(buffer, count); }
    size_t Write(const void*, size_t) override { return 0; } // the cache is read-only here
    uint64_t GetLength() const override { return cache_.GetLength(); }

private:
    ByteCache& cache_;
};

} // namespace vistrel
