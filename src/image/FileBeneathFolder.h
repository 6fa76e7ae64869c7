#pragma once
// Creating a file below a folder without ever leaving it: every part of the relative name
// is opened from the folder before it, and none that is a symbolic link is followed, so a
// link planted in the target folder cannot turn a save into a write somewhere else.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vistrel {

enum class BeneathWriteResult {
    Written,
    ExistsSame,      // a file of that name holds exactly these bytes: left as it is
    ExistsDifferent, // something else of that name is there (another file, a link): left as it is
    Failed,          // a folder or the file could not be created or written completely
};

struct BeneathWrite {
    BeneathWriteResult result = BeneathWriteResult::Failed;
    std::string error; // why it failed, for Failed
};

// Writes `bytes` as a new file at `relativeName` ('/'-separated parts, each a plain name:
// callers check map names first) below `folder` ("" for the current folder; the folder
// itself may be reached through links). Missing subfolders are created; a part that is a
// symbolic link or not a folder fails. The file is written crash-safely in its folder (see
// scene/SafeFileReplace.h) and appears complete or not at all. An existing entry is never
// changed.
BeneathWrite WriteNewFileBeneath(const std::string& folder, std::string_view relativeName,
                                 std::span<const uint8_t> bytes);

} // namespace vistrel
