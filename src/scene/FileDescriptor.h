#pragma once
// An open file descriptor that closes itself when it goes out of scope.

#include <unistd.h>
#include <utility>

namespace vistrel {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes now; false when the system reports an error (a delayed write that failed).
    bool Close() {
        return fd_ < 0 || close(std::exchange(fd_, -1)) == 0;
    }

private:
    void Reset() {
        if (fd_ >= 0) close(std::exchange(fd_, -1));
    }

    int fd_;
};

} // namespace vistrel
