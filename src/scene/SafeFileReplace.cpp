#include "scene/SafeFileReplace.h"

#include "scene/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace vistrel {

namespace {

constexpr mode_t kPrivateMode = 0600;

std::string SystemReason() { return std::strerror(errno); }

// The process's file-creation mask, read without changing it: calling umask() to read it
// would set it for a moment, racing with every other thread that creates a file. When the
// kernel does not tell, new files stay private rather than readable by a guessed mask.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
        } catch (const std::exception&) {
            break;
        }
    }
    return 0077;
}

// What the new file takes over from the regular file it replaces: its permission bits and
// its owner and group. A new name gets the bits a file created with mode 0666 gets.
struct Inherited {
    mode_t mode = 0;
    bool replacing = false;
    uid_t owner = 0;
    gid_t group = 0;
};

Inherited InheritedFrom(int folder, const std::string& name) {
    struct stat existing {};
    if (fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
        return {existing.st_mode & 07777, true, existing.st_uid, existing.st_gid};
    return {0666 & ~CurrentUmask()};
}

// Owner and group first (a change of owner may clear the set-id bits), then the mode. Only
// the mode must succeed: a process may not give a file to another user.
bool ApplyInherited(int file, const Inherited& inherited) {
    const bool ownerKept = !inherited.replacing || fchown(file, inherited.owner, inherited.group) == 0 ||
                           fchown(file, static_cast<uid_t>(-1), inherited.group) == 0;
    static_cast<void>(ownerKept); // best effort: otherwise the file is ours, in our group
    return fchmod(file, inherited.mode) == 0;
}

// A new, exclusively created file "<name>.partial-XXXXXX" in `folder`, private until it is
// complete; what mkstemp does, relative to a folder descriptor so the folder cannot be
// swapped for another between here and the rename.
FileDescriptor CreateTemporaryIn(int folder, const std::string& name, std::string& temporary) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + ".partial-";
        for (int i = 0; i < 6; ++i) temporary += kLetters[pick(random)];
        FileDescriptor file(openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   kPrivateMode));
        if (file.valid() || errno != EEXIST) return file;
    }
    errno = EEXIST;
    return FileDescriptor();
}

enum class Publish { Replace, NewOnly };

// Moves the temporary over `name`: replacing what is there, or only when nothing is.
bool MoveIntoPlace(int folder, const std::string& temporary, const std::string& name, Publish how) {
    if (how == Publish::Replace) return renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
    if (renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link also fails when the name
    // is taken, and only then is the temporary name dropped.
    if (linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) return false;
    unlinkat(folder, temporary.c_str(), 0);
    return true;
}

struct Outcome {
    bool written = false;
    bool created = false;   // the temporary file was made
    bool nameTaken = false; // NewOnly found the name taken
};

// The steps both kinds of write share; `shownName` is what errors call the target.
Outcome WriteBeside(int folder, const std::string& name, const std::string& shownName, Publish how,
                    const FileContentWriter& write, std::string& error) {
    const Inherited inherited = InheritedFrom(folder, name);
    std::string temporary;
    FileDescriptor file = CreateTemporaryIn(folder, name, temporary);
    if (!file.valid()) {
        error = "cannot create a file beside " + shownName + ": " + SystemReason();
        return {};
    }
    Outcome outcome;
    outcome.created = true;
    bool written = write(file.get(), error);
    // On the disk before it replaces anything: a crash then leaves the old file or the new.
    if (written && (!ApplyInherited(file.get(), inherited) || fsync(file.get()) != 0 || !file.Close())) {
        error = "writing " + shownName + " failed: " + SystemReason();
        written = false;
    }
    if (written && !MoveIntoPlace(folder, temporary, name, how)) {
        outcome.nameTaken = how == Publish::NewOnly && errno == EEXIST;
        error = "cannot replace " + shownName + ": " + SystemReason();
        written = false;
    }
    if (!written) {
        unlinkat(folder, temporary.c_str(), 0);
        return outcome;
    }
    fsync(folder); // the rename itself
    outcome.written = true;
    return outcome;
}

// The file a save replaces: `requested` itself, or, when it is a symbolic link, the file
// the link leads to, so the link stays a link.
std::string ReplacedFile(const std::string& requested) {
    std::error_code error;
    if (!std::filesystem::is_symlink(requested, error)) return requested;
    const std::filesystem::path target = std::filesystem::weakly_canonical(requested, error);
    return error ? requested : target.string();
}

// A target that is a device, a pipe or a socket (/dev/stdout, a named pipe) cannot be
// replaced by a rename, and must not be: the bytes go straight into it.
bool IsSpecialFile(const std::string& path) {
    struct stat target {};
    return stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

bool WriteIntoSpecialFile(const std::string& path, const FileContentWriter& write, std::string& error) {
    // Write only: opening a pipe for reading too would make this process its reader.
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        error = "cannot write " + path + ": " + SystemReason();
        return false;
    }
    if (!write(file.get(), error)) return false;
    if (!file.Close()) {
        error = "writing " + path + " failed: " + SystemReason();
        return false;
    }
    return true;
}

} // namespace

bool WriteAllBytes(int descriptor, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool ReplaceFileSafely(const std::string& requestedPath, const FileContentWriter& write, std::string& error,
                       SafeWriteFailure* failure) {
    if (failure != nullptr) *failure = SafeWriteFailure::CannotCreate;
    if (IsSpecialFile(requestedPath)) {
        const bool written = WriteIntoSpecialFile(requestedPath, write, error);
        if (failure != nullptr) *failure = written ? SafeWriteFailure::None : SafeWriteFailure::CannotWrite;
        return written;
    }
    const std::filesystem::path path = ReplacedFile(requestedPath);
    const std::string name = path.filename().string();
    const std::string folderName = path.has_parent_path() ? path.parent_path().string() : ".";
    FileDescriptor folder(open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || name.empty()) {
        error = "cannot create a file beside " + path.string() + ": " + (name.empty() ? "no file name" : SystemReason());
        return false;
    }
    const Outcome outcome = WriteBeside(folder.get(), name, path.string(), Publish::Replace, write, error);
    if (failure != nullptr)
        *failure = outcome.written   ? SafeWriteFailure::None
                   : outcome.created ? SafeWriteFailure::CannotWrite
                                     : SafeWriteFailure::CannotCreate;
    return outcome.written;
}

bool ReplaceFileWithBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                          SafeWriteFailure* failure) {
    return ReplaceFileSafely(
        path,
        [bytes, &path](int descriptor, std::string& why) {
            if (WriteAllBytes(descriptor, bytes)) return true;
            why = "writing " + path + " failed: " + SystemReason();
            return false;
        },
        error, failure);
}

NewFileResult CreateNewFileSafely(int folder, const std::string& name, std::span<const uint8_t> bytes,
                                  std::string& error) {
    struct stat existing {};
    if (fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return NewFileResult::Exists;
    const auto writeBytes = [bytes, &name](int descriptor, std::string& why) {
        if (WriteAllBytes(descriptor, bytes)) return true;
        why = "writing " + name + " failed: " + SystemReason();
        return false;
    };
    const Outcome outcome = WriteBeside(folder, name, name, Publish::NewOnly, writeBytes, error);
    if (outcome.written) return NewFileResult::Written;
    return outcome.nameTaken ? NewFileResult::Exists : NewFileResult::Failed;
}

} // namespace vistrel
