// `vistrel export`: a scene streamed whole and saved again reads back the same, with its
// texture beside it; a save that cannot be made fails with the control's message.

#include "app/ExportCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vistrel::app {
namespace {

namespace fs = std::filesystem;

int RunExport(std::vector<std::string> arguments) {
    static char name[] = "vistrel";
    char* argv[] = {name, nullptr};
    return RunExportCommand(1, argv, std::move(arguments));
}

TEST(ExportCommand, SavesTheStreamedSceneWithItsTexture) {
    const fs::path folder = fs::temp_directory_path() / ("vistrel-export-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string sample = VISTREL_SAMPLE_SCENE;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunExport({sample, (folder / "copy.3dp").string()}), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fs::file_size(folder / "copy.3dp"), fs::file_size(sample)); // the same records, objects reversed
    EXPECT_EQ(fs::file_size(folder / "tiles.wlm"), fs::file_size(fs::path(sample).parent_path() / "tiles.wlm"));

    // Exported again from the copy: the same layout as the original (positions may differ
    // in their last bits: a streamed vertex is its base position plus the split's delta).
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunExport({(folder / "copy.3dp").string(), (folder / "again.3dp").string()}), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fs::file_size(folder / "again.3dp"), fs::file_size(sample));
    fs::remove_all(folder);
}

TEST(ExportCommand, SavesAs3dsByTheExtensionWithTgaTexturesBeside) {
    const fs::path folder = fs::temp_directory_path() / ("vistrel-export3ds-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunExport({VISTREL_SAMPLE_SCENE, (folder / "copy.3DS").string()}), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("copy.3DS"), std::string::npos);
    // The 3DS file starts with its main chunk, whose length is the file's size.
    std::ifstream in(folder / "copy.3DS", std::ios::binary);
    uint8_t header[6] = {};
    in.read(reinterpret_cast<char*>(header), 6);
    EXPECT_EQ(header[0] | header[1] << 8, 0x4D4D);
    EXPECT_EQ(static_cast<uintmax_t>(header[2] | header[3] << 8 | header[4] << 16 | header[5] << 24),
              fs::file_size(folder / "copy.3DS"));
    EXPECT_EQ(fs::file_size(folder / "tiles.tga"), 18u + 64 * 64 * 3); // the sample's 64 x 64 texture
    fs::remove_all(folder);
}

TEST(ExportCommand, ArgumentsAndFailedSaves) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunExport({VISTREL_SAMPLE_SCENE}), 1);
    EXPECT_EQ(RunExport({VISTREL_SAMPLE_SCENE, "/no/such/folder/x.3dp"}), 1);
    EXPECT_EQ(RunExport({"--bogus"}), 1);
    EXPECT_EQ(RunExport({VISTREL_SAMPLE_SCENE, "copy.obj"}), 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("export needs a file or URL"), std::string::npos) << errors;
    // The reason and the path, not the dialog's text.
    EXPECT_NE(errors.find("/no/such/folder/x.3dp: cannot create a file beside"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Access denied"), std::string::npos) << errors;
    EXPECT_NE(errors.find("unknown option --bogus"), std::string::npos) << errors;
    EXPECT_NE(errors.find("copy.obj: the file to write must end in .3dp or .3ds"), std::string::npos) << errors;
}

// Nothing is lost silently: a cut stream is saved only when asked for, and saying so; a
// texture that could not be written beside the scene (a different file is in the way)
// makes the command fail while the scene itself is written.
TEST(ExportCommand, IncompleteScenesAndUnwrittenTexturesAreNeverPassedOffAsWhole) {
    const fs::path folder = fs::temp_directory_path() / ("vistrel-export-loss-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    const fs::path sample = VISTREL_SAMPLE_SCENE;
    fs::copy_file(sample.parent_path() / "tiles.wlm", folder / "tiles.wlm");
    fs::copy_file(sample, folder / "cut.3dp");
    fs::resize_file(folder / "cut.3dp", fs::file_size(sample) / 4);

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunExport({(folder / "cut.3dp").string(), (folder / "refused.3dp").string()}), 1);
    EXPECT_FALSE(fs::exists(folder / "refused.3dp"));
    EXPECT_EQ(RunExport({(folder / "cut.3dp").string(), (folder / "partial.3dp").string(), "--partial"}), 0);
    EXPECT_TRUE(fs::exists(folder / "partial.3dp"));

    std::FILE* other = std::fopen((folder / "out" / "tiles.wlm").c_str(), "wb");
    std::fputs("another picture", other);
    std::fclose(other);
    EXPECT_EQ(RunExport({sample.string(), (folder / "out" / "copy.3dp").string()}), 1);
    EXPECT_TRUE(fs::exists(folder / "out" / "copy.3dp"));
    EXPECT_EQ(fs::file_size(folder / "out" / "tiles.wlm"), 15u); // left as it was
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("did not arrive whole"), std::string::npos) << errors;
    EXPECT_NE(printed.find("with what arrived: the scene is incomplete"), std::string::npos) << printed;
    EXPECT_NE(errors.find("a different file of that name is already there"), std::string::npos) << errors;
    fs::remove_all(folder);
}

} // namespace
} // namespace vistrel::app
