#pragma once
// Finding a map's file on this machine's case-sensitive file systems: scenes made
// elsewhere often name "Tiles.WLM" for a file written as "tiles.wlm".

#include <string>
#include <string_view>

namespace vistrel {

// For a local location (a plain path or a file: URL) whose file does not exist under its
// exact name: the same location with its last part replaced by the name of a file in the
// same folder that matches it ignoring case (the first in byte order when several do).
// Otherwise, and for every other kind of location, `location` unchanged.
std::string WithExistingFileCase(std::string_view location);

} // namespace vistrel
