/*
 * Wraps a std::FILE and keeps position_ and length_ itself, so both are known without asking the
 * system. Open and OverDescriptor create a stream; Seek, Read and Write move position_, and only
 * Write raises length_. A failed write is remembered in failed_ until Close reports it, and after
 * Close the null file_ makes Seek, Read and Write return false or 0.
 */
#include "format3dp/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vistrel {

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, Mode mode, std::string* reason) {
    std::FILE* file = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "w+b");
    if (file == nullptr) {
        if (reason != nullptr) *reason = std::strerror(errno);
        return nullptr;
    }
    uint64_t length = 0;
    if (mode == Mode::Read) {
        if (fseeko(file, 0, SEEK_END) != 0 || ftello(file) < 0) {
            // Taken before fclose, which may change errno.
            if (reason != nullptr) *reason = std::strerror(errno);
            std::fclose(file);
            return nullptr;
        }
        length = static_cast<uint64_t>(ftello(file));
        fseeko(file, 0, SEEK_SET);
    }
    return std::unique_ptr<FileStream>(new FileStream(file, length));
}

std::unique_ptr<FileStream> FileStream::OverDescriptor(int descriptor, std::string* reason) {
    // The duplicate lets fclose close its own descriptor and leave the caller's open, though both
    // share one file offset.
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const bool readable = own >= 0 && (fcntl(own, F_GETFL) & O_ACCMODE) == O_RDWR;
    std::FILE* file = own < 0 ? nullptr : fdopen(own, readable ? "w+b" : "wb");
    if (file == nullptr) {
        if (reason != nullptr) *reason = std::strerror(errno);
        if (own >= 0) close(own);
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(file, 0));
}

FileStream::~FileStream() { Close(); }

bool FileStream::Close() {
    if (file_ == nullptr) return !failed_;
    // Buffered bytes are written out here, so a full disk may show up only now.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

// Moves to the nearest position inside the file, but returns true only when that is the one asked
// for: at 90 of 100 bytes, +20 from the current position lands on 100 and returns false.
bool FileStream::Seek(int64_t offset, StreamOrigin origin) {
    if (file_ == nullptr) return false;
    const int64_t base = origin == StreamOrigin::Begin ? 0 : static_cast<int64_t>(position_);
    const int64_t length = static_cast<int64_t>(length_);
    int64_t wanted = 0;
    const bool overflow = __builtin_add_overflow(base, offset, &wanted);
    const int64_t clamped = overflow ? (offset < 0 ? 0 : length) : std::clamp<int64_t>(wanted, 0, length);
    if (fseeko(file_, static_cast<off_t>(clamped), SEEK_SET) != 0) return false;
    position_ = static_cast<uint64_t>(clamped);
    return !overflow && clamped == wanted;
}

void FileStream::SwitchTo(bool writing) {
    if (writing != lastWasWrite_) fseeko(file_, static_cast<off_t>(position_), SEEK_SET);
    lastWasWrite_ = writing;
}

size_t FileStream::Read(void* buffer, size_t count) {
    if (file_ == nullptr || count == 0) return 0;
    SwitchTo(false);
    const size_t delivered = std::fread(buffer, 1, count, file_);
    position_ += delivered;
    return delivered;
}

size_t FileStream::Write(const void* buffer, size_t count) {
    if (file_ == nullptr || count == 0) return 0;
    SwitchTo(true);
    const size_t written = std::fwrite(buffer, 1, count, file_);
    if (written < count) failed_ = true;
    position_ += written;
    // Overwriting inside the file leaves the length alone.
    length_ = std::max(length_, position_);
    return written;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t mostBytes) {
    std::unique_ptr<FileStream> file = FileStream::Open(path, FileStream::Mode::Read);
    if (!file || file->GetLength() > mostBytes) return false;
    bytes.resize(static_cast<size_t>(file->GetLength()));
    // An empty file compares 0 with 0 and succeeds; after a short read the vector keeps its full
    // size.
    return file->Read(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace vistrel
