#pragma once
// What every `vistrel` process sets up before its command runs, whether the command runs
// in the program itself or in the module of the commands that need Qt Gui.

namespace vistrel::app {

void PrepareCommandProcess();

} // namespace vistrel::app
