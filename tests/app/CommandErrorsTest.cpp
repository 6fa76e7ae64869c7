// The vistrel command as a user meets it: each failure is one line, the reason first with
// the path in it, and a non-zero exit; in both languages, wherever --lang stands. Runs the
// built command itself, as a shell would.

#include "support/ShellCommand.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string errors; // standard error
};

// `environment`: NAME=value words the command gets besides.
// `program`: another copy of the command than the build's.
Outcome RunVistrel(const std::string& arguments, const std::string& environment = "",
                   const std::string& program = VISTREL_BINARY) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " " +
                                program + " " + arguments + " 2>&1 >/dev/null";
    const testing::ShellOutcome run = testing::RunShellCommand(command);
    return {run.exitCode, run.printed};
}

class CommandErrors : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-errors-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "banana.ini") << "[vistrel]\npolymode=banana\n";
        std::ofstream(folder_ / "section.ini") << "[other]\npolymode=1\n";
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    fs::path folder_;
};

TEST_F(CommandErrors, OneLineTheReasonFirstAndANonZeroExit) {
    const std::string sample = VISTREL_SAMPLE_SCENE;
    const std::string png = Path("out.png");
    struct Case {
        std::string arguments;
        std::string english;    // the whole first line after "vistrel: " starts with this
        std::string portuguese; // the same with --lang pt_BR
    };
    const Case cases[] = {
        {"render " + sample + " -o " + png + " --set polymode=7", "polymode needs a whole number from 0 to 3, not \"7\"",
         "polymode precisa de um número inteiro de 0 a 3, não \"7\""},
        {"render " + sample + " -o " + png + " --props /nonexistent.ini", "/nonexistent.ini: cannot read the property file",
         "/nonexistent.ini: não foi possível ler o arquivo de propriedades"},
        {"render " + sample + " -o " + png + " --props " + Path("banana.ini"),
         Path("banana.ini") + ": polymode needs a whole number, not \"banana\"",
         Path("banana.ini") + ": polymode precisa de um número inteiro, não \"banana\""},
        {"render " + sample + " -o " + png + " --props " + Path("section.ini"),
         Path("section.ini") + ": unknown section [other]", Path("section.ini") + ": seção desconhecida [other]"},
        {"render " + sample, "render needs the picture to write: -o OUT.png", "render precisa da imagem a gravar: -o SAIDA.png"},
        {"render ftp://example.org/a.3dp -o " + png, "ftp://example.org/a.3dp: the download failed: the scheme \"ftp:\"",
         "ftp://example.org/a.3dp: o download falhou: o esquema \"ftp:\""},
        {"export " + sample + " /no/such/folder/x.3dp", "texture /no/such/folder/tiles.wlm was not written",
         "a textura /no/such/folder/tiles.wlm não foi gravada"},
        {"view " + sample, "view needs a display", "view precisa de uma tela"},
        {"render " + Path("nosuch.3dp") + " -o " + png, Path("nosuch.3dp") + ": there is no such file",
         Path("nosuch.3dp") + ": esse arquivo não existe"},
        {"info " + Path("none.obj"), Path("none.obj") + ": there is no such file", Path("none.obj") + ": esse arquivo não existe"},
        {"render " + sample + " -o " + png + " --timeout 0", "--timeout needs a whole number from 1 to 86400",
         "--timeout precisa de um número inteiro de 1 a 86400"},
    };
    for (const Case& c : cases) {
        for (const bool portuguese : {false, true}) {
            // --lang at the end, where a user adds it last.
            const Outcome outcome = RunVistrel(c.arguments + (portuguese ? " --lang pt_BR" : ""));
            const std::string& expected = portuguese ? c.portuguese : c.english;
            EXPECT_EQ(outcome.exitCode, 1) << c.arguments;
            EXPECT_EQ(outcome.errors.rfind("vistrel: " + expected, 0), 0u) << c.arguments << "\n" << outcome.errors;
        }
    }
}

// What the user sets on the command line wins over what the scene file sets once it is read.
TEST_F(CommandErrors, TheCommandLineWinsOverTheFile) {
    const std::string png = Path("orange.png");
    std::ofstream(folder_ / "blue.ini") << "[vistrel]\nbackgroundcolor=0x00FF0000\n";
    struct Case { std::string options; QRgb corner; };
    for (const Case& c : {Case{"--set backgroundcolor=0x00FF8000", qRgb(0, 128, 255)},
                          Case{"--props " + Path("blue.ini"), qRgb(0, 0, 255)}}) {
        const Outcome outcome = RunVistrel(std::string("render ") + VISTREL_SAMPLE_SCENE + " -o " + png + " --size 64x48 " + c.options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        const QImage picture(QString::fromStdString(png));
        EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, c.corner & 0xFFFFFF) << c.options;
    }
}

