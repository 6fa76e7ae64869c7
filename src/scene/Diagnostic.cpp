/*
 * Flattens a diagnostic into one line of numeric codes and arguments, passing record names through
 * the quoting function so their raw bytes never reach the text.
 */
#include "scene/Diagnostic.h"

#include <cstdio>

namespace vistrel {

std::string Diagnostic::ToString() const {
    std::string text = "3DP problem " + std::to_string(static_cast<int>(code)) + " at byte " + std::to_string(offset);
    // With neither a record nor an item, the parenthesised part is dropped and the colon follows
    // the offset directly.
    if (record.kind != RecordKind::None || record.item != ItemKind::None) {
        text += " (record " + std::to_string(static_cast<int>(record.kind)) + " #" + std::to_string(record.index);
        if (record.named) text += " " + QuoteName(record.name);
        if (record.item != ItemKind::None)
            text += ", item " + std::to_string(static_cast<int>(record.item)) + " #" + std::to_string(record.itemIndex);
        text += ")";
    }
    text += ":";
    for (size_t i = 0; i < arguments.size(); ++i) text += (i == 0 ? " " : ", ") + arguments[i];
    return text;
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        // Unsigned, so that 0xE9 prints as two digits; a negative char would widen to FFFFFFE9 and
        // be cut to \xFF.
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped too, so a"b becomes "a\x22b" and the closing quote
        // stays unambiguous.
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            quoted += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

} // namespace vistrel
