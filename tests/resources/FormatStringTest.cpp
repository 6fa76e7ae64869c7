#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

namespace vistrel::resources {
namespace {

TEST(FormatText, ReplacesMarkersByArguments) {
    const struct {
        const char* text;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    } cases[] = {
        {"no markers", {"x"}, "no markers"},
        {"%1 of %2", {"3", "7"}, "3 of 7"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1%1", {"ab"}, "abab"},
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
        {"%10", {"one"}, "one0"},                      // one digit per marker
        {"100%% done", {}, "100% done"},
        {"%%1", {"x"}, "%1"},                          // an escaped marker is not replaced
        {"%1", {"%2"}, "%2"},                          // arguments are not expanded again
        {"%2 missing", {"only one"}, "%2 missing"},    // no argument: marker kept
        {"%0 and %x", {"a"}, "%0 and %x"},
        {"trailing %", {}, "trailing %"},
        {"%1", {""}, ""},
        {"", {"x"}, ""},
        {"file %1 \xC3\xA9", {"\xC3\xA3"}, "file \xC3\xA3 \xC3\xA9"},
        // A word chosen by a count: the singular for exactly 1 only.
        {"%1 %{1:object|objects}", {"1"}, "1 object"},
        {"%1 %{1:object|objects}", {"0"}, "0 objects"},
        {"%1 %{1:object|objects}", {"11"}, "11 objects"},
        {"%2 of %1 %{1:divis\xC3\xA3o|divis\xC3\xB5\x65s}", {"1", "0"}, "0 of 1 divis\xC3\xA3o"},
        {"%{3:a|b}", {"1"}, "%{3:a|b}"},    // no third argument: kept as written
        {"%{1:no bar}", {"1"}, "%{1:no bar}"}, // not a counted word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatText(c.text, c.arguments), c.expected) << '"' << c.text << '"';
    }
}

TEST(FormatString, UsesTheTextOfTheNumberInTheCurrentLanguage) {
    SetLanguage(Language::BrazilianPortuguese);
    // This text holds no marker, so the surplus argument leaves no trace in the result.
    EXPECT_EQ(FormatString(ids::kSaveAccessDenied, {"ignored"}), "Erro salvando arquivo. Acesso negado.");
    SetLanguage(Language::English);
    EXPECT_EQ(FormatString(ids::kSaveAccessDenied, {}), "Error saving file. Access denied.");
    // No entry has the number 61999; its text is empty, and arguments add nothing to an empty
    // text.
    EXPECT_EQ(FormatString(61999, {"x"}), "");
}

} // namespace
} // namespace vistrel::resources
