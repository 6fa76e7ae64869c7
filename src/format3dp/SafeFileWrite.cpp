/*
 * Lends the descriptor supplied by ReplaceFileSafely to the caller's write function as a
 * FileStream, and turns each failure into a false return that carries the reason.
 */
#include "format3dp/SafeFileWrite.h"

#include "format3dp/FileStream.h"
#include "scene/SafeFileReplace.h"

namespace vistrel {

bool WriteFileSafely(const std::string& path, const std::function<bool(ChunkStream&, std::string&)>& write,
                     std::string& error) {
    return ReplaceFileSafely(
        path,
        [&](int descriptor, std::string& why) {
            std::string reason;
            std::unique_ptr<FileStream> stream = FileStream::OverDescriptor(descriptor, &reason);
            if (stream == nullptr) {
                why = "cannot write " + path + ": " + reason;
                return false;
            }
            if (!write(*stream, why)) return false;
            // Buffered bytes may reach the file only here, so this has to succeed before true
            // allows the replacement.
            if (!stream->Close()) {
                why = "writing " + path + " failed";
                return false;
            }
            return true;
        },
        error);
}

} // namespace vistrel
