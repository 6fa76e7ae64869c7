#pragma once
// A ChunkStream over a disk file (std::FILE), for writing a 3DP file and for reading one
// from disk. The stream owns the file and closes it when destroyed.

#include "format3dp/ChunkStream.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

class FileStream final : public ChunkStream {
public:
    enum class Mode {
        Read,  // an existing file, read only
        Write, // created or truncated; may be read back and patched (seek + write)
    };

    // Opens the file; null when it cannot be opened, with the system's reason in *reason.
    static std::unique_ptr<FileStream> Open(const std::string& path, Mode mode,
                                            std::string* reason = nullptr);
    // A stream for writing (as Mode::Write, when the file is also open for reading) over an
    // open file; it uses its own duplicate of `descriptor`, which stays open and is not
    // reopened by name. Null, with the reason, when that fails.
    static std::unique_ptr<FileStream> OverDescriptor(int descriptor, std::string* reason = nullptr);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    uint64_t GetPosition() const override { return position_; }
    bool Seek(int64_t offset, StreamOrigin origin) override;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    uint64_t GetLength() const override { return length_; }

    // Flushes and closes; false when a buffered write failed. Later calls do nothing.
    bool Close();

private:
    FileStream(std::FILE* file, uint64_t length) : file_(file), length_(length) {}
    // A FILE opened for update needs a seek between a write and a read (and back).
    void SwitchTo(bool writing);

    std::FILE* file_ = nullptr;
    uint64_t position_ = 0;
    uint64_t length_ = 0;
    bool lastWasWrite_ = false;
    bool failed_ = false;
};

// Reads the whole file at `path` into `bytes`. False when it cannot be opened or read, or
// when it is larger than `mostBytes` (checked before anything is allocated).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                   uint64_t mostBytes = std::numeric_limits<uint64_t>::max());

} // namespace vistrel
