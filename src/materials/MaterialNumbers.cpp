/*
 * Reads numbers from text, formats them back, and converts colour components between floats and
 * bytes. Both readers go through NumberStart and std::from_chars, so the locale has no effect, and
 * failure comes back as nullopt. The colour functions leave the fourth component alone.
 */
#include "materials/MaterialNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace vistrel {

namespace {

constexpr float kByteToUnit = 0.003921569f; // 1 / 255

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where a number may start: after white space and an optional '+' (which from_chars
// does not take).
std::string_view NumberStart(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == '+') {
        ++at;
        // The empty view makes from_chars fail; without this test "+-1" would read as -1.
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) return {}; // "+-1" is no number
    }
    return text.substr(at);
}

} // namespace

std::optional<float> ReadDecimal(std::string_view text) {
    const std::string_view start = NumberStart(text);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), value);
    // from_chars accepts "inf" and "nan", hence the finite test. Text after the number is ignored:
    // "1.5x" gives 1.5.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> ReadWholeNumber(std::string_view text) {
    const std::string_view start = NumberStart(text);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), value, 10);
    // "2.7" gives 2, as reading stops at the point; a value outside int32_t fails.
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::string FormatDecimal(float value) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, 2);
    if (error != std::errc()) return "0.00"; // only a non-finite value this long; none is stored
    return std::string(buffer.data(), end);
}

std::string FormatWholeNumber(int32_t value) { return std::to_string(value); }

uint8_t ColourByte(float component) {
    if (!(component > 0.0f)) return 0; // NaN too
    if (component >= 1.0f) return 255;
    // 0.5 gives 127.5, cut to 127; stored back that is about 0.498, so a round trip can darken a
    // component.
    return static_cast<uint8_t>(255.0f * component); // truncated
}

Rgb8 SwatchColour(const float rgba[4]) { return Rgb8{ColourByte(rgba[0]), ColourByte(rgba[1]), ColourByte(rgba[2])}; }

void StoreSwatchColour(Rgb8 colour, float rgba[4]) {
    rgba[0] = colour.red * kByteToUnit;
    rgba[1] = colour.green * kByteToUnit;
    rgba[2] = colour.blue * kByteToUnit;
}

} // namespace vistrel
