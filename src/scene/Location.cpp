/*
 * Works on locations purely as text. ParseLocation lets LocationScheme decide the kind, then cuts
 * the rest into authority and path, which DecodedComponents later splits into comparable parts.
 * PercentDecode and PercentEncodeComponent convert single components. No state is kept between
 * calls, and a malformed escape is copied through instead of being reported.
 */
#include "scene/Location.h"

namespace vistrel {

namespace {

// ASCII only, whatever the locale says of other bytes.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }
bool IsSchemeCharacter(char c) { return IsAsciiLetterOrDigit(c) || c == '+' || c == '-' || c == '.'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Returns one part more than there are separators, so empty parts survive and the result always
// holds at least one: "/a//b" gives "", "a", "", "b", and an empty path gives a single "". Callers
// that drop the last part rely on this.
std::vector<std::string> SplitOn(std::string_view path, std::string_view separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of(separators, start);
        parts.emplace_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

} // namespace

std::optional<std::string> LocationScheme(std::string_view location) {
    if (location.empty() || !IsAsciiLetter(location[0])) return std::nullopt;
    size_t end = 1;
    while (end < location.size() && IsSchemeCharacter(location[end])) ++end;
    // One character before the colon is a drive letter, so "C:\a" stops here with end at 1. The
    // size test must precede the index, because a name without a colon runs to the end.
    if (end < 2 || end >= location.size() || location[end] != ':') return std::nullopt;
    return Lower(location.substr(0, end));
}

ParsedLocation ParseLocation(std::string_view location) {
    ParsedLocation parsed;
    const std::optional<std::string> scheme = LocationScheme(location);
    if (!scheme) {
        parsed.path = std::string(location);
        return parsed;
    }
    parsed.scheme = *scheme;
    if (parsed.scheme == "file") parsed.kind = LocationKind::FileUrl;
    else if (parsed.scheme == "http" || parsed.scheme == "https") parsed.kind = LocationKind::WebUrl;
    else parsed.kind = LocationKind::Unsupported;

    // Lower keeps the length, so the size of the lowered scheme is also its length in the original
    // text; the 1 skips the colon.
    std::string_view rest = location.substr(parsed.scheme.size() + 1);
    rest = rest.substr(0, rest.find_first_of("?#")); // the query and the fragment name no file
    if (rest.substr(0, 2) == "//") {
        const size_t pathStart = rest.find('/', 2);
        parsed.hasAuthority = true;
        parsed.authority = std::string(rest.substr(0, pathStart));
        rest = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    }
    const bool root = parsed.hasAuthority && rest.empty(); // "http://host" is the root
    parsed.path = root ? std::string(1, '/') : std::string(rest);
    return parsed;
}

std::vector<std::string> DecodedComponents(const ParsedLocation& location) {
    if (location.kind == LocationKind::LocalPath) return SplitOn(location.path, "/\\");
    std::vector<std::string> parts = SplitOn(location.path, "/");
    // Decoding comes after splitting, so "a%2Fb" remains one part containing a slash and cannot
    // pass for two.
    for (std::string& part : parts) part = PercentDecode(part);
    return parts;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            // With the loop's own step this passes the whole escape. Decoded bytes are not looked
            // at again, so "%252F" becomes "%2F", not "/".
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string PercentEncodeComponent(std::string_view component) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : component) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            // The unsigned byte keeps the shift within 0..15: 0xC3 gives "%C3".
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 15]);
        }
    }
    return encoded;
}

} // namespace vistrel
