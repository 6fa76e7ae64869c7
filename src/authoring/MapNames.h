#pragma once
// Map file names taken from an interchange file. They become names a viewer resolves
// against the folder of the scene, so only names that stay inside that folder are kept.

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// The name when it is a relative path inside the file's folder (subfolders allowed,
// '/' or '\' as separators) that fits a 255-character map slot; nullopt for an empty
// name, an absolute path, a drive letter or URL scheme, a ".." part, an embedded-texture
// reference ("*0"), or control characters.
std::optional<std::string> SafeMapName(std::string_view name);

} // namespace vistrel
