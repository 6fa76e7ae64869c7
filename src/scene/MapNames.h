#pragma once
// Where a material's map file is fetched from and written to. Map names come from files,
// so they never escape the folder of the scene that names them: a name is checked on its
// own first, then joined to the scene's location in exactly one way for every kind of
// location (ResolveMapLocation), and the result is checked again to lie below the scene's
// folder. Every reader and writer of map files goes through these functions.

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// Why a map name was refused. The order is that of the texts in the string table:
// append only.
enum class MapNameProblem {
    None,
    Empty,
    Absolute,            // starts with a separator
    SchemeOrDrive,       // "http:", "file:", "C:" before the first separator
    ParentPart,          // a ".." part
    CurrentPart,         // a "." part
    EmptyPart,           // two separators in a row, or one at the end
    EncodedPart,         // a part whose %XX escapes make a separator, ".", ".." or a control character
    QueryOrFragment,     // '?' or '#': a URL would cut the name there
    ControlCharacter,    // NUL, bytes below 0x20, DEL
    UnsupportedLocation, // the scene's own location has a scheme no texture is fetched over
    OutsideFolder,       // the joined location does not lie below the scene's folder
};

// The model path up to and including its last directory separator ('/' or '\');
// empty when it has none.
std::string DirectoryPrefix(std::string_view modelPath);

// A relative name inside its folder (subfolders allowed, '/' or '\' separating them):
// MapNameProblem::None, or the first rule it breaks.
MapNameProblem CheckMapName(std::string_view mapFileName);
inline bool IsSafeMapName(std::string_view mapFileName) { return CheckMapName(mapFileName) == MapNameProblem::None; }

struct MapLocation {
    std::string location; // empty when refused
    MapNameProblem problem = MapNameProblem::None;
    bool ok() const { return problem == MapNameProblem::None; }
};

// The location of a map file named by the scene at `modelLocation`: the name's parts,
// '\' read as '/', joined to the scene's folder. For a local path the parts are appended
// as they are; for a file: or http(s): URL each part is percent-encoded, so the name
// means the same file whatever characters it holds. The joined location keeps the scene's
// scheme and authority and lies below its folder, or nothing is returned.
MapLocation ResolveMapLocation(std::string_view modelLocation, std::string_view mapFileName);

// True when `location` has the scheme and authority of `modelLocation` and its path,
// compared part by part after percent-decoding, goes below the folder of `modelLocation`
// through parts that are none of "", ".", "..", and hold no separator or control character.
bool LiesBelowModelFolder(std::string_view modelLocation, std::string_view location);

// True when the text after the last '.' is "wlm" in any case.
bool HasWlmExtension(std::string_view path);

// Case-insensitive comparison of two ASCII names.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace vistrel
