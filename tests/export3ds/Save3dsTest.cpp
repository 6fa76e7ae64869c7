// The control's save3DS: the scene as it stands goes to a 3DS file that replaces the old
// one only when complete, the textures follow beside it as TGA files, and what could not
// be written is said.

#include "Export3dsFixture.h"

#include "download/StreamFixture.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "support/TestFiles.h"
#include "support/ScratchFolder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A control streaming the icosphere whose first material (the default one, not written
// as a 3DS material) maps "maps/paint.wlm".
struct Save3ds : StreamFixture {
    ScratchFolder scratch{"save3ds"};
    fs::path folder = scratch.path();
    File3dpLayout layout;
    Bytes file;

    void SetUp() override {
        File3dpScene scene = SceneOfKnownMesh(KnownIcosphere());
        std::strcpy(scene.materials[0].maps[kMapTexture].fileName, "maps/paint.wlm");
        file = Build3dpFile(scene, &layout);
        Open("scenes/model.3dp");
    }

    // The model up to (not including) split `splits`, or whole; then the texture.
    void Stream(std::optional<size_t> splits = std::nullopt) {
        const size_t end = splits ? layout.at("split " + std::to_string(*splits)) : file.size();
        Deliver(std::span<const uint8_t>(file.data(), end));
        FinishAndPump();
        ASSERT_EQ(host.downloadCount(), 2u);
        host.Deliver(1, UniformWlm(8, 4));
        host.Finish(1);
        host.Pump();
        ASSERT_EQ(control.scene().textureCount(), 1);
    }

    void ExpectAssimpReadsTheScene(const fs::path& path) {
        Assimp::Importer importer;
        const aiScene* read = ReadWithAssimp(importer, ReadFileBytes(path));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(TrianglesDifference(AssimpTriangles(*read, control.scene()), SceneTriangles(control.scene())), "");
    }

    void ExpectNoTemporaryFiles() {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
    }
};

TEST_F(Save3ds, WritesTheSceneAndItsTexturesAsTgaBesideIt) {
    Stream();
    const fs::path target = folder / "copy.3ds";
    ASSERT_TRUE(control.save3DS(target.string()));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.errors.empty());
    ExpectAssimpReadsTheScene(target);
    ExpectNoTemporaryFiles();

    // The first material's texture too, as an uncompressed 24-bit TGA at the map's name.
    const Bytes tga = ReadFileBytes(folder / "maps" / "paint.tga");
    ASSERT_EQ(tga.size(), 18u + 8 * 4 * 3);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12] | tga[13] << 8, 8);
    EXPECT_EQ(tga[14] | tga[15] << 8, 4);
    EXPECT_EQ(tga[16], 24);

    // Saved again over itself: the file is replaced, the texture left as it is.
    fs::resize_file(folder / "maps" / "paint.tga", 5);
    ASSERT_TRUE(control.save3DS(target.string()));
    EXPECT_EQ(fs::file_size(folder / "maps" / "paint.tga"), 5u);
    ExpectAssimpReadsTheScene(target);
}

TEST_F(Save3ds, AHalfRefinedSceneIsWrittenAsItStands) {
    Stream(12); // 12 of the 30 splits
    ASSERT_LT(object(0).activeFaces, 80);
    ASSERT_GT(object(0).activeFaces, 20);
    const fs::path target = folder / "half.3ds";
    ASSERT_TRUE(control.save3DS(target.string()));
    ExpectAssimpReadsTheScene(target);
}

TEST_F(Save3ds, AFailedSaveKeepsTheOldFileWritesNoTexturesAndSaysSo) {
    Stream();
    const Bytes old = {'o', 'l', 'd'};
    struct Case { std::string name; fs::path target; };
    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    const std::vector<Case> cases = {
        {"a name without .3ds", folder / "copy.obj"},
        {"a folder that does not exist", folder / "missing" / "copy.3ds"},
        {"a folder that cannot be written", locked / "copy.3ds"},
        {"a file that grows past what the system allows", folder / "limited.3ds"},
    };
    for (const Case& c : cases) {
        if (fs::exists(c.target.parent_path())) std::ofstream(c.target, std::ios::binary) << "old";
        if (c.target.parent_path() == locked) {
            if (::geteuid() == 0) continue; // root writes anywhere
            fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        }
        // A write that fails midway: the file-size limit stops it (EFBIG) after 512 bytes.
        const bool limited = c.target.filename() == "limited.3ds";
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (limited) {
            rlimit small = saved;
            small.rlim_cur = 512;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        host.messages.clear();
        host.errors.clear();
        const bool saved3ds = control.save3DS(c.target.string());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        fs::permissions(locked, fs::perms::owner_all);

        EXPECT_FALSE(saved3ds) << c.name;
        ASSERT_EQ(host.messages.size(), 1u) << c.name;
        EXPECT_EQ(host.messages[0].first, resources::LoadString(resources::ids::kSaveAccessDenied)) << c.name;
        EXPECT_EQ(host.messages[0].second, MessageIcon::Warning);
        ASSERT_EQ(host.errors.size(), 1u) << c.name;
        EXPECT_NE(host.errors[0].find(c.target.string()), std::string::npos) << host.errors[0];
        if (fs::exists(c.target.parent_path())) {
            EXPECT_EQ(ReadFileBytes(c.target), old) << c.name;
        }
        EXPECT_FALSE(fs::exists(folder / "maps")) << c.name; // no textures without the scene file
        ExpectNoTemporaryFiles();
    }
}

TEST_F(Save3ds, TexturesThatCannotBeWrittenAreReportedButTheSaveStands) {
    Stream();
    MaterialMap& map = control.scene().materials[0].maps[kMapTexture];
    struct Case { std::string name; const char* mapName; int message; };
    const std::vector<Case> cases = {
        {"a name leading out of the folder", "../outside.wlm", kStringTextureUnsafeName},
        {"a subfolder that is a file", "blocked/paint.wlm", kStringTextureNotWritten},
    };
    std::ofstream(folder / "blocked") << "a file, not a folder";
    for (const Case& c : cases) {
        std::strcpy(map.fileName, c.mapName);
        host.errors.clear();
        EXPECT_TRUE(control.save3DS((folder / "copy.3ds").string())) << c.name;
        ASSERT_EQ(host.errors.size(), 1u) << c.name;
        // The text up to its reason, which comes last (the map-name rule, or the system's).
        const std::string expected = resources::FormatString(
            c.message, {c.message == kStringTextureUnsafeName ? std::string("../outside.tga")
                                                              : (folder / "blocked" / "paint.tga").string()});
        EXPECT_EQ(host.errors[0].substr(0, expected.find("%2")), expected.substr(0, expected.find("%2"))) << c.name;
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.tga"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Save3ds, AnEmptyPathAsksForAName) {
    Stream();
    host.saveDialogAnswers = {std::nullopt, (folder / "chosen.3ds").string()};
    EXPECT_FALSE(control.save3DS(""));
    EXPECT_EQ(host.saveDialogs.back().first, resources::LoadString(resources::ids::kFilter3ds));
    EXPECT_EQ(host.saveDialogs.back().second, "3ds");
    EXPECT_TRUE(control.save3DS(""));
    ExpectAssimpReadsTheScene(folder / "chosen.3ds");
}

} // namespace
} // namespace vistrel::testing
