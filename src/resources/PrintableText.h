#pragma once
// Text from files (object, material and map names, file names, server error texts) made
// safe to print: a name can neither end a line early nor send the terminal commands.

#include <string>
#include <string_view>

namespace vistrel::resources {

// `text` with every byte below 0x20 and DEL written as a C escape ("\n", "\t", "\x1b");
// everything else, UTF-8 included, unchanged.
std::string EscapeControlCharacters(std::string_view text);

} // namespace vistrel::resources
