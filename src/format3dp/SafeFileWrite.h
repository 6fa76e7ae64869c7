#pragma once
// Writing a file through a ChunkStream so that a failure never leaves it torn (see
// scene/SafeFileReplace.h): the stream is over a temporary file in the same folder, every
// write is checked, and the old file is replaced only when all of them are written.

#include "format3dp/ChunkStream.h"

#include <functional>
#include <string>

namespace vistrel {

// Calls `write` with a stream over a temporary file beside `path`; when it returns true
// and the file closes cleanly, the temporary file is flushed to the disk and replaces
// `path`, and the folder is flushed too. Otherwise the temporary file is removed, `path`
// is left as it was, and `error` says why. When `path` is a symbolic link, the file it
// leads to is replaced that way and the link is kept, as an editor saves through a link.
bool WriteFileSafely(const std::string& path, const std::function<bool(ChunkStream&, std::string&)>& write,
                     std::string& error);

} // namespace vistrel
