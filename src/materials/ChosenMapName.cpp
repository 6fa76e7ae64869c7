#include "materials/ChosenMapName.h"

#include <filesystem>
#include <system_error>

namespace vistrel {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMostMapNameBytes = 255; // a map's fileName holds 255 characters and the NUL

// `file` relative to `folder`, when it lies below it; empty otherwise.
fs::path RelativeBelow(const fs::path& folder, const fs::path& file) {
    const fs::path relative = file.lexically_relative(folder);
    if (relative.empty() || relative == ".") return {};
    if (*relative.begin() == "..") return {};
    return relative;
}

fs::path ResolvedLinks(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? fs::path() : resolved;
}

ChosenMapName Refused(MapChoiceProblem problem, MapNameProblem nameProblem = MapNameProblem::None) {
    return ChosenMapName{{}, problem, nameProblem};
}

} // namespace

ChosenMapName MapNameForChosenFile(std::string_view modelLocation, const std::optional<std::string>& sceneFolderOnDisk,
                                   std::string_view chosenFile) {
    if (!sceneFolderOnDisk) return Refused(MapChoiceProblem::SceneNotLocal);
    const fs::path folder = fs::path(*sceneFolderOnDisk).lexically_normal();
    const fs::path file = fs::path(chosenFile).lexically_normal();
    fs::path relative = RelativeBelow(folder, file);
    if (relative.empty()) {
        const fs::path realFolder = ResolvedLinks(folder), realFile = ResolvedLinks(file);
        if (!realFolder.empty() && !realFile.empty()) relative = RelativeBelow(realFolder, realFile);
    }
    if (relative.empty()) return Refused(MapChoiceProblem::OutsideSceneFolder);
    std::string name = relative.generic_string();
    if (name.size() > kMostMapNameBytes) return Refused(MapChoiceProblem::NameTooLong);
    // Everything a scene file's map name must be, so the texture chain and the savers take
    // this name as they would take one from a file.
    const MapLocation resolved = ResolveMapLocation(modelLocation, name);
    if (!resolved.ok()) return Refused(MapChoiceProblem::UnsafeName, resolved.problem);
    return ChosenMapName{std::move(name), MapChoiceProblem::None, MapNameProblem::None};
}

} // namespace vistrel
