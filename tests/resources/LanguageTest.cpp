/*
 * Checks how a language is chosen from a locale name, from an option text and from the
 * environment. An unrecognised locale name falls back to English, while an unrecognised option
 * gives nullopt, so a caller can tell it from a real choice. The environment tests share a
 * fixture, since the variables belong to the whole process.
 */
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vistrel::resources {
namespace {

constexpr Language kEnglish = Language::English;
constexpr Language kPortuguese = Language::BrazilianPortuguese;

TEST(Language, FromLocaleName) {
    // The language part decides, in any case, and the region does not: pt_PT gives Portuguese too.
    // It must match whole, so "ptx" and "p" end up as English.
    const struct {
        const char* name;
        Language expected;
    } cases[] = {
        {"pt_BR", kPortuguese},       {"pt_BR.UTF-8", kPortuguese}, {"pt_BR.utf8@euro", kPortuguese},
        {"pt-BR", kPortuguese},       {"pt", kPortuguese},          {"PT_br", kPortuguese},
        {"pt_PT.UTF-8", kPortuguese}, {"en_US.UTF-8", kEnglish},    {"C", kEnglish},
        {"C.UTF-8", kEnglish},        {"POSIX", kEnglish},          {"", kEnglish},
        {"de_DE", kEnglish},          {"ptx", kEnglish},            {"p", kEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFromLocaleName(c.name), c.expected) << '"' << c.name << '"';
    }
}

TEST(Language, ParseLanguageOption) {
    // Numbers are accepted beside names, but only as a whole: "10330" starts with 1033 and is
    // still refused. "C" is English as a locale name, yet it is no valid option.
    const struct {
        const char* text;
        std::optional<Language> expected;
    } cases[] = {
        {"en", kEnglish},       {"en_US", kEnglish},    {"EN", kEnglish},
        {"en_GB.UTF-8", kEnglish},                      {"1033", kEnglish},
        {"pt_BR", kPortuguese}, {"pt-BR", kPortuguese}, {"pt", kPortuguese},
        {"pt_BR.UTF-8", kPortuguese},                   {"1046", kPortuguese},
        {"", std::nullopt},     {"fr", std::nullopt},   {"english", std::nullopt},
        {"C", std::nullopt},    {"1034", std::nullopt}, {"10330", std::nullopt},
        {"-pt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLanguageOption(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Saves the three locale variables and puts them back, so tests can set them freely.
class LocaleEnvironment : public testing::Test {
protected:
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kVariables[i]);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // nullopt records a variable that was not set, as distinct from one set to an empty
            // value.
            saved_[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(kVariables[i]);
        }
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            // The final 1 makes setenv overwrite whatever the test left behind.
            if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
            else unsetenv(kVariables[i]);
        }
    }

private:
    std::optional<std::string> saved_[3];
};

TEST_F(LocaleEnvironment, NothingSetMeansEnglish) {
    EXPECT_EQ(LanguageFromEnvironment(), kEnglish);
}

TEST_F(LocaleEnvironment, LcAllOverridesLcMessagesWhichOverridesLang) {
    // The variables are added from weakest to strongest with alternating languages, so each step
    // must flip the result and an ignored variable would show.
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(LanguageFromEnvironment(), kPortuguese);
    setenv("LC_MESSAGES", "en_US.UTF-8", 1);
    EXPECT_EQ(LanguageFromEnvironment(), kEnglish);
    setenv("LC_ALL", "pt_BR", 1);
    EXPECT_EQ(LanguageFromEnvironment(), kPortuguese);
}

TEST_F(LocaleEnvironment, EmptyVariablesCountAsUnset) {
    // getenv returns "" for these two, not null. Stopping at LC_ALL would give English, the result
    // for an empty locale name.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(LanguageFromEnvironment(), kPortuguese);
}

} // namespace
} // namespace vistrel::resources
