#pragma once
// The map name a file chosen in the Materials dialog gets. Map names are relative to
// the scene's folder and never leave it, so a chosen file must lie in that folder or
// below it: its name is then its path relative to the folder ("brick.wlm",
// "maps/brick.wlm"). A file anywhere else is refused rather than copied or reached by a
// path that climbs out of the folder.

#include "scene/MapNames.h"

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// Why a chosen file cannot become a map. The order is that of the texts in the string
// table: append only.
enum class MapChoiceProblem {
    None,
    SceneNotLocal,      // the scene came from a server: no file here lies in its folder
    OutsideSceneFolder, // the file is not in the scene's folder or below it
    NameTooLong,        // the relative name does not fit a map's 255 characters
    UnsafeName,         // the relative name breaks a map-name rule (`nameProblem` says which)
};

struct ChosenMapName {
    std::string name; // '/'-separated, relative to the scene's folder; empty when refused
    MapChoiceProblem problem = MapChoiceProblem::None;
    MapNameProblem nameProblem = MapNameProblem::None;
    bool ok() const { return problem == MapChoiceProblem::None; }
};

// `sceneFolderOnDisk` is the folder of the scene at `modelLocation` on this machine
// (absolute), or nullopt when the scene is not a local file; `chosenFile` is the absolute
// path the file dialog gave. The name is found lexically first (the dialog gives the path
// the user walked), then, failing that, with links resolved on both sides. It must also
// resolve, against the scene's location, to a location below the scene's folder, exactly
// as the texture downloads will resolve it.
ChosenMapName MapNameForChosenFile(std::string_view modelLocation, const std::optional<std::string>& sceneFolderOnDisk,
                                   std::string_view chosenFile);

} // namespace vistrel