// --lang before the command or after it, for the codec too.
TEST_F(CommandErrors, TheLanguageOptionStandsAnywhere) {
    const std::string missing = Path("missing.wlm");
    for (const std::string& arguments : {"--lang pt_BR wlm info " + missing, "wlm info " + missing + " --lang pt_BR"}) {
        const Outcome outcome = RunVistrel(arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments;
        EXPECT_NE(outcome.errors.find("não"), std::string::npos) << arguments << "\n" << outcome.errors;
    }
}

// Where libOSMesa cannot be used: one clear line in the user's language, naming the file
// and the reason, for a command that must draw; the commands that never draw work as
// before. The loader finds the bad library first through LD_LIBRARY_PATH.
class MissingRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-no-osmesa-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "empty");
        std::ofstream(folder_ / "empty" / "libOSMesa.so.8"); // not a library at all
        fs::create_directories(folder_ / "other");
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
            const Outcome render = RunVistrel("render " + sample + " -o " + out + ".png" + (portuguese ? " --lang pt_BR" : ""),
                                              "LD_LIBRARY_PATH=" + libraries.string());
            const std::string expected =
                portuguese ? "vistrel: Não é possível desenhar: o renderizador fora da tela (OSMesa) não pôde ser carregado: "
                           : "vistrel: Cannot draw: the off-screen renderer (OSMesa) could not be loaded: ";
            EXPECT_EQ(render.exitCode, 1) << c.library;
            EXPECT_EQ(render.errors.rfind(expected, 0), 0u) << render.errors;
            EXPECT_NE(render.errors.find(c.reason), std::string::npos) << render.errors;
            EXPECT_NE(render.errors.find(file), std::string::npos) << render.errors;
            EXPECT_EQ(render.errors.find('\n'), render.errors.size() - 1) << "one line: " << render.errors;
        }
        for (const std::string& command : {"info " + sample, "export " + sample + " " + out + ".3ds",
                                           "convert " + std::string(VISTREL_SAMPLE_MODEL) + " " + out + ".3dp"}) {
            const Outcome outcome = RunVistrel(command, "LD_LIBRARY_PATH=" + libraries.string());
            EXPECT_EQ(outcome.exitCode, 0) << command << "\n" << outcome.errors;
        }
    }
}

// The commands that need Qt Gui and the model converter live in modules beside the
// program. A copy of the program without them, or beside files of their names that are no
// libraries, says so on one line for what needs them and runs the rest as before.
TEST_F(CommandErrors, WithoutItsModulesTheProgramSaysSoAndRunsTheRest) {
    const std::string sample = VISTREL_SAMPLE_SCENE;
    const std::string model = VISTREL_SAMPLE_MODEL;
    const fs::path program = folder_ / "vistrel";
    fs::copy_file(VISTREL_BINARY, program);
    struct Command {
        std::string arguments;
        std::string english, portuguese; // the start of the line after "vistrel: "
        const char* module;
    };
    const Command commands[] = {
        {"render " + sample + " -o " + Path("out.bmp"), "cannot run \"render\": its module could not be loaded: ",
         "não é possível executar \"render\": o seu módulo não pôde ser carregado: ", "vistrel-gui.so"},
        {"convert " + model + " " + Path("out.3dp"), "cannot run \"convert\": its module could not be loaded: ",
         "não é possível executar \"convert\": o seu módulo não pôde ser carregado: ", "vistrel-convert.so"},
        {"info " + model, model + ": cannot convert the model: the converter's module could not be loaded: ",
         model + ": não é possível converter o modelo: o módulo do conversor não pôde ser carregado: ", "vistrel-convert.so"},
    };
    for (const bool moduleFiles : {false, true}) {
        if (moduleFiles) // empty files where the modules would be
            for (const char* name : {"vistrel-gui.so", "vistrel-convert.so"}) std::ofstream(folder_ / name);
        for (const Command& c : commands) {
            for (const bool portuguese : {false, true}) {
                const Outcome outcome = RunVistrel(c.arguments + (portuguese ? " --lang pt_BR" : ""), "", program.string());
                const std::string expected = "vistrel: " + (portuguese ? c.portuguese : c.english);
                const std::string reason = moduleFiles ? "file too short" : std::string(c.module) + ": not found";
                EXPECT_EQ(outcome.exitCode, 1) << c.arguments;
                EXPECT_EQ(outcome.errors.rfind(expected, 0), 0u) << outcome.errors;
                EXPECT_NE(outcome.errors.find(reason), std::string::npos) << outcome.errors;
                EXPECT_NE(outcome.errors.find(c.module), std::string::npos) << outcome.errors;
                EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << "one line: " << outcome.errors;
            }
        }
        const Outcome info = RunVistrel("info " + sample, "", program.string());
        EXPECT_EQ(info.exitCode, 0) << info.errors;
        // A PNG is encoded without Qt Gui: drawing and tracing need neither module.
        for (const std::string& drawing : {"render " + sample + " -o " + Path("out.png") + " --size 64x48",
                                           "raytrace " + sample + " -o " + Path("traced.png") + " --size 32x24",
                                           "thumbnail " + sample + " " + Path("thumb.png") + " 32"}) {
            const Outcome drawn = RunVistrel(drawing, "", program.string());
            EXPECT_EQ(drawn.exitCode, 0) << drawing << ": " << drawn.errors;
        }
    }
}

} // namespace
} // namespace vistrel::testing
