/*
 * Makes one pass over the bytes, trying the short escapes first, then two-digit hex, then a plain
 * copy.
 */
#include "resources/PrintableText.h"

namespace vistrel::resources {

std::string EscapeControlCharacters(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
        // below-0x20 test without this cast.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': printable += "\\n"; continue;
        case '\r': printable += "\\r"; continue;
        case '\t': printable += "\\t"; continue;
        default: break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            printable += "\\x";
            // High nibble first: 0x7f gives '7', then 'f'.
            printable.push_back(kHex[byte >> 4]);
            printable.push_back(kHex[byte & 15]);
        } else {
            printable.push_back(c);
        }
    }
    return printable;
}

} // namespace vistrel::resources
