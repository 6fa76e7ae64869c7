#pragma once
// Locations a scene or a texture is read from: a plain path (relative or absolute), a
// `file:` URL or an `http:`/`https:` URL. Only the text is taken apart here; nothing is
// opened. Percent escapes are decoded only where a component is compared, never when a
// location is put together, so a location built here means exactly one file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

enum class LocationKind {
    LocalPath,   // no scheme: a path on this machine ('/' and '\' both separate)
    FileUrl,     // file:
    WebUrl,      // http: or https:
    Unsupported, // any other scheme (ftp:, data:, ...): never opened
};

struct ParsedLocation {
    LocationKind kind = LocationKind::LocalPath;
    std::string scheme;    // lower case; empty for a local path
    std::string authority; // "//host[:port]" exactly as written (may be empty or absent)
    bool hasAuthority = false;
    std::string path;      // as written, without the query and the fragment
};

// The URL scheme that starts `location`, in lower case: two or more characters (a letter,
// then letters, digits, '+', '-' or '.') before a ':'. A single letter is not a scheme
// here ("C:\..." is a path). nullopt for a plain path.
std::optional<std::string> LocationScheme(std::string_view location);

ParsedLocation ParseLocation(std::string_view location);

// The path components of a location's path, percent-decoded for URLs (a local path is
// taken literally). The separators are '/' for URLs and '/' or '\' for local paths.
// An escape that is not two hex digits is kept as it stands.
std::vector<std::string> DecodedComponents(const ParsedLocation& location);

// %XX escapes replaced by their bytes; malformed escapes kept as written.
std::string PercentDecode(std::string_view text);

// Every byte other than letters, digits and "-._~" as %XX: a path component that a URL
// parser gives back byte for byte.
std::string PercentEncodeComponent(std::string_view component);

} // namespace vistrel
