// 3DS names (see the header).

#include "export3ds/internal/Names3ds.h"

namespace vistrel {

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `name` cut to at most `bytes` bytes, backing off to the start of a UTF-8 character.
std::string CutAtCharacter(std::string_view name, size_t bytes) {
    if (name.size() <= bytes) return std::string(name);
    size_t end = bytes;
    while (end > 0 && IsUtf8Continuation(name[end])) --end;
    return std::string(name.substr(0, end));
}

} // namespace

std::string_view Name3ds(std::string_view name) { return name.substr(0, name.find('\0')); }

std::string ObjectName3ds(std::string_view name) { return CutAtCharacter(Name3ds(name), kMostObjectNameBytes); }

std::string PieceNamer::Next(std::string_view objectName) {
    const std::string_view base = Name3ds(objectName);
    for (unsigned long number = 1;; ++number) {
        const std::string suffix = "_" + std::to_string(number);
        std::string candidate = CutAtCharacter(base, kMostObjectNameBytes - suffix.size()) + suffix;
        if (taken_.insert(candidate).second) return candidate;
    }
}

} // namespace vistrel
