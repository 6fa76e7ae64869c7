#include "resources/StringTable.h"

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace vistrel::resources {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, which a plain char above
        // 127 can be; hence the casts.
        const auto lowerA = std::tolower(static_cast<unsigned char>(a[i]));
        const auto lowerB = std::tolower(static_cast<unsigned char>(b[i]));
        if (lowerA != lowerB) return false;
    }
    return true;
}

// The language part of a locale name: "pt" of "pt_BR.UTF-8@euro", "en" of "en-US".
std::string_view LanguagePart(std::string_view localeName) {
    // Without a separator find_first_of gives npos, and substr then keeps the whole name.
    return localeName.substr(0, localeName.find_first_of("_-.@"));
}

std::optional<Language> LanguageFromCode(std::string_view code) {
    if (EqualsIgnoringCase(code, "en")) return Language::English;
    if (EqualsIgnoringCase(code, "pt")) return Language::BrazilianPortuguese;
    return std::nullopt;
}

const StringEntry* FindEntry(std::span<const StringEntry> table, int id) {
    for (const StringEntry& entry : table) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// 0 while no language was set; otherwise the Language's value.
std::atomic<int> languageOverride{0};

} // namespace

Language LanguageFromLocaleName(std::string_view localeName) {
    // An empty optional compares unequal to any language, so unknown codes fall through to
    // English.
    return LanguageFromCode(LanguagePart(localeName)) == Language::BrazilianPortuguese
               ? Language::BrazilianPortuguese
               : Language::English;
}

std::optional<Language> ParseLanguageOption(std::string_view text) {
    if (text == "1033") return Language::English;
    if (text == "1046") return Language::BrazilianPortuguese;
    return LanguageFromCode(LanguagePart(text));
}

Language LanguageFromEnvironment() {
    // POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG; an empty
    // variable counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when its language is unknown: LC_ALL=C with
        // LANG=pt_BR gives English.
        if (value != nullptr && *value != '\0') return LanguageFromLocaleName(value);
    }
    return Language::English;
}

// Both enum values are nonzero, which leaves 0 free to mean "not set".
void SetLanguage(Language language) { languageOverride.store(static_cast<int>(language)); }

Language CurrentLanguage() {
    if (const int chosen = languageOverride.load(); chosen != 0) return static_cast<Language>(chosen);
    // Read once: the environment is not safe to read while another thread may change
    // it, and the user-interface locale does not change during a run.
    static const Language fromEnvironment = LanguageFromEnvironment();
    return fromEnvironment;
}

std::string_view LoadString(int id) { return LoadString(id, CurrentLanguage()); }

std::string_view LoadString(int id, Language language) {
    const StringEntry* entry = FindEntry(SystemStrings(), id);
    if (entry == nullptr) entry = FindEntry(ViewerStrings(), id);
    if (entry == nullptr) entry = FindEntry(DiagnosticStrings(), id);
    if (entry == nullptr) return {};
    return language == Language::BrazilianPortuguese ? entry->portuguese : entry->english;
}

std::string FormatText(std::string_view text, std::initializer_list<std::string_view> arguments) {
    return FormatText(text, std::span<const std::string_view>(arguments.begin(), arguments.size()));
}

namespace {

// "%{N:one|other}" at text[at]: the form for the count in argument N, "one" when it is
// exactly 1 (English and Portuguese agree on that; 0 takes the plural in both). Returns
// the marker's length, 0 when text[at] starts none.
std::size_t ExpandCountedWord(std::string_view text, std::size_t at, std::span<const std::string_view> arguments,
                              std::string& result) {
    if (text.substr(at, 2) != "%{" || at + 4 >= text.size() || text[at + 3] != ':') return 0;
    const char digit = text[at + 2];
    if (digit < '1' || digit > '9' || static_cast<std::size_t>(digit - '1') >= arguments.size()) return 0;
    const std::size_t close = text.find('}', at);
    const std::size_t bar = text.find('|', at);
    if (close == std::string_view::npos || bar == std::string_view::npos || bar > close) return 0;
    const bool one = arguments[static_cast<std::size_t>(digit - '1')] == "1";
    result += one ? text.substr(at + 4, bar - at - 4) : text.substr(bar + 1, close - bar - 1);
    return close - at + 1;
}

} // namespace

std::string FormatText(std::string_view text, std::span<const std::string_view> arguments) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool isMarker = text[i] == '%' && i + 1 < text.size();
        if (!isMarker) {
            result += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (const std::size_t length = ExpandCountedWord(text, i, arguments, result)) {
            i += length - 1;
        } else if (next == '%') {
            result += '%';
            ++i;
        } else if (next >= '1' && next <= '9' &&
                   static_cast<std::size_t>(next - '1') < arguments.size()) {
            result += arguments[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            result += '%'; // not a marker, or no argument for it: kept as written
        }
    }
    return result;
}

std::string FormatString(int id, std::initializer_list<std::string_view> arguments) {
    return FormatText(LoadString(id), arguments);
}

std::string FormatString(int id, const std::vector<std::string>& arguments) {
    // The views borrow the caller's strings, which outlive this call; the result is a copy.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return FormatText(LoadString(id), views);
}

} // namespace vistrel::resources
