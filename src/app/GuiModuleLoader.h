#pragma once
// Loads the module of the commands that need Qt Gui (app/GuiCommands.h) and runs one of
// them in it. The module lies beside the program in the build tree, and in the program's
// own folder under <libdir> once installed.

#include <string>

namespace vistrel::app {

// Runs the whole command line, whose command is `command`, in the module; when the module
// cannot be loaded, says so in one line (the file and the loader's reason) and returns 1.
int RunInGuiModule(const std::string& command, int argc, char** argv);

} // namespace vistrel::app
