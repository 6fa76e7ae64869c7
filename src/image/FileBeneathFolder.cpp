/*
 * Walks from the base folder to the target one name at a time, holding an open descriptor for the
 * folder reached so far, so no multi-part path is resolved below the base. The last name is then
 * created inside the final descriptor. Only when that name is already taken is the existing entry
 * read and compared, which tells a repeated save from a clash.
 */
#include "image/FileBeneathFolder.h"

#include "scene/FileDescriptor.h"
#include "scene/SafeFileReplace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vistrel {

namespace {

// "a/b.tga" gives "a" and "b.tga", and "a//b" keeps an empty middle part. Even an empty name
// yields one empty part, so the result always has a back().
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
FileDescriptor OpenSubfolder(int parent, const std::string& part) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor folder(openat(parent, part.c_str(), kFlags));
    if (folder.valid() || errno != ENOENT) return folder;
    // EEXIST counts as success because someone else may create the folder between the failed open
    // and this call. The second open uses the same flags, so a link that took the name is still
    // refused.
    if (mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return FileDescriptor();
    return FileDescriptor(openat(parent, part.c_str(), kFlags));
}

// Whether the regular file `name` in `folder` holds exactly `bytes` (a link never does).
bool HoldsSameBytes(int folder, const std::string& name, std::span<const uint8_t> bytes) {
    FileDescriptor file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // Differing sizes settle the answer without reading. Two empty contents match, as the loop
    // below then never runs.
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
    FileDescriptor current(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) return Failure(folder.empty() ? "." : folder);
    const std::vector<std::string> parts = Parts(relativeName);
    // Stops before the last part, which names the file: "a/b/c.tga" opens "a", then "b" inside it.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        FileDescriptor next = OpenSubfolder(current.get(), parts[i]);
        if (!next.valid()) return Failure(folder + parts[i]);
        // The parent must stay open until the child has been opened relative to it, so it is
        // replaced only now.
        current = std::move(next);
    }
    const std::string& name = parts.back();
    std::string error;
    switch (CreateNewFileSafely(current.get(), name, bytes, error)) {
    case NewFileResult::Written: return {BeneathWriteResult::Written, {}};
    case NewFileResult::Exists:
        return {HoldsSameBytes(current.get(), name, bytes) ? BeneathWriteResult::ExistsSame
                                                            : BeneathWriteResult::ExistsDifferent, {}};
    case NewFileResult::Failed: break;
    }
    return {BeneathWriteResult::Failed, folder + std::string(relativeName) + ": " + error};
}

} // namespace vistrel
