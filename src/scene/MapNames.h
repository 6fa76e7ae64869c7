#pragma once
// Where a material's map file is fetched from: the name is taken relative to the scene
// file's folder. Map names come from files, so they never escape that folder.

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// The model path up to and including its last directory separator ('/' or '\');
// empty when it has none.
std::string DirectoryPrefix(std::string_view modelPath);

// True for a relative name inside its folder (subfolders allowed): not empty, no ".."
// part, not absolute (no leading separator, no drive letter) and no URL scheme.
bool IsSafeMapName(std::string_view mapFileName);

// prefix + name, or nullopt when the name is not safe.
std::optional<std::string> ResolveMapPath(std::string_view modelPath, std::string_view mapFileName);

// True when the text after the last '.' is "wlm" in any case.
bool HasWlmExtension(std::string_view path);

// Case-insensitive comparison of two ASCII names.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace vistrel
