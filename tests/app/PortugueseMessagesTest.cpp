// The convert and wlm commands speak the user's language: with Portuguese chosen, their
// errors come out in Portuguese, the importer's reports included.

#include "app/ConvertCommand.h"
#include "app/WlmCommand.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vistrel::testing {
namespace {

namespace fs = std::filesystem;

class PortugueseMessages : public ::testing::Test {
protected:
    void SetUp() override {
        resources::SetLanguage(resources::Language::BrazilianPortuguese);
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-pt-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        resources::SetLanguage(resources::Language::English);
        fs::remove_all(folder_);
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(PortugueseMessages, ConvertErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{Path("a.obj"), Path("a.3dp"), "--base-ratio", "2"},
         "vistrel convert: --base-ratio precisa de um número acima de 0 e no máximo 1, não \"2\"\n"},
        {{Path("a.obj")}, "vistrel convert: precisa de um arquivo de entrada e um de saída (veja --help)\n"},
        {{Path("none.obj"), Path("none.3dp")}, "vistrel convert: " + Path("none.obj") + ": não pode ser lido como arquivo de malha"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::RunConvertCommand(c.arguments), 1);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    }
}

TEST_F(PortugueseMessages, WlmErrors) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"wlm", "decode", Path("none.wlm"), Path("none.png")}, 1,
         "vistrel wlm: " + Path("none.wlm") + ": não foi possível ler o arquivo\n"},
        {{"wlm", "encode", Path("a.png")}, 2, "vistrel wlm: encode precisa de ENTRADA e SAIDA.wlm\nuso: vistrel wlm"},
        {{"wlm", "resize"}, 2, "vistrel wlm: subcomando desconhecido 'resize'\nuso: vistrel wlm"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunWlmCommand(static_cast<int>(argv.size()), argv.data()), c.exitCode);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    }
}

} // namespace
} // namespace vistrel::testing
