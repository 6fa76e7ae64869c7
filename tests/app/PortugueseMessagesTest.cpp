// The convert and wlm commands speak the user's language: with Portuguese chosen, their
// errors come out in Portuguese, the importer's reports included.

#include "app/ConvertCommand.h"
#include "app/WlmCommand.h"
#include "image/WlmEncoder.h"
#include "image/WlmFormat.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;

// Runs the commands inside this process with Portuguese as the chosen language and compares what
// they print on standard error. The fixture sets the language before each test and puts English
// back after it, because the setting outlives the test. Most tests are tables of arguments or file
// bytes with the expected message; the last one asks the string table directly, in both languages.
// Paths come from the fixture's own folder, so a message that names a file can be predicted
// exactly.
class PortugueseMessages : public ::testing::Test {
protected:
    void SetUp() override {
        resources::SetLanguage(resources::Language::BrazilianPortuguese);
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-pt-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Without this, later tests in the same process would get Portuguese messages.
        resources::SetLanguage(resources::Language::English);
        fs::remove_all(folder_);
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    // Runs `vistrel ARGUMENTS...` and returns what it printed on stderr.
    static std::string WlmStderr(std::vector<std::string> arguments, int exitCode) {
        // The pointers lead into the strings of `arguments`, which was taken by value, so they are
        // writable and live until the command returns. No null pointer ends the array; the count
        // alone marks its end.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunWlmCommand(static_cast<int>(argv.size()), argv.data()), exitCode);
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path folder_;
};

TEST_F(PortugueseMessages, ConvertErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // None of these input files exists. The first case still expects the complaint about the
    // option, so options are checked before the input is opened.
    const Case cases[] = {
        {{Path("a.obj"), Path("a.3dp"), "--base-ratio", "2"},
         "vistrel convert: --base-ratio precisa de um número acima de 0 e no máximo 1, não \"2\"\n"},
        {{Path("a.obj")}, "vistrel convert: precisa de um arquivo de entrada e um de saída (veja --help)\n"},
        {{Path("none.obj"), Path("none.3dp")}, "vistrel convert: " + Path("none.obj") + ": esse arquivo não existe"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunConvertCommand(c.arguments), 1);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // Only the start is compared, so the message for the absent file may go on after the words
        // given here.
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    }
}

TEST_F(PortugueseMessages, WlmErrors) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 1 stands for a file that failed and 2 for a wrong command line, which is also
    // followed by the usage text.
    const Case cases[] = {
        {{"wlm", "decode", Path("none.wlm"), Path("none.png")}, 1,
         "vistrel wlm: " + Path("none.wlm") + ": não foi possível ler o arquivo\n"},
        {{"wlm", "encode", Path("a.png")}, 2, "vistrel wlm: encode precisa de ENTRADA e SAIDA.wlm\nuso: vistrel wlm"},
        {{"wlm", "resize"}, 2, "vistrel wlm: subcomando desconhecido 'resize'\nuso: vistrel wlm"},
    };
    for (const Case& c : cases) {
        const std::string printed = WlmStderr(c.arguments, c.exitCode);
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    }
}

// A refused file is named with why, where and at which byte, all in Portuguese.
TEST_F(PortugueseMessages, RefusedWlmFiles) {
    Texture image;
    image.width = 9;
    image.height = 7;
    image.bytesPerPixel = 3;
    image.pixels.assign(9 * 7 * 3, 90);
    WlmEncodeOptions twoLevels;
    // Two levels are needed for the cut file below, whose message names the number of levels that
    // do not fit.
    twoLevels.levelCount = 2;
    std::vector<uint8_t> valid;
    WlmEncodeError encodeError;
    ASSERT_TRUE(EncodeWlm(image, twoLevels, valid, encodeError));
    std::vector<uint8_t> wrongMagic = valid;
    wrongMagic[0] = 0xD2; // 9171 = 0x23D3 becomes 0x23D2 = 9170
    // The header still promises two levels but nothing follows it, hence "0 bytes" and an error at
    // byte 40, where the header ends.
    const std::vector<uint8_t> headerOnly(valid.begin(), valid.begin() + kWlmHeaderSize);
    std::vector<uint8_t> widest = valid; // a width field of 0xFFFFFFFF: too large, not "negative"
    // Bytes 8 to 11 hold the width. With all four at 0xFF the value is 4294967295 in either byte
    // order, and a signed reading would have made it -1.
    std::fill(widest.begin() + 8, widest.begin() + 12, 0xFF);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string why;
    };
    const Case cases[] = {
        {"magic.wlm", wrongMagic, "não é um arquivo WLM: número mágico 9170, esperado 9171 (cabeçalho, byte 0)"},
        {"cut.wlm", headerOnly, "2 níveis de refinamento não cabem nos 0 bytes seguintes (nível 0, byte 40)"},
        {"widest.wlm", widest, "a largura 4294967295 passa do maior valor permitido, 2147483647 (cabeçalho, byte 8)"},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        const std::string printed = WlmStderr({"wlm", "decode", path, Path("out.png")}, 1);
        // The whole output is compared here, not just its start, so an extra line or a missing
        // newline fails too.
        EXPECT_EQ(printed, "vistrel wlm: " + path + ": " + c.why + "\n") << c.name;
    }
}

// Every kind of WLM problem has its own text in both languages.
TEST_F(PortugueseMessages, EveryWlmProblemHasBothTexts) {
    // The texts have consecutive ids, so problem 3 is found at kStringWlmProblemFirst + 3. A new
    // problem must keep to that order in both languages.
    for (int problem = 0; problem < kWlmProblemCount; ++problem) {
        const std::string_view english =
            resources::LoadString(kStringWlmProblemFirst + problem, resources::Language::English);
        const std::string_view portuguese =
            resources::LoadString(kStringWlmProblemFirst + problem, resources::Language::BrazilianPortuguese);
        EXPECT_FALSE(english.empty()) << "WlmProblem " << problem;
        EXPECT_FALSE(portuguese.empty()) << "WlmProblem " << problem;
        EXPECT_NE(english, portuguese) << "WlmProblem " << problem;
    }
    // The id just past the last problem must be free; a text placed there without raising
    // kWlmProblemCount fails here.
    EXPECT_TRUE(resources::LoadString(kStringWlmProblemFirst + kWlmProblemCount).empty());
}

} // namespace
} // namespace vistrel::testing
