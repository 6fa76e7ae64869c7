/*
 * Turns a map name found in a scene file into a path beside that file. ResolveMapPath first passes
 * the name through IsSafeMapName, and only then appends it to the model's directory prefix. The
 * checks look at the text alone and never touch the file system.
 */
#include "scene/MapNames.h"

#include <cctype>

namespace vistrel {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The cast matters: tolower is undefined for negative values other than EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "name:" before any separator: a URL scheme such as http: or file:, or a drive letter.
bool HasSchemeOrDrive(std::string_view name) {
    for (char c : name) {
        if (c == ':') return true;
        if (IsSeparator(c)) return false;
    }
    return false;
}

bool HasParentPart(std::string_view name) {
    size_t start = 0;
    // Reaching size() is allowed and yields an empty last part, as after "a/"; the next start is
    // size() + 1, which ends the loop.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        // Whole parts are compared, so "a/../b" matches but "a..b" does not.
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string DirectoryPrefix(std::string_view modelPath) {
    const size_t last = modelPath.find_last_of("/\\");
    if (last == std::string_view::npos) return {};
    return std::string(modelPath.substr(0, last + 1));
}

bool IsSafeMapName(std::string_view name) {
    if (name.empty() || IsSeparator(name.front())) return false;
    return !HasSchemeOrDrive(name) && !HasParentPart(name);
}

std::optional<std::string> ResolveMapPath(std::string_view modelPath, std::string_view mapFileName) {
    if (!IsSafeMapName(mapFileName)) return std::nullopt;
    return DirectoryPrefix(modelPath) + std::string(mapFileName);
}

bool HasWlmExtension(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot != std::string_view::npos && SameNameIgnoringCase(path.substr(dot + 1), "wlm");
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

} // namespace vistrel
