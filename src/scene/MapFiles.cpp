/*
 * Repairs the letter case of a location's last part by looking through its folder.
 * WithExistingFileCase works with two spellings: the decoded path for the file system, and the
 * original text, from which the answer is built.
 */
#include "scene/MapFiles.h"

#include "scene/Location.h"
#include "scene/MapNames.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace vistrel {

namespace {

// The name of a file in `folder` equal to `name` ignoring case, when there is one.
std::optional<std::string> MatchIgnoringCase(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    std::optional<std::string> best;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string candidate = entry->path().filename().string();
        // Directory order is unspecified, so the smallest name wins to make the result repeatable:
        // "Tiles.wlm" is preferred to "tiles.wlm".
        if (SameNameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    return best;
}

} // namespace

std::string WithExistingFileCase(std::string_view location) {
    const ParsedLocation parsed = ParseLocation(location);
    if (parsed.kind != LocationKind::LocalPath && parsed.kind != LocationKind::FileUrl) return std::string(location);
    const std::string localPath = parsed.kind == LocationKind::FileUrl ? PercentDecode(parsed.path) : parsed.path;
    std::error_code error;
    if (localPath.empty() || std::filesystem::exists(localPath, error)) return std::string(location);

    // Without a separator find_last_of gives npos, and adding 1 wraps to 0: the folder is then
    // empty and the whole path is the name.
    const size_t nameStart = localPath.find_last_of(parsed.kind == LocationKind::FileUrl ? "/" : "/\\") + 1;
    const std::string folder = localPath.substr(0, nameStart);
    const std::optional<std::string> match = MatchIgnoringCase(folder, localPath.substr(nameStart));
    if (!match) return std::string(location);

    // Only the last part changes, written the way the location writes its parts.
    const std::string original(location);
    const size_t cut = original.find_last_of(parsed.kind == LocationKind::FileUrl ? "/" : "/\\") + 1;
    const std::string lastPart = parsed.kind == LocationKind::FileUrl ? PercentEncodeComponent(*match) : *match;
    return original.substr(0, cut) + lastPart;
}

} // namespace vistrel
