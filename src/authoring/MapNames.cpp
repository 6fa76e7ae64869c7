#include "authoring/MapNames.h"

#include "scene/MapNames.h"

namespace vistrel {

std::optional<std::string> SafeMapName(std::string_view name) {
    // Beyond the rules every map name follows: it must fit a map slot, and neither an
    // embedded-texture reference ("*0") nor control characters make a file name.
    if (!IsSafeMapName(name) || name.size() > 255 || name[0] == '*') return std::nullopt;
    for (const char ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return std::nullopt;
    return std::string(name);
}

} // namespace vistrel
