/*
 * Turns property values into text and back. PropertyExchange takes its direction from loading_:
 * saving formats the value into the bag, loading looks the name up and runs the matching parser. A
 * missing name and text the parser rejects both end as an empty optional, which value_or replaces
 * with the default. Strings are stored and read as they are.
 */
#include "control/PropertyBag.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace vistrel {

std::optional<std::string> PropertyBag::Get(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

namespace {

std::string Lowered(std::string text) {
    // tolower is undefined for most negative values, which a plain char can hold, hence the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

template <typename Integer>
std::optional<Integer> ParseInteger(const std::string& text, int base) {
    Integer value{};
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(begin, end, value, base);
    // The whole text must be one number in range: "12px" stops early, "3000000000" overflows
    // int32_t, and from_chars refuses a leading space or plus sign.
    if (status != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

} // namespace

std::optional<int32_t> ParseBool(const std::string& text) {
    const std::string lowered = Lowered(text);
    if (lowered == "1" || lowered == "true" || lowered == "yes" || lowered == "on") return 1;
    if (lowered == "0" || lowered == "false" || lowered == "no" || lowered == "off") return 0;
    return std::nullopt;
}

std::optional<int32_t> ParseLong(const std::string& text) { return ParseInteger<int32_t>(text, 10); }

std::optional<uint32_t> ParseColor(const std::string& text) {
    const std::string lowered = Lowered(text);
    // from_chars takes no 0x prefix in base 16, so it is cut off here; "0x" alone leaves empty
    // text, which fails.
    if (lowered.rfind("0x", 0) == 0) return ParseInteger<uint32_t>(lowered.substr(2), 16);
    if (lowered.rfind("#", 0) == 0) return ParseInteger<uint32_t>(lowered.substr(1), 16);
    return ParseInteger<uint32_t>(lowered, 10);
}

std::string FormatColor(uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color);
    return text;
}

void PropertyExchange::Bool(const char* name, int32_t& value, int32_t defaultValue) {
    if (!loading_) {
        // Any nonzero value is stored as 1, so a 5 comes back as 1.
        bag_.Set(name, value ? "1" : "0");
        return;
    }
    const auto stored = bag_.Get(name);
    const auto parsed = stored ? ParseBool(*stored) : std::nullopt;
    value = parsed.value_or(defaultValue);
}

void PropertyExchange::Long(const char* name, int32_t& value, int32_t defaultValue) {
    if (!loading_) {
        bag_.Set(name, std::to_string(value));
        return;
    }
    const auto stored = bag_.Get(name);
    const auto parsed = stored ? ParseLong(*stored) : std::nullopt;
    value = parsed.value_or(defaultValue);
}

void PropertyExchange::Color(const char* name, uint32_t& value, uint32_t defaultValue) {
    if (!loading_) {
        bag_.Set(name, FormatColor(value));
        return;
    }
    const auto stored = bag_.Get(name);
    const auto parsed = stored ? ParseColor(*stored) : std::nullopt;
    value = parsed.value_or(defaultValue);
}

void PropertyExchange::String(const char* name, std::string& value, const std::string& defaultValue) {
    if (!loading_) {
        bag_.Set(name, value);
        return;
    }
    // An empty string in the bag counts as a value; the default is for a missing name.
    value = bag_.Get(name).value_or(defaultValue);
}

} // namespace vistrel
