/*
 * Matches a command name exactly, case included, against the names RunGuiCommand dispatches, so
 * the two must agree.
 */
#include "app/GuiCommands.h"

#include <array>
#include <string_view>

namespace vistrel::app {

bool IsGuiCommand(const std::string& command) {
    static constexpr std::array<std::string_view, 2> kNames = {"view", "wlm"};
    for (std::string_view name : kNames)
        if (command == name) return true;
    return false;
}

} // namespace vistrel::app
