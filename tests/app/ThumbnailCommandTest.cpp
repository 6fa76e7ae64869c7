// `vistrel thumbnail`, run as a file manager runs it (its own process: it caps its address
// space and arms a watchdog): a picture of the requested size from a file whose refinement
// is cut off, textured when the texture is beside it; and for what is not a scene, or
// arguments it refuses, one line on standard error and no output file.

#include "support/ScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    int exitCode = -1;
    std::string errors;
};

ProcessRun RunThumbnail(const std::vector<std::string>& arguments, const fs::path& folder) {
    std::string command = std::string("'") + VISTREL_BINARY + "' thumbnail";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const fs::path errors = folder / "stderr.txt";
    command += " 2>'" + errors.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    ProcessRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes the base scene needs: the 6-byte file header, the scene chunk of length H
// (read at byte 8) and the 10 bytes after it that give the split count.
size_t BaseSceneBytes(const std::vector<char>& scene) {
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(scene[8 + i]);
    return length + 16;
}

TEST(ThumbnailCommand, PaintsTheBaseSceneOfACutOffFileTexturedAtTheSizeAsked) {
    const vistrel::testing::ScratchFolder folder("thumbnail");
    const std::vector<char> sample = Bytes(VISTREL_SAMPLE_SCENE);
    const size_t base = BaseSceneBytes(sample);
    ASSERT_LT(base + 600, sample.size());
    Write(folder.path() / "cut.3dp", std::vector<char>(sample.begin(), sample.begin() + static_cast<long>(base + 600)));
    fs::copy_file(fs::path(VISTREL_SAMPLE_SCENE).parent_path() / "tiles.wlm", folder.path() / "tiles.wlm");

    const fs::path output = folder.path() / "cut.png";
    const ProcessRun run = RunThumbnail({(folder.path() / "cut.3dp").string(), output.string(), "128"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QImage picture(QString::fromStdString(output.string()));
    ASSERT_EQ(picture.size(), QSize(128, 128));
    int lit = 0;
    int tileYellow = 0; // the texture's yellow tiles: strong red and green, little blue
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            lit += qGray(pixel) > 40;
            tileYellow += qRed(pixel) > 150 && qGreen(pixel) > 100 && qBlue(pixel) < 90;
        }
    EXPECT_GT(lit, 128 * 128 / 5) << "the base meshes fill much of the picture";
    EXPECT_GT(tileYellow, 100) << "the torus is textured";

    // Without a size it is 256 x 256.
    const ProcessRun whole = RunThumbnail({VISTREL_SAMPLE_SCENE, output.string()}, folder.path());
    ASSERT_EQ(whole.exitCode, 0) << whole.errors;
    EXPECT_EQ(QImage(QString::fromStdString(output.string())).size(), QSize(256, 256));
}

TEST(ThumbnailCommand, RefusesWhatItCannotPaintInOneLineAndWritesNothing) {
    const vistrel::testing::ScratchFolder folder("thumbnail");
    const std::vector<char> sample = Bytes(VISTREL_SAMPLE_SCENE);
    Write(folder.path() / "notes.3dp", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd', '\n'});
    Write(folder.path() / "short.3dp",
          std::vector<char>(sample.begin(), sample.begin() + static_cast<long>(BaseSceneBytes(sample) - 40)));
    const std::string output = (folder.path() / "out.png").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {{(folder.path() / "notes.3dp").string(), output}, "not a 3DP file"},
        {{(folder.path() / "short.3dp").string(), output}, "before the base scene was complete"},
        {{(folder.path() / "missing.3dp").string(), output}, "missing.3dp"},
        {{VISTREL_SAMPLE_SCENE, output, "8"}, "from 16 to 1024"},
        {{VISTREL_SAMPLE_SCENE, output, "4096"}, "from 16 to 1024"},
        {{VISTREL_SAMPLE_SCENE, output, "big"}, "not \"big\""},
        {{VISTREL_SAMPLE_SCENE}, "needs IN.3dp and OUT.png"},
        {{VISTREL_SAMPLE_SCENE, output, "64", "extra"}, "needs IN.3dp and OUT.png"},
    };
    for (const Case& item : cases) {
        const ProcessRun run = RunThumbnail(item.arguments, folder.path());
        EXPECT_EQ(run.exitCode, 1) << item.arguments.front();
        EXPECT_NE(run.errors.find(item.says), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.rfind("vistrel: ", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_FALSE(fs::exists(output)) << item.says;
    }
}

} // namespace
