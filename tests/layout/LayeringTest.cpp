// Every folder under src/ is one library, and each may use only the folders its arrows in
// the layout table of our design document (DESIGN.md, "Layout") lead to, directly or
// through other arrows; no arrow runs back. This test reads every source and header under
// src/ and fails on an include the table does not allow, on a folder the table does not
// know, on another folder's private header (src/<folder>/internal/), on Qt, GL or Assimp
// outside the folders that may use them, on a library linking against the arrows, and on a
// folder src/CMakeLists.txt does not build.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using Folders = std::set<std::string>;

// The layout table of DESIGN.md: each folder and the folders it links to ("std", "GL",
// "Qt 6" are not folders of ours). control links to all the folders above it in the
// table; app to everything.
const std::map<std::string, Folders>& LayoutTable() {
    static const std::map<std::string, Folders> table = {
        {"scene", {}},
        {"refine", {"scene"}},
        {"format3dp", {"scene", "refine"}},
        {"image", {"scene"}},
        {"host", {}},
        {"download", {"host", "format3dp", "refine", "image"}},
        {"raytrace", {"scene", "image"}},
        {"export3ds", {"scene", "image"}},
        {"viewer", {"scene"}},
        {"interaction", {"scene", "viewer", "raytrace"}},
        {"materials", {"scene", "host"}},
        {"resources", {}},
        {"control", {"scene", "refine", "format3dp", "image", "host", "download", "raytrace", "export3ds", "viewer",
                     "interaction", "materials", "resources"}},
        {"qt", {"control"}},
        {"authoring", {"scene", "refine", "format3dp", "image"}},
        {"app", {"scene", "refine", "format3dp", "image", "host", "download", "raytrace", "export3ds", "viewer",
                 "interaction", "materials", "resources", "control", "qt", "authoring"}},
    };
    return table;
}

// The folders that alone may include Qt, GL and Assimp headers.
const Folders kQtFolders = {"qt", "app"};
const Folders kGlFolders = {"viewer", "interaction", "control", "qt", "app"};
const Folders kAssimpFolders = {"authoring"};

// The folders `folder` may include: its own and every one its arrows reach.
Folders Reachable(const std::string& folder) {
    Folders reached;
    std::vector<std::string> pending = {folder};
    while (!pending.empty()) {
        const std::string next = pending.back();
        pending.pop_back();
        if (!reached.insert(next).second) continue;
        const auto row = LayoutTable().find(next);
        if (row != LayoutTable().end()) pending.insert(pending.end(), row->second.begin(), row->second.end());
    }
    return reached;
}

// Why `folder` may not have the include line `line`, or nothing when it may (or when the
// line is not an include).
std::optional<std::string> RefusedInclude(const std::string& folder, const std::string& line) {
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"/]+)/([^"]*)\")");
    static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::smatch match;
    if (std::regex_search(line, match, quoted)) {
        const std::string target = match[1], rest = match[2];
        if (LayoutTable().count(target) == 0) return "includes from \"" + target + "/\", a folder the layout does not know";
        if (target != folder && rest.rfind("internal/", 0) == 0) return "includes a private header of " + target;
        if (Reachable(folder).count(target) == 0) return folder + " may not include from " + target;
        return std::nullopt;
    }
    if (!std::regex_search(line, match, angled)) return std::nullopt;
    const std::string header = match[1];
    const auto from = [&](const Folders& allowed, const char* what) -> std::optional<std::string> {
        if (allowed.count(folder) != 0) return std::nullopt;
        return folder + " may not include " + what + " (<" + header + ">)";
    };
    if (std::regex_match(header, std::regex(R"(Q[A-Za-z0-9]*(/.*)?|Qt[A-Za-z0-9]*/.*)"))) return from(kQtFolders, "Qt");
    if (header.rfind("GL/", 0) == 0) return from(kGlFolders, "GL");
    if (header.rfind("assimp/", 0) == 0) return from(kAssimpFolders, "Assimp");
    return std::nullopt;
}

bool IsSource(const fs::path& path) {
    static const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return extensions.count(path.extension().string()) != 0;
}

const fs::path kSources = fs::path(VISTREL_SOURCE_DIR) / "src";

