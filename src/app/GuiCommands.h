#pragma once
// The commands that need Qt Gui: the window, and the WLM codec's command, which reads and
// writes image files of any format through QImage. They are built into a module of their
// own (GuiModule.cpp), which the `vistrel` program loads only to run one of them, so that
// the other commands start without Qt Gui, Qt Widgets and the libraries those bring.

#include <string>

namespace vistrel::app {

bool IsGuiCommand(const std::string& command);

// Runs the command of a whole command line (`argv[1]` onwards, --lang wherever it
// stands), as `main` would. `argv[1]` names a command IsGuiCommand accepts.
int RunGuiCommand(int argc, char** argv);

} // namespace vistrel::app
