// The commands where libOSMesa cannot be used: one clear line in the user's language,
// naming the file and the reason, for a command that must draw; the commands that never
// draw work as before. The loader finds the bad library first through LD_LIBRARY_PATH.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process and judges it by its exit code and its standard error
// alone. SetUp prepares two folders, each holding an unusable libOSMesa.so.8, and the helper puts
// one of them on the loader's path for a single command. The test sends `render` through both
// folders in both languages, then sends three commands that need no renderer through the same
// folders and expects them to succeed.
struct Outcome {
    int exitCode = -1;
    std::string errors; // standard error
};

Outcome RunVistrelWithLibraries(const fs::path& libraryFolder, const std::string& arguments) {
    // The order of the redirections matters: standard error is joined to the pipe first and only
    // then is standard output dropped. Reversed, both would go to /dev/null. The paths are not
    // quoted, so they must hold no spaces.
    const std::string command = "env QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH=" + libraryFolder.string() + " " +
                                VISTREL_BINARY + " " + arguments + " 2>&1 >/dev/null";
    Outcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.errors.append(buffer, got);
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit code; -1 then matches neither the 0 nor the 1 expected
    // below.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class MissingRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-no-osmesa-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "empty");
        // The unnamed stream creates the file and closes it at once, leaving zero bytes.
        std::ofstream(folder_ / "empty" / "libOSMesa.so.8"); // not a library at all
        fs::create_directories(folder_ / "other");
        // This one does load, so the failure comes later, when a function is looked up in it.
        fs::copy_file(NOT_OSMESA_LIBRARY, folder_ / "other" / "libOSMesa.so.8");
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(MissingRenderer, DrawingSaysWhyOnOneLineAndTheOtherCommandsWork) {
    const std::string sample = VISTREL_SAMPLE_SCENE;
    const std::string out = (folder_ / "out").string();
    struct Case {
        const char* library;
        const char* reason; // in the loader's words
    };
    for (const Case& c : {Case{"empty", "file too short"}, Case{"other", "it has no OSMesaCreateContextExt"}}) {
        const fs::path libraries = folder_ / c.library;
        const std::string file = (libraries / "libOSMesa.so.8").string();
        for (const bool portuguese : {false, true}) {
            const Outcome render =
                RunVistrelWithLibraries(libraries, "render " + sample + " -o " + out + ".png" + (portuguese ? " --lang pt_BR" : ""));
            const std::string expected =
                portuguese ? "vistrel: Não é possível desenhar: o renderizador fora da tela (OSMesa) não pôde ser carregado: "
                           : "vistrel: Cannot draw: the off-screen renderer (OSMesa) could not be loaded: ";
            EXPECT_EQ(render.exitCode, 1) << c.library;
            EXPECT_EQ(render.errors.rfind(expected, 0), 0u) << render.errors;
            EXPECT_NE(render.errors.find(c.reason), std::string::npos) << render.errors;
            EXPECT_NE(render.errors.find(file), std::string::npos) << render.errors;
            // The first newline must also be the last character. Empty text would pass this too,
            // as both sides become npos, but the prefix check above rules it out.
            EXPECT_EQ(render.errors.find('\n'), render.errors.size() - 1) << "one line: " << render.errors;
        }
        for (const std::string& command : {"info " + sample, "export " + sample + " " + out + ".3ds",
                                           "convert " + std::string(VISTREL_SAMPLE_MODEL) + " " + out + ".3dp"}) {
            const Outcome outcome = RunVistrelWithLibraries(libraries, command);
            EXPECT_EQ(outcome.exitCode, 0) << command << "\n" << outcome.errors;
        }
    }
}

} // namespace
} // namespace vistrel::testing
