#pragma once

#include "app/CommandLine.h"
#include "app/ProcessEnd.h"

namespace vistrel::app {

// `vistrel info FILE|URL [--chunk N] [--watch]`: streams a scene through the viewer's
// download path and prints what arrived. Exit 0 when the scene arrived whole and well
// formed; 1 with one line per fault otherwise. `ending`: whether the process ends with the
// command (the `vistrel` program), so that the streamed scene need not be freed.
int RunInfoCommand(int argc, char** argv, Arguments arguments, CommandEnd ending = CommandEnd::Returns);

} // namespace vistrel::app
