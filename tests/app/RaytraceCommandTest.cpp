// `vistrel raytrace`: the streamed sample raytraced into TGA and PNG files, the same bytes
// on one thread and on several, the control's properties taken before the render, and
// the arguments it refuses before anything is loaded.

#include "app/RaytraceCommand.h"
#include "raytrace/FaceIntersection.h"
#include "resources/StringTable.h"
#include "support/TestFiles.h"
#include "support/ScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vistrel::app {
namespace {

namespace fs = std::filesystem;

// Calls the command in this process with both output streams captured, and hands back the exit
// code and, if asked, the error text. The tests use it to render the sample into a scratch folder
// and then inspect the files, the global culling flag or the last line printed. The limits let a
// test shrink the memory allowed for the octree, so that running out can be tried without filling
// the machine. State that outlives a call, namely the language and the culling flag, is put back
// by the test that changes it.
int RunRaytrace(std::vector<std::string> arguments, const RaytraceLimits& limits = {}, std::string* errors = nullptr) {
    static char name[] = "vistrel";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int exitCode = RunRaytraceCommand(1, argv, std::move(arguments), limits);
    ::testing::internal::GetCapturedStdout();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    if (errors != nullptr) *errors = stderrText;
    return exitCode;
}

TEST(RaytraceCommand, WritesTheSampleAsTgaAndPngWithTheSameBytesOnAnyThreads) {
    const testing::ScratchFolder folder("raytrace");
    const std::string sample = VISTREL_SAMPLE_SCENE;
    ASSERT_EQ(RunRaytrace({sample, "-o", (folder.path() / "one.tga").string(), "--size", "64x48", "--threads", "1"}), 0);
    ASSERT_EQ(RunRaytrace({sample, "-o", (folder.path() / "many.tga").string(), "--size", "64x48", "--threads", "5"}), 0);
    const auto one = testing::ReadFileBytes(folder.path() / "one.tga");
    // An 18-byte header and three bytes per pixel, with nothing after them: 18 + 9216 = 9234
    // bytes.
    ASSERT_EQ(one.size(), 18u + 64 * 48 * 3);
    // Type 2 is uncompressed true colour. Bytes 12 and 14 are the low bytes of width and height,
    // enough for sizes below 256, and byte 16 is the bits per pixel.
    EXPECT_EQ(one[2], 2);
    EXPECT_EQ(one[12], 64);
    EXPECT_EQ(one[14], 48);
    EXPECT_EQ(one[16], 24);
    EXPECT_EQ(one, testing::ReadFileBytes(folder.path() / "many.tga"));
    size_t lit = 0;
    // Counts colour bytes, not pixels: more than 768 of the 9216 must be brighter than 40, so an
    // empty dark picture fails.
    for (size_t i = 18; i < one.size(); ++i) lit += one[i] > 40;
    EXPECT_GT(lit, 64u * 48 / 4) << "the torus and the ball fill much of the view";

    ASSERT_EQ(RunRaytrace({sample, "-o", (folder.path() / "picture.png").string(), "--size", "64x48", "--aa", "0/0"}), 0);
    const QImage png(QString::fromStdString((folder.path() / "picture.png").string()));
    ASSERT_EQ(png.width(), 64);
    ASSERT_EQ(png.height(), 48);
}

TEST(RaytraceCommand, TakesTheControlsCullingBeforeTheRender) {
    const testing::ScratchFolder folder("raytrace");
    for (const char* culling : {"0", "1"}) {
        ASSERT_EQ(RunRaytrace({VISTREL_SAMPLE_SCENE, "-o", (folder.path() / "c.tga").string(), "--size", "16x16",
                               "--set", std::string("backfaceculling=") + culling}),
                  0);
        // The flag is a global that keeps its value after the render, so it can be read once the
        // command has returned.
        EXPECT_EQ(cullBackFaces.load(), culling[0] == '1');
    }
    // Put back so that later tests in this process do not inherit the culling left by the last
    // round.
    cullBackFaces = false;
}

// The last line the command printed, without the progress its reporter drew before it.
std::string LastLine(const std::string& text) {
    // Drops the newlines at the end first, or the last line would be empty. Text of newlines only
    // gives npos + 1 = 0, hence an empty string.
    std::string line = text.substr(0, text.find_last_not_of('\n') + 1);
    // Progress is redrawn after a carriage return, so that also starts a line: "50%\rno memory\n"
    // gives "no memory".
    const size_t start = line.find_last_of("\r\n");
    return start == std::string::npos ? line : line.substr(start + 1);
}

TEST(RaytraceCommand, SaysInOneLineWhenTheOctreeFindsNoMemoryAndWritesNothing) {
    const testing::ScratchFolder folder("raytrace");
    const fs::path out = folder.path() / "none.png";
    const std::pair<resources::Language, const char*> languages[] = {
        {resources::Language::English, "not enough memory to build the octree of the scene's "},
        {resources::Language::BrazilianPortuguese, "memória insuficiente para construir a octree das "},
    };
    for (const auto& [language, message] : languages) {
        resources::SetLanguage(language);
        std::string errors;
        // 4,000 bytes is too little for the sample's octree, so the build fails at once and in the
        // same way on any machine.
        const int exitCode = RunRaytrace({VISTREL_SAMPLE_SCENE, "-o", out.string(), "--size", "16x16"},
                                         RaytraceLimits{.octreeMemory = 4'000}, &errors);
        // English returns before the checks, so a failed one cannot leave the language changed.
        resources::SetLanguage(resources::Language::English);
        EXPECT_NE(exitCode, 0);
        const std::string line = LastLine(errors);
        EXPECT_NE(line.find(message), std::string::npos) << line;
        EXPECT_FALSE(fs::exists(out));
    }
    // With memory, the same command renders.
    ASSERT_EQ(RunRaytrace({VISTREL_SAMPLE_SCENE, "-o", out.string(), "--size", "16x16"}), 0);
    EXPECT_TRUE(fs::exists(out));
}

TEST(RaytraceCommand, RefusesBadArgumentsBeforeLoadingAnything) {
    const std::string out = (fs::temp_directory_path() / "never-written.png").string();
    // Each row has one thing wrong, so a failure points at a single rule. Several values sit just
    // past a limit, such as 15, where the tests above render at 16.
    const std::vector<std::vector<std::string>> refused = {
        {VISTREL_SAMPLE_SCENE},                                  // no -o
        {"-o", out},                                             // no scene
        {VISTREL_SAMPLE_SCENE, "-o", "picture.jpg"},             // neither PNG nor TGA
        {VISTREL_SAMPLE_SCENE, "-o", out, "--size", "15x16"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--size", "16x10241"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--size", "320"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--depth", "0"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--depth", "17"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--aa", "5/32"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--aa", "1/256"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--aa", "-1/3"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--threads", "0"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--depth"},
        {VISTREL_SAMPLE_SCENE, "-o", out, "--bogus"},
    };
    for (const auto& arguments : refused) {
        // The last argument labels the row in a failure message, so a row must not be empty.
        EXPECT_EQ(RunRaytrace(arguments), 1) << arguments.back();
        EXPECT_FALSE(fs::exists(out));
    }
    // Help needs neither a scene nor an output file, and asking for it counts as success.
    EXPECT_EQ(RunRaytrace({"--help"}), 0);
}

} // namespace
} // namespace vistrel::app
