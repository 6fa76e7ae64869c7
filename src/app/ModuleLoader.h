#pragma once
// Loads the modules of the `vistrel` program: the commands that need Qt Gui
// (app/GuiCommands.h) and the model converter (app/ModelConverter.h). A module lies
// beside the program in the build tree, and in the program's own folder under <libdir>
// once installed. Each carries every function it calls and exports only its entries.

#include <string>

namespace vistrel::app {

// The entry `entryName` of the module file `moduleFile`, loaded once; null with `reason`
// (the file and what the loader said) when it cannot be loaded.
void* ModuleEntry(const char* moduleFile, const char* entryName, std::string& reason);

// Runs the whole command line, whose command is `command`, in the Gui module; when the
// module cannot be loaded, says so in one line and returns 1.
int RunInGuiModule(const std::string& command, int argc, char** argv);

// The same for `convert`, in the converter's module.
int RunInConvertModule(int argc, char** argv);

} // namespace vistrel::app
