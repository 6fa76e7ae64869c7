// The module of the commands that need Qt Gui (app/GuiCommands.h). It holds its own copy
// of everything those commands use, and its version script exports only this entry, so
// nothing of the program that loads it is shared or replaced.

#include "app/GuiCommands.h"
#include "app/ProcessStart.h"

extern "C" __attribute__((visibility("default"))) int vistrel_run_gui_command(int argc, char** argv) {
    vistrel::app::PrepareCommandProcess(vistrel::app::HeapUse::KeepFreed);
    return vistrel::app::RunGuiCommand(argc, argv);
}
