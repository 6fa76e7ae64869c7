// The map name a file chosen in the Materials dialog gets: its path below the scene's
// folder, or a refusal saying why.

#include "materials/ChosenMapName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace vistrel::testing {
namespace {

// Paths compare after dot segments are collapsed, and by whole folder names:
// /base/scenes/../brick.wlm is really /base/brick.wlm, and /base/scenesX merely begins with the
// same text. The folder itself is refused too, since no name is left below it.
TEST(ChosenMapName, AFileBelowTheScenesFolderKeepsItsRelativeName) {
    const std::optional<std::string> folder = "/base/scenes/";
    struct Case {
        const char* chosen;
        const char* name; // "" when refused
        MapChoiceProblem problem;
        // Only the UnsafeName rows set this; the default makes the others check that no name
        // problem is reported.
        MapNameProblem nameProblem = MapNameProblem::None;
    };
    // 252 letters plus .wlm make a name of 256 characters, refused as too long. The string must
    // outlive the loop, because its Case holds only a pointer into it.
    const std::string longName = "/base/scenes/" + std::string(252, 'a') + ".wlm";
    for (const Case& c : {
             Case{"/base/scenes/brick.wlm", "brick.wlm", MapChoiceProblem::None},
             Case{"/base/scenes/maps/brick.wlm", "maps/brick.wlm", MapChoiceProblem::None},
             Case{"/base/scenes/./maps/../brick.tga", "brick.tga", MapChoiceProblem::None},
             Case{"/base/scenes/my brick.wlm", "my brick.wlm", MapChoiceProblem::None},
             Case{"/base/other/brick.wlm", "", MapChoiceProblem::OutsideSceneFolder},
             Case{"/base/scenes/../brick.wlm", "", MapChoiceProblem::OutsideSceneFolder},
             Case{"/base/scenesX/brick.wlm", "", MapChoiceProblem::OutsideSceneFolder},
             Case{"/base/scenes", "", MapChoiceProblem::OutsideSceneFolder},
             Case{"/brick.wlm", "", MapChoiceProblem::OutsideSceneFolder},
             // Names the texture downloads would refuse are refused at once.
             Case{"/base/scenes/a?b.wlm", "", MapChoiceProblem::UnsafeName, MapNameProblem::QueryOrFragment},
             Case{"/base/scenes/c:brick.wlm", "", MapChoiceProblem::UnsafeName, MapNameProblem::SchemeOrDrive},
             Case{"/base/scenes/a\nb.wlm", "", MapChoiceProblem::UnsafeName, MapNameProblem::ControlCharacter},
             Case{longName.c_str(), "", MapChoiceProblem::NameTooLong},
         }) {
        const ChosenMapName choice = MapNameForChosenFile("scenes/model.3dp", folder, c.chosen);
        EXPECT_EQ(choice.name, c.name) << c.chosen;
        EXPECT_EQ(choice.problem, c.problem) << c.chosen;
        EXPECT_EQ(choice.nameProblem, c.nameProblem) << c.chosen;
    }
}

TEST(ChosenMapName, AnyLocalSceneLocationWorksAndAServersDoesNot) {
    EXPECT_EQ(MapNameForChosenFile("file:///base/scenes/model.3dp", "/base/scenes/", "/base/scenes/my brick.wlm").name,
              "my brick.wlm");
    // The folder may lack its closing slash; the name still comes out without a leading one.
    EXPECT_EQ(MapNameForChosenFile("/base/scenes/model.3dp", "/base/scenes", "/base/scenes/x/y.wlm").name, "x/y.wlm");
    EXPECT_EQ(MapNameForChosenFile("model.3dp", "/base", "/base/brick.wlm").name, "brick.wlm");
    // Without a folder for the scene there is nothing to be below, so even a plain local path is
    // refused.
    EXPECT_EQ(MapNameForChosenFile("http://example.org/model.3dp", std::nullopt, "/base/brick.wlm").problem,
              MapChoiceProblem::SceneNotLocal);
}

// The file dialog may give the path with links resolved while the scene was opened
// through a link to its folder.
TEST(ChosenMapName, AFolderReachedThroughALinkIsStillTheScenesFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time apart.
    const fs::path root = fs::temp_directory_path() / ("vistrel-chosen-" + std::to_string(::getpid()));
    fs::create_directories(root / "real" / "maps");
    fs::create_directory_symlink(root / "real", root / "link");
    const std::string folder = (root / "link").string() + "/";
    // As text this path is not below the folder, which goes through the link; the name comes out
    // only once links are resolved. No a.wlm is ever created, so resolving must cope with a
    // missing file.
    EXPECT_EQ(MapNameForChosenFile(folder + "model.3dp", folder, (root / "real" / "maps" / "a.wlm").string()).name,
              "maps/a.wlm");
    EXPECT_EQ(MapNameForChosenFile(folder + "model.3dp", folder, (root / "a.wlm").string()).problem,
              MapChoiceProblem::OutsideSceneFolder);
    // Removes the link without following it. A failed EXPECT does not return, so this still runs.
    fs::remove_all(root);
}

} // namespace
} // namespace vistrel::testing
