// `vistrel info` on a file whose names hold terminal commands: every name is printed with
// its control characters escaped, so a file can neither break a line nor drive the
// terminal.

#include "app/InfoCommand.h"
#include "support/Scene3dpBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vistrel::app {
namespace {

namespace fs = std::filesystem;

TEST(InfoCommand, NamesFromTheFileAreEscaped) {
    testing::File3dpScene scene = testing::SmallFile3dpScene();
    scene.materials[0].name = "red\x1b[2J\nfake line";
    std::strcpy(scene.materials[0].maps[kMapTexture].fileName, "a\tb.wlm");
    const std::vector<uint8_t> bytes = testing::Build3dpFile(scene);
    const fs::path file = fs::temp_directory_path() / ("vistrel-info-" + std::to_string(::getpid()) + ".3dp");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    static char name[] = "vistrel";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    RunInfoCommand(1, argv, {file.string()});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    fs::remove(file);
    for (const std::string* text : {&printed, &errors}) {
        EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
        EXPECT_EQ(text->find('\t'), std::string::npos) << *text;
    }
    EXPECT_NE(printed.find("red\\x1b[2J\\nfake line"), std::string::npos) << printed;
    EXPECT_NE(errors.find("a\\tb.wlm"), std::string::npos) << errors; // the refused map name
}

} // namespace
} // namespace vistrel::app
