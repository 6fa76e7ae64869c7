#include "format3dp/SafeFileWrite.h"

#include "format3dp/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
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

// The file a save replaces: `requested` itself, or, when it is a symbolic link, the file
// the link leads to (as an editor saves through a link), so the link stays a link.
std::string ReplacedFile(const std::string& requested) {
    std::error_code error;
    if (!std::filesystem::is_symlink(requested, error)) return requested;
    const std::filesystem::path target = std::filesystem::weakly_canonical(requested, error);
    return error ? requested : target.string();
}

// Flushes a written file, or a folder's entries, to the disk.
bool SyncToDisk(const std::string& path, int flags) {
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

} // namespace

bool WriteFileSafely(const std::string& requestedPath, const std::function<bool(ChunkStream&, std::string&)>& write,
                     std::string& error) {
    const std::string path = ReplacedFile(requestedPath);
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
    // On the disk before it replaces anything: a crash then leaves the old file or the new.
    if (written && !SyncToDisk(temporary, O_RDONLY)) {
        error = "writing " + path + " failed: " + std::strerror(errno);
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        written = false;
    }
    if (!written) {
        std::remove(temporary.c_str());
        return false;
    }
    SyncToDisk(FolderOf(path), O_RDONLY | O_DIRECTORY); // the rename itself
    return true;
}

} // namespace vistrel
