#pragma once
// Writing a file so that neither a failure nor a crash leaves it torn. The content goes to
// a fresh temporary file in the target's folder, created exclusively and written through
// its own descriptor; it is flushed to the disk, renamed over the target in one step, and
// the folder is flushed so the rename itself survives a crash. On any failure the
// temporary file is removed and the old file is left exactly as it was.
//
// Every file the program writes goes through here: scenes, pictures, textures, WLM files.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vistrel {

// Writes the whole content through `descriptor` (a new, empty file open for reading and
// writing at offset 0; write only for a device or a pipe). Must not close it. False, with `error` saying why, on failure.
using FileContentWriter = std::function<bool(int descriptor, std::string& error)>;

// Where a failed write stopped: no temporary file could be made (a missing or read-only
// folder), or the content could not be written, flushed or put in place.
enum class SafeWriteFailure { None, CannotCreate, CannotWrite };

// Creates or replaces `path` with what `write` writes. The new file gets the permission bits
// (and, where the process may, the owner and group) of the file it replaces, or the bits a
// newly created file gets under the process's umask.
// When `path` is a symbolic link, the file it leads to is replaced and the link is kept, as
// an editor saves through a link. A device or a pipe (/dev/stdout) is written into directly.
// False, with `error` set and `path` untouched, on failure.
// `failure`, when given, says where a failed write stopped.
bool ReplaceFileSafely(const std::string& path, const FileContentWriter& write, std::string& error,
                       SafeWriteFailure* failure = nullptr);

// ReplaceFileSafely writing `bytes`.
bool ReplaceFileWithBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                          SafeWriteFailure* failure = nullptr);

enum class NewFileResult {
    Written,
    Exists, // something of that name is already there: it is left untouched
    Failed,
};

// Creates the entry `name` (one plain name, no '/') in the open folder `folder` holding
// `bytes`, the same way, but never replaces anything: the complete file appears under its
// name, or nothing does. `name` is never followed through a symbolic link.
NewFileResult CreateNewFileSafely(int folder, const std::string& name, std::span<const uint8_t> bytes,
                                  std::string& error);

// Writes all of `bytes` to `descriptor`, retrying short and interrupted writes.
bool WriteAllBytes(int descriptor, std::span<const uint8_t> bytes);

} // namespace vistrel
