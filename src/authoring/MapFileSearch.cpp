/*
 * Turns a map reference into the path of a regular file by walking it one part at a time and
 * taking each part as the disk spells it. The reference is first brought to '/' separators, then
 * tried as written, percent-decoded, and by its last part beside the model. File system errors
 * count as not found.
 */
#include "authoring/MapFileSearch.h"

#include "scene/MapNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// The entry of `folder` named `part`: exactly, or else the first (in name order) that
// differs only in case.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& part) {
    std::error_code error;
    const fs::path exact = folder / part;
    if (fs::exists(exact, error)) return exact;
    std::vector<fs::path> matches;
    // An empty folder is listed as ".", but matches are built on `folder` itself, so the path
    // gains no "./" prefix.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error))
        if (SameNameIgnoringCase(it->path().filename().string(), part)) matches.push_back(folder / it->path().filename());
    if (matches.empty()) return std::nullopt;
    // Directory listings come in no fixed order; sorting makes the choice repeatable.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::optional<std::string> FindPath(const fs::path& path) {
    fs::path walked = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        const std::string name = part.string();
        // These parts are not names to match in a listing, so they are appended as they are.
        if (name == "." || name == ".." || name.empty()) {
            walked /= part;
            continue;
        }
        const auto entry = FindEntry(walked, name);
        if (!entry) return std::nullopt;
        walked = *entry;
    }
    std::error_code error;
    if (!fs::is_regular_file(walked, error)) return std::nullopt; // no folders, devices or pipes
    return walked.string();
}

// "%20" and the like decoded, as glTF's URIs write them; the text itself when it has none.
std::string PercentDecoded(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto hex = [&](size_t at) { return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); };
        // In "a%20b" the escape becomes one space and the loop resumes at 'b'; an incomplete one
        // such as "%2" is copied unchanged.
        if (text[i] == '%' && hex(i + 1) && hex(i + 2)) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

MapFileSearch FindMapFile(const std::string& modelFolder, const std::string& reference) {
    MapFileSearch search;
    std::string name = reference;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.rfind("file://", 0) == 0) name = name.substr(7);
    const bool url = name.find("://") != std::string::npos;
    // "C:/maps/a.png" is not walked as a path; only "a.png" is tried, in the model's folder.
    const bool driveLetter = name.size() >= 2 && name[1] == ':';
    const fs::path named = name.empty() || name[0] == '/' ? fs::path(name) : fs::path(modelFolder) / name;
    // Set before the first return, so a message has a path to show even when nothing is searched.
    search.lookedFor = named.lexically_normal().string();
    if (name.empty() || url) return search;
    if (!driveLetter) search.found = FindPath(named.lexically_normal());
    // Each decoding that changes the name shortens it, so the recursion ends: "%2520" becomes
    // "%20", then a space.
    if (!search.found && PercentDecoded(name) != name) return FindMapFile(modelFolder, PercentDecoded(name));
    const std::string lastPart = fs::path(name).filename().string();
    if (!search.found && !lastPart.empty()) search.found = FindPath(fs::path(modelFolder) / lastPart);
    return search;
}

} // namespace vistrel
