// `vistrel info` on a file whose names hold terminal commands: every name is printed with
// its control characters escaped, so a file can neither break a line nor drive the
// terminal. And the program itself, which ends without freeing the scene: what it prints
// reaches a pipe whole, with the right exit code.

#include "app/InfoCommand.h"
#include "support/Scene3dpBuilder.h"
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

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

// Standard output comes through a pipe, as when a user pipes the report on.
testing::ShellOutcome RunProgramInfo(const fs::path& file) {
    return testing::RunShellCommand(std::string(VISTREL_BINARY) + " info '" + file.string() + "' 2>/dev/null");
}

TEST(InfoCommand, TheProgramPrintsTheWholeReportAndItsExitCode) {
    const fs::path folder = fs::temp_directory_path() / ("vistrel-info-end-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Case {
        const char* name;
        bool withMap; // a texture map beside the scene that is not there: exit 1 after the report
        int exitCode;
    };
    for (const Case& c : {Case{"plain.3dp", false, 0}, Case{"missing-map.3dp", true, 1}}) {
        testing::File3dpScene scene = testing::SmallFile3dpScene();
        if (!c.withMap) scene.materials[0].maps[kMapTexture].fileName[0] = 0;
        const std::vector<uint8_t> bytes = testing::Build3dpFile(scene);
        std::ofstream(folder / c.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const testing::ShellOutcome run = RunProgramInfo(folder / c.name);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.printed.rfind("Scene ", 0), 0u) << run.printed;
        const std::string last = "DownloadEnd fired: yes\n";
        ASSERT_GE(run.printed.size(), last.size()) << c.name;
        EXPECT_EQ(run.printed.substr(run.printed.size() - last.size()), last) << run.printed;
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace vistrel::app
