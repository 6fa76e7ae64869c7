#include "image/FileBeneathFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vistrel {

namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

std::vector<std::string> Parts(std::string_view name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find('/', start);
        parts.emplace_back(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

BeneathWrite Failure(const std::string& what) { return {BeneathWriteResult::Failed, what + ": " + std::strerror(errno)}; }

// The subfolder `part` of `parent`, created when missing; never through a link.
Descriptor OpenSubfolder(int parent, const std::string& part) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor folder(openat(parent, part.c_str(), kFlags));
    if (folder.valid() || errno != ENOENT) return folder;
    if (mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return Descriptor();
    return Descriptor(openat(parent, part.c_str(), kFlags));
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Whether the regular file `name` in `folder` holds exactly `bytes` (a link never does).
bool HoldsSameBytes(int folder, const std::string& name, std::span<const uint8_t> bytes) {
    Descriptor file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (static_cast<uint64_t>(status.st_size) != bytes.size()) return false;
    std::vector<uint8_t> buffer(64 * 1024);
    size_t compared = 0;
    while (compared < bytes.size()) {
        const ssize_t got = read(file.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || std::memcmp(buffer.data(), bytes.data() + compared, static_cast<size_t>(got)) != 0) return false;
        compared += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

BeneathWrite WriteNewFileBeneath(const std::string& folder, std::string_view relativeName,
                                 std::span<const uint8_t> bytes) {
    Descriptor current(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) return Failure(folder.empty() ? "." : folder);
    const std::vector<std::string> parts = Parts(relativeName);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        Descriptor next = OpenSubfolder(current.get(), parts[i]);
        if (!next.valid()) return Failure(folder + parts[i]);
        current = std::move(next);
    }
    const std::string& name = parts.back();
    Descriptor file(openat(current.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) {
        if (errno != EEXIST) return Failure(folder + std::string(relativeName));
        return {HoldsSameBytes(current.get(), name, bytes) ? BeneathWriteResult::ExistsSame
                                                            : BeneathWriteResult::ExistsDifferent, {}};
    }
    if (!WriteAll(file.get(), bytes) || fsync(file.get()) != 0) {
        BeneathWrite failed = Failure(folder + std::string(relativeName));
        unlinkat(current.get(), name.c_str(), 0); // no partial file a later save would take as complete
        return failed;
    }
    return {BeneathWriteResult::Written, {}};
}

} // namespace vistrel