TEST(Layering, TheCheckerRefusesWhatTheTableForbids) {
    struct Case {
        const char* folder;
        const char* line;
        bool refused;
    };
    const Case cases[] = {
        {"refine", R"(#include "scene/Mesh.h")", false},
        {"qt", R"(#include "scene/Scene.h")", false},             // through control
        {"scene", R"(#include "refine/Refinement.h")", true},     // an arrow running back
        {"image", R"(#include "format3dp/FileStream.h")", true},  // no arrow at all
        {"raytrace", R"(  #  include "viewer/GlApi.h" // why)", true},
        {"download", R"(#include "materials/MaterialList.h")", true},
        {"control", R"(#include "qt/QtHost.h")", true},
        {"refine", R"(#include "support/Helpers.h")", true},      // not a folder of ours
        {"download", R"(#include "refine/internal/WorkerPool.h")", true},
        {"refine", R"(#include "refine/internal/WorkerPool.h")", false},
        {"image", "#include <QImage>", true},
        {"app", "#include <QtCore/QString>", false},
        {"raytrace", "#include <GL/gl.h>", true},
        {"viewer", "#include <GL/osmesa.h>", false},
        {"format3dp", "#include <assimp/scene.h>", true},
        {"scene", "#include <vector>", false},
        {"scene", "// #include \"qt/QtHost.h\" in a comment", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusedInclude(c.folder, c.line).has_value(), c.refused) << c.folder << ": " << c.line;
}

TEST(Layering, EveryIncludeUnderSrcFollowsTheTable) {
    std::vector<std::string> refusals;
    std::map<std::string, int> filesRead;
    for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
        const fs::path relative = fs::relative(entry.path(), kSources);
        const std::string folder = relative.begin()->string();
        if (LayoutTable().count(folder) == 0) continue; // reported by the test below
        ++filesRead[folder];
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number)
            if (const auto why = RefusedInclude(folder, line))
                refusals.push_back("src/" + relative.generic_string() + ":" + std::to_string(number) + ": " + *why);
    }
    EXPECT_EQ(refusals, std::vector<std::string>{});
    EXPECT_GT(filesRead["scene"], 0); // the sources were found at all
    EXPECT_GT(filesRead["control"], 0);
}

// Each folder's CMake links to our own libraries follow the same arrows: every word of a
// LINKS list, a target_link_libraries call or a `set(..._links ...)` that names a folder's
// library.
TEST(Layering, EveryLibraryLinksOnlyWhatTheTableAllows) {
    static const std::map<std::string, std::string> folderOfTarget = {{"qthost", "qt"}, {"qthost_core", "qt"}, {"vistrel_app", "app"}, {"vistrel_app_core", "app"}};
    static const std::regex linkLine(R"((LINKS|target_link_libraries|set\(\w+_links)(.*))");
    std::vector<std::string> refusals;
    for (const auto& [folder, links] : LayoutTable()) {
        std::ifstream file(kSources / folder / "CMakeLists.txt");
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, linkLine)) continue;
            std::istringstream words(std::regex_replace(match[2].str(), std::regex("[()]"), " "));
            for (std::string word; words >> word;) {
                const auto renamed = folderOfTarget.find(word);
                const std::string target = renamed != folderOfTarget.end() ? renamed->second : word;
                if (LayoutTable().count(target) != 0 && Reachable(folder).count(target) == 0)
                    refusals.push_back("src/" + folder + "/CMakeLists.txt:" + std::to_string(number) + ": links " + word);
            }
        }
    }
    EXPECT_EQ(refusals, std::vector<std::string>{});
}

// The folders listed in src/CMakeLists.txt's `set(<name> ...)`.
Folders BuiltFolders(const std::string& listName) {
    std::ifstream file(kSources / "CMakeLists.txt");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::smatch match;
    EXPECT_TRUE(std::regex_search(text, match, std::regex("set\\(" + listName + "([^)]*)\\)"))) << listName;
    Folders folders;
    std::istringstream words(match[1].str());
    for (std::string word; words >> word;) folders.insert(word);
    return folders;
}

TEST(Layering, TheTableTheFoldersAndTheBuildAgree) {
    Folders present;
    for (const auto& entry : fs::directory_iterator(kSources))
        if (entry.is_directory()) present.insert(entry.path().filename().string());
    Folders inTable;
    for (const auto& [folder, links] : LayoutTable()) inTable.insert(folder);
    EXPECT_EQ(present, inTable) << "every folder under src/ is a row of the layout table, and every row a folder";

    Folders built = BuiltFolders("core_folders");
    const Folders ui = BuiltFolders("ui_folders");
    built.insert(ui.begin(), ui.end());
    EXPECT_EQ(built, present) << "src/CMakeLists.txt builds exactly the folders that exist";
    for (const std::string& folder : present)
        EXPECT_TRUE(fs::exists(kSources / folder / "CMakeLists.txt")) << folder;
}

} // namespace
} // namespace vistrel
