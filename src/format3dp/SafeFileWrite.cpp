#include "format3dp/SafeFileWrite.h"

#include "format3dp/FileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel {

namespace {

// A fresh, exclusively created file next to `path` (same folder, so the final rename
// stays on one file system).
bool CreateTemporaryBeside(const std::string& path, std::string& temporary, std::string& error) {
    std::string pattern = path + ".partial-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; give it the mode the file it replaces has, or the
    // mode a newly created file would get.
    struct stat existing {};
    mode_t mode;
    if (stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(descriptor, mode);
    close(descriptor);
    temporary = pattern;
    return true;
}

} // namespace

bool WriteFileSafely(const std::string& path, const std::function<bool(ChunkStream&, std::string&)>& write,
                     std::string& error) {
    std::string temporary;
    if (!CreateTemporaryBeside(path, temporary, error)) return false;
    std::string reason;
    std::unique_ptr<FileStream> stream = FileStream::Open(temporary, FileStream::Mode::Write, &reason);
    bool written = stream != nullptr;
    if (!written) error = "cannot write " + temporary + ": " + reason;
    if (written) written = write(*stream, error);
    if (written && !stream->Close()) {
        error = "writing " + path + " failed";
        written = false;
    }
    stream.reset();
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        written = false;
    }
    if (!written) std::remove(temporary.c_str());
    return written;
}

} // namespace vistrel
