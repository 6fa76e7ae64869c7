// `render`, `info` and `export` opening a model file directly: converted in memory and
// streamed through the download path like a 3DP file, textures included.

#include "ProceduralMeshes.h"
#include "app/ExportCommand.h"
#include "app/InfoCommand.h"
#include "app/RenderCommand.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vistrel::app {
namespace {

namespace fs = std::filesystem;

// Gives the commands small model files written on the spot and checks what comes out of the far
// end: pixels, saved files or printed text. Each test writes its models into the fixture's folder,
// runs a command in this process with its output captured, then reads the result. The captures
// must be closed before the checks, since the captured text is what a failed check prints. The
// program name and argument array here are shared by the tests and stay writable, as argv
// requires.
char gName[] = "vistrel";
char* gArgv[] = {gName, nullptr};

class ModelInput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-model-input-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by a run that crashed is cleared before this
        // one fills it.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "maps");
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(ModelInput, ATexturedObjRendersAsItsConvertedSceneDoes) {
    QImage redTop(16, 16, QImage::Format_RGB888);
    // Rows 0 to 7 are red and 8 to 15 blue. The quad's upper corners have v = 1, the top of the
    // picture, so red must show in the upper half; a flipped texture would put it in the lower.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) redTop.setPixelColor(x, y, y < 8 ? Qt::red : Qt::blue);
    ASSERT_TRUE(redTop.save(QString::fromStdString((folder_ / "maps" / "red.png").string())));
    // Each unnamed stream is closed at the end of its statement, so the files are complete before
    // the command opens them.
    std::ofstream(folder_ / "quad.mtl") << "newmtl pic\nKd 1 1 1\nmap_Kd maps/red.png\n";
    std::ofstream(folder_ / "quad.obj") << "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                           "vt 0 1\nusemtl pic\nf 1/1 2/2 3/3 4/4\n";
    const std::string picture = (folder_ / "direct.png").string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int exitCode = RunRenderCommand(1, gArgv, {(folder_ / "quad.obj").string(), "-o", picture, "--size", "64x64"});
    ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(exitCode, 0) << errors;
    EXPECT_NE(errors.find("converted in memory"), std::string::npos) << errors;
    const QImage image = QImage(QString::fromStdString(picture)).convertToFormat(QImage::Format_RGB888);
    int red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(image.width() / 2, y);
        // Red below the middle costs more than the upper half can earn: the column has 32 upper
        // rows, so one red pixel in the lower half leaves at most 32 - 100 = -68 and the check
        // fails.
        if (c.red() > 100 && c.blue() < 50) red += y < image.height() / 2 ? 1 : -100;
        if (c.blue() > 100 && c.red() < 50) ++blue;
    }
    EXPECT_GT(red, 0) << "red in the upper half only";
    EXPECT_GT(blue, 0) << "the texture arrived";

    // Saved from what streamed: the scene and its texture beside it.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunExportCommand(1, gArgv, {(folder_ / "quad.obj").string(), (folder_ / "saved.3dp").string()}), 0);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(folder_ / "saved.3dp"));
    // The texture keeps its subfolder and changes only its extension, from maps/red.png to
    // maps/red.wlm.
    EXPECT_TRUE(fs::exists(folder_ / "maps" / "red.wlm"));
}

TEST_F(ModelInput, InfoWatchesAModelRefineAndBadModelsFailWithOneLine) {
    const ImportedMesh sphere = testing::SphereMesh(30, 40, false);
    {
        // The enclosing braces close the stream, which flushes the model before the command reads
        // it.
        std::ofstream obj(folder_ / "ball.obj");
        for (const Vec3 p : sphere.positions) obj << "v " << p.x << " " << p.y << " " << p.z << "\n";
        // OBJ counts vertices from 1, so triangle 0 1 2 is written as "f 1 2 3".
        for (const auto& t : sphere.triangles) obj << "f " << t[0] + 1 << " " << t[1] + 1 << " " << t[2] + 1 << "\n";
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Small pieces and a small base mesh leave much to refine while streaming, which the redraw
    // count below depends on.
    const int exitCode = RunInfoCommand(1, gArgv, {(folder_ / "ball.obj").string(), "--watch", "--chunk", "2048",
                                                  "--base-faces", "100"});
    const std::string described = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(exitCode, 0) << errors;
    EXPECT_NE(described.find("DownloadEnd fired: yes"), std::string::npos) << described;
    const size_t redraws = described.find(" redraws");
    ASSERT_NE(redraws, std::string::npos) << described;
    // Takes the number in front of " redraws": the search starts one character before that space
    // and goes back to the previous one, so "in 12 redraws" yields " 12", and stoi skips the
    // space.
    EXPECT_GT(std::stoi(described.substr(described.rfind(' ', redraws - 1))), 2) << described;
    EXPECT_NE(described.find(std::to_string(sphere.triangles.size()) + " faces"), std::string::npos)
        << "refined back to the whole mesh\n" << described;

    std::ofstream(folder_ / "garbage.ply") << "ply\nformat nonsense\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunInfoCommand(1, gArgv, {(folder_ / "garbage.ply").string()}), 1);
    // The model is the good one from above, so only the option's value can make this fail.
    EXPECT_EQ(RunInfoCommand(1, gArgv, {(folder_ / "ball.obj").string(), "--base-faces", "none"}), 1);
    const std::string refused = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("cannot be read as a mesh file"), std::string::npos) << refused;
    EXPECT_NE(refused.find("--base-faces wants"), std::string::npos) << refused;
}

} // namespace
} // namespace vistrel::app
