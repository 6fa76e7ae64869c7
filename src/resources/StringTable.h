#pragma once
// The string table: every text the user sees, keyed by its number, in English (1033)
// and Brazilian Portuguese (1046). The language follows the UI locale unless set.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::resources {

enum class Language { English = 1033, BrazilianPortuguese = 1046 };

struct StringEntry {
    int id;
    const char* english;
    const char* portuguese;
};

// The texts of the system's own dialogs, menus and messages.
std::span<const StringEntry> SystemStrings();
// The texts our viewer, command line and error reports add (numbers 62000 and up).
std::span<const StringEntry> ViewerStrings();
// The texts that word a refused 3DP file or split record (numbers 63100 and up).
std::span<const StringEntry> DiagnosticStrings();

// "pt_BR", "pt_BR.UTF-8", "pt-BR", "pt" (any Portuguese, any case) give Portuguese;
// anything else, "C" and "" included, gives English.
Language LanguageFromLocaleName(std::string_view localeName);
// For --lang: "en", "en_US", "pt_BR", "pt-BR", "1033", "1046" (any case, an optional
// ".codeset" or "@modifier"); nullopt when not recognised.
std::optional<Language> ParseLanguageOption(std::string_view text);

// The language of the first non-empty of LC_ALL, LC_MESSAGES and LANG, read now;
// English when none is set.
Language LanguageFromEnvironment();

// Overrides the locale for every later lookup (the --lang flag). Thread-safe.
void SetLanguage(Language language);
// The language set by SetLanguage, else LanguageFromEnvironment() as read on first use.
// Thread-safe: the raytrace worker loads its status texts through it.
Language CurrentLanguage();

// The text of a string number in the current (or a given) language; "" when unknown.
// The view points into static storage and stays valid for the whole run.
std::string_view LoadString(int id);
std::string_view LoadString(int id, Language language);

// LoadString(id) with %1 .. %9 replaced by the first to ninth argument and %% by %, and
// "%{N:one|other}" by the word for the count in argument N ("one" when it is 1, "other"
// otherwise): "%2 %{2:object|objects}". A marker without an argument stays as it is;
// arguments are inserted verbatim (a "%1" inside an argument is not expanded again).
std::string FormatString(int id, std::initializer_list<std::string_view> arguments);
// The same replacement on a text of the caller's.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> arguments);
std::string FormatText(std::string_view text, std::span<const std::string_view> arguments);
// A numbered text with a list of details filling %1, %2, ... (kind + details reports).
std::string FormatString(int id, const std::vector<std::string>& arguments);

} // namespace vistrel::resources
