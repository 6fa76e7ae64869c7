/*
 * Runs one window or codec command from the whole command line. The language option is taken out
 * first, so the command is the first argument left, and the rest goes on to its handler.
 */
#include "app/GuiCommands.h"

#include "app/CommandLine.h"
#include "app/ViewCommand.h"
#include "app/WlmCommand.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <vector>

namespace vistrel::app {

int RunGuiCommand(int argc, char** argv) {
    Arguments arguments(argv + 1, argv + argc);
    std::string error;
    if (!TakeLanguageOption(arguments, error)) return Fail(error);
    if (arguments.empty()) return Fail(resources::FormatString(kStringUnknownCommand, {""}));
    const std::string command = arguments[0];
    arguments.erase(arguments.begin());
    if (command == "view") return RunViewCommand(argc, argv, arguments);
    if (command == "wlm") {
        // The codec reads its own arguments, without --lang (taken above, wherever it stood).
        std::vector<char*> wlmArgv{argv[0]};
        // These pointers lead into the strings of `arguments`, which must stay unchanged until the
        // command returns.
        for (std::string& argument : arguments) wlmArgv.push_back(argument.data());
        // The closing null is not counted: for `wlm a b` the vector holds four entries and the
        // count passed is 3.
        wlmArgv.push_back(nullptr);
        return RunWlmCommand(static_cast<int>(wlmArgv.size()) - 1, wlmArgv.data());
    }
    return Fail(resources::FormatString(kStringUnknownCommand, {command}));
}

} // namespace vistrel::app
