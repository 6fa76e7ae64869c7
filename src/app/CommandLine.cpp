/*
 * Turns command-line text into checked values and settings for the subcommands, reporting trouble
 * through a return value and a message instead of exiting.
 */
#include "app/CommandLine.h"

#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <charconv>
#include <cstdio>

namespace vistrel::app {

// from_chars stops at the first character it cannot use, so comparing end with the text's end
// refuses "12x". Overflow and empty text come back as an error status.
std::optional<long long> ParsePositive(std::string_view text) {
    long long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

bool TakeLanguageOption(Arguments& arguments, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--lang") continue;
        if (i + 1 >= arguments.size()) {
            error = resources::FormatString(kStringOptionNeedsValue, {"--lang"});
            return false;
        }
        const auto language = resources::ParseLanguageOption(arguments[i + 1]);
        if (!language) {
            error = resources::FormatString(kStringUnknownLanguage, {arguments[i + 1]});
            return false;
        }
        resources::SetLanguage(*language);
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
        // Cancels the loop's ++i so the argument that moved into this place is checked too; at 0
        // the unsigned index wraps and returns to 0.
        --i;
    }
    return true;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "vistrel: %s\n", text.c_str());
    return 1;
}

} // namespace vistrel::app
