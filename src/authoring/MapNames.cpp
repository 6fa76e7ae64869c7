#include "authoring/MapNames.h"

namespace vistrel {

std::optional<std::string> SafeMapName(std::string_view name) {
    if (name.empty() || name.size() > 255) return std::nullopt;
    if (name[0] == '/' || name[0] == '\\' || name[0] == '*') return std::nullopt;
    for (const char ch : name) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return std::nullopt;
        if (ch == ':') return std::nullopt; // a drive letter ("C:") or a URL scheme ("http:")
    }
    size_t partStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        if (name.substr(partStart, i - partStart) == "..") return std::nullopt;
        partStart = i + 1;
    }
    return std::string(name);
}

} // namespace vistrel
