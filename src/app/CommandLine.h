#pragma once
// Small helpers shared by the subcommands: option parsing and one-line errors.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::app {

// The arguments after the subcommand's name.
using Arguments = std::vector<std::string>;

// Parses a whole positive number ("65536"); nullopt when it is not one.
std::optional<long long> ParsePositive(std::string_view text);

// Applies --lang VALUE wherever it stands (removing it); false with a message when the
// value is unknown.
bool TakeLanguageOption(Arguments& arguments, std::string& error);

// Prints "vistrel: <text>" on standard error; returns the exit code 1.
int Fail(const std::string& text);

} // namespace vistrel::app
