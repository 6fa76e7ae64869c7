/*
 * Builds the text of format errors: the byte offset, the record if one is named, then the fault,
 * with names quoted for display.
 */
#include "format3dp/FieldReader.h"
#include "format3dp/SceneParser.h"

#include <cstdio>

namespace vistrel {

std::string FormatError::ToString() const {
    std::string text = "at byte " + std::to_string(offset);
    if (!record.empty()) text += " (" + record + ")";
    return text + ": " + what;
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            quoted += c;
        } else {
            // Room for a backslash, an x, two hex digits and the closing zero; a quote inside a
            // name becomes \x22.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

} // namespace vistrel
