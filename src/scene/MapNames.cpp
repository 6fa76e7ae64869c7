/*
 * Decides whether a map name may be used and where it leads. ResolveMapLocation runs the stages in
 * order: CheckMapName judges the bare name, JoinedLocation appends it to the scene's folder, and
 * LiesBelowModelFolder parses the result afresh and compares it with that folder. A refusal at one
 * stage returns its MapNameProblem with an empty location. The functions share no state.
 */
#include "scene/MapNames.h"

#include "scene/Location.h"

#include <cctype>
#include <vector>

namespace vistrel {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// tolower is undefined for negative values other than EOF, which a plain char can hold for bytes
// above 0x7f, hence the cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as control
// characters, refusing UTF-8 names.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// "name:" before any separator: a URL scheme such as http: or file:, or a drive letter.
bool HasSchemeOrDrive(std::string_view name) {
    for (char c : name) {
        if (c == ':') return true;
        if (IsSeparator(c)) return false;
    }
    return false;
}

// Like SplitOn, keeps empty parts and returns at least one, so CheckPart sees the gap in "a//b"
// and the one after "a/". The views point into `name`, which must outlive them.
std::vector<std::string_view> NameParts(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        parts.push_back(name.substr(start, end - start));
        if (end == name.size()) return parts;
        start = end + 1;
    }
}

// A part that is harmless as written but not once a URL parser has decoded it.
bool DecodesToSomethingElse(std::string_view part) {
    // For example "%2e%2e" decodes to ".." and "a%2Fb" to "a/b", and both are refused, while "%41"
    // is accepted because "A" is harmless.
    const std::string decoded = PercentDecode(part);
    if (decoded == "." || decoded == "..") return true;
    for (const char c : decoded)
        if (IsSeparator(c) || IsControl(c)) return true;
    return false;
}

MapNameProblem CheckPart(std::string_view part) {
    if (part.empty()) return MapNameProblem::EmptyPart;
    if (part == "..") return MapNameProblem::ParentPart;
    if (part == ".") return MapNameProblem::CurrentPart;
    if (DecodesToSomethingElse(part)) return MapNameProblem::EncodedPart;
    return MapNameProblem::None;
}

// A part of a joined location that may lie below a folder.
bool IsPlainPart(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part)
        if (IsSeparator(c) || IsControl(c)) return false;
    return true;
}

// The path of a URL up to and including its last '/'.
std::string UrlFolder(const ParsedLocation& model) {
    // The folder keeps its escapes as written; encoding it again would turn "%20" into "%2520" and
    // name another folder.
    const size_t last = model.path.rfind('/');
    return last == std::string::npos ? std::string() : model.path.substr(0, last + 1);
}

std::string JoinedLocation(std::string_view modelLocation, std::string_view name) {
    const ParsedLocation model = ParseLocation(modelLocation);
    std::string joined;
    if (model.kind == LocationKind::LocalPath) {
        joined = DirectoryPrefix(modelLocation);
        for (const std::string_view part : NameParts(name)) joined.append(part).push_back('/');
    } else {
        joined = model.scheme + ":" + model.authority + UrlFolder(model);
        // A percent sign in the name is literal here: "a%20b.wlm" is written "a%2520b.wlm", which
        // decodes to the very name the scene gave.
        for (const std::string_view part : NameParts(name)) joined.append(PercentEncodeComponent(part)).push_back('/');
    }
    // NameParts returns at least one part, so there is a trailing separator to remove:
    // "scenes/room.3dp" with "wood\oak.wlm" has reached "scenes/wood/oak.wlm/".
    joined.pop_back(); // the separator after the last part
    return joined;
}

} // namespace

std::string DirectoryPrefix(std::string_view modelPath) {
    const size_t last = modelPath.find_last_of("/\\");
    if (last == std::string_view::npos) return {};
    return std::string(modelPath.substr(0, last + 1));
}

MapNameProblem CheckMapName(std::string_view name) {
    if (name.empty()) return MapNameProblem::Empty;
    for (const char c : name)
        if (IsControl(c)) return MapNameProblem::ControlCharacter;
    if (IsSeparator(name.front())) return MapNameProblem::Absolute;
    // Only a colon before the first separator counts, so "C:oak.wlm" is refused here and
    // "wood/a:b.wlm" is not.
    if (HasSchemeOrDrive(name)) return MapNameProblem::SchemeOrDrive;
    if (name.find_first_of("?#") != std::string_view::npos) return MapNameProblem::QueryOrFragment;
    for (const std::string_view part : NameParts(name))
        if (const MapNameProblem problem = CheckPart(part); problem != MapNameProblem::None) return problem;
    return MapNameProblem::None;
}

MapLocation ResolveMapLocation(std::string_view modelLocation, std::string_view mapFileName) {
    if (const MapNameProblem problem = CheckMapName(mapFileName); problem != MapNameProblem::None) return {{}, problem};
    if (ParseLocation(modelLocation).kind == LocationKind::Unsupported)
        return {{}, MapNameProblem::UnsupportedLocation};
    std::string joined = JoinedLocation(modelLocation, mapFileName);
    // The check is made on the result too, the way the host will read it.
    if (!LiesBelowModelFolder(modelLocation, joined)) return {{}, MapNameProblem::OutsideFolder};
    return {std::move(joined), MapNameProblem::None};
}

bool LiesBelowModelFolder(std::string_view modelLocation, std::string_view location) {
    const ParsedLocation model = ParseLocation(modelLocation);
    const ParsedLocation target = ParseLocation(location);
    if (model.kind == LocationKind::Unsupported || model.kind != target.kind) return false;
    // The authority is compared without case because host names ignore it; the folder parts below
    // must match exactly.
    if (model.scheme != target.scheme || model.hasAuthority != target.hasAuthority ||
        !SameNameIgnoringCase(model.authority, target.authority))
        return false;
    std::vector<std::string> folder = DecodedComponents(model);
    folder.pop_back(); // the scene file's own name
    const std::vector<std::string> parts = DecodedComponents(target);
    // At least one part must remain beyond the folder. For "/s/room.3dp" the folder is "", "s";
    // the target "/s" has just those two parts and fails, while "/s/oak.wlm" has three.
    if (parts.size() <= folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (parts[i] != folder[i]) return false;
    // Checking starts after the folder, so the empty first part of an absolute path is not held
    // against it. With a bare "room.3dp" the folder has no parts, and a target of "/x" fails on
    // its empty first part.
    for (size_t i = folder.size(); i < parts.size(); ++i)
        if (!IsPlainPart(parts[i])) return false;
    return true;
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
