#pragma once
// Finding the image file a model's map reference means. Models are written on many
// systems: references use '\' or '/', their case need not match the file's (Windows
// does not care), and a folder-qualified or absolute name from the author's machine
// often stands for a file that was copied beside the model.

#include <optional>
#include <string>

namespace vistrel {

struct MapFileSearch {
    std::optional<std::string> found; // the path of a regular file
    std::string lookedFor;            // the path the reference names, for a message
};

// Resolves `reference` against `modelFolder` (empty, or ending with a separator): first
// the path it names (relative to the folder, or absolute), each part matched without
// regard to case when no file has it exactly, on a case-sensitive file system; the same
// with "%20" and the like decoded (glTF writes URIs); then its last part in the model's
// folder. A URL or an empty reference finds nothing.
MapFileSearch FindMapFile(const std::string& modelFolder, const std::string& reference);

} // namespace vistrel
