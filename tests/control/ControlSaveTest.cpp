// The control's save methods: save3DP writes the scene and its textures, a failed save
// leaves the old file intact and says so, save chooses by extension and returns what the
// save it made returned; raytrace refuses while a download runs.

#include "download/StreamFixture.h"
#include "raytrace/FaceIntersection.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "support/TestFiles.h"
#include "support/ScratchFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A control with a fully streamed scene whose one material maps "maps/paint.wlm".
struct ControlSave : StreamFixture {
    ScratchFolder scratch{"save"};
    fs::path folder = scratch.path();
    Bytes wlm = UniformWlm(8, 8);

    void SetUp() override {
        File3dpScene scene = SceneOfKnownMesh(KnownIcosphere());
        std::strcpy(scene.materials[0].maps[kMapTexture].fileName, "maps/paint.wlm");
        Open("scenes/model.3dp");
        Deliver(Build3dpFile(scene));
        FinishAndPump();
        ASSERT_EQ(host.downloadCount(), 2u); // the model and its texture
        EXPECT_EQ(host.download(1).path, "scenes/maps/paint.wlm");
        host.Deliver(1, wlm);
        host.Finish(1);
        host.Pump();
        ASSERT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
        ASSERT_EQ(control.scene().textureCount(), 1);
    }
};

TEST_F(ControlSave, Save3dpWritesTheSceneAndItsTexturesBesideIt) {
    const fs::path target = folder / "copy.3dp";
    ASSERT_TRUE(control.save3DP(target.string()));
    EXPECT_EQ(ReadFileBytes(folder / "maps" / "paint.wlm"), wlm);

    ScriptedHost readHost;
    CVistrelCtrl reread(readHost);
    reread.setFilename(target.string());
    readHost.Deliver(0, ReadFileBytes(target));
    readHost.Finish(0);
    readHost.Pump();
    ASSERT_EQ(reread.scene().objectCount(), 1);
    EXPECT_EQ(DescribeDifference(*reread.scene().objects[0], KnownIcosphere().full, 1e-5f), "");
    EXPECT_TRUE(readHost.errors.empty());
    // No temporary file is left in the folder.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

// A target that is a symbolic link is saved through, as an editor does: the link stays
// and the file it leads to gets the scene. Textures are written below the target's own
// folder, where the link stands.
TEST_F(ControlSave, SavingThroughASymbolicLinkKeepsTheLink) {
    fs::create_directories(folder / "real");
    std::ofstream(folder / "real" / "scene.3dp") << "old";
    fs::create_symlink(folder / "real" / "scene.3dp", folder / "link.3dp");
    ASSERT_TRUE(control.save3DP((folder / "link.3dp").string()));
    EXPECT_TRUE(fs::is_symlink(folder / "link.3dp"));
    EXPECT_GT(fs::file_size(folder / "real" / "scene.3dp"), 100u);
    EXPECT_TRUE(fs::exists(folder / "maps" / "paint.wlm"));
    for (const auto& entry : fs::directory_iterator(folder / "real"))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

TEST_F(ControlSave, FailedSaveKeepsTheOldFileAndSaysSo) {
    const fs::path target = folder / "missing-folder" / "copy.3dp";
    EXPECT_FALSE(control.save3DP(target.string()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, resources::LoadString(resources::ids::kSaveAccessDenied));
    EXPECT_EQ(host.messages[0].second, MessageIcon::Warning);

    // An existing file that cannot be replaced (its folder is read-only) stays as it was.
    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    const fs::path old = locked / "old.3dp";
    std::ofstream(old) << "old contents";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(control.save3DP(old.string()));
        EXPECT_EQ(ReadFileBytes(old), (Bytes{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(ControlSave, SaveAsksAndChoosesByExtension) {
    struct Case { std::optional<std::string> answer; bool result; size_t messages; };
    const std::string folderName = folder.string() + "/";
    const std::vector<Case> cases = {
        {std::nullopt, false, 0},                        // cancelled
        {folderName + "scene.3DP", true, 0},             // any case
        {folderName + "scene.3ds", true, 0},
        {folderName + "scene.obj", false, 0},
        {folderName + "noextension", false, 0},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        host.saveDialogAnswers = {c.answer};
        EXPECT_EQ(control.save(), c.result) << c.answer.value_or("cancel");
        EXPECT_EQ(host.messages.size(), c.messages) << c.answer.value_or("cancel");
    }
    EXPECT_TRUE(fs::exists(folder / "scene.3DP"));
    EXPECT_TRUE(fs::exists(folder / "scene.3ds"));
    EXPECT_EQ(host.saveDialogs.back().first, resources::LoadString(resources::ids::kFilter3dpOr3ds));
    EXPECT_EQ(host.saveDialogs.back().second, "3dp");

    host.saveDialogAnswers = {std::nullopt};
    EXPECT_FALSE(control.save3DP("")); // asks, and the user cancels
    EXPECT_EQ(host.saveDialogs.back().first, resources::LoadString(resources::ids::kFilter3dp));
}

TEST_F(ControlSave, RaytraceRefusesWhileADownloadRuns) {
    // Once everything has arrived: the display properties go to the raytracer, the
    // Materials dialog closes, and the dialog runs.
    control.setHeadlight(false);
    control.setTextureinterpolation(true);
    control.setBackfaceculling(false);
    control.setDialogmaterial(true);
    control.raytrace();
    EXPECT_EQ(host.raytraceDialogs, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(control.scene().headlight, 0);
    EXPECT_EQ(control.scene().textureInterpolation, 1);
    EXPECT_FALSE(cullBackFaces.load());
    EXPECT_FALSE(control.dialogmaterial());
    control.setBackfaceculling(true);
    control.raytrace();
    EXPECT_TRUE(cullBackFaces.load());

    control.setFilename("other.3dp"); // a new download is running
    control.raytrace();
    EXPECT_EQ(host.raytraceDialogs, 2) << "no dialog while a download runs";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, resources::LoadString(resources::ids::kRaytraceNotReady));
    EXPECT_EQ(host.messages[0].second, MessageIcon::Warning);
}

} // namespace
} // namespace vistrel::testing
