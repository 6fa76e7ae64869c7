#pragma once

#include "app/CommandLine.h"

namespace vistrel::app {

// `vistrel info FILE|URL [--chunk N] [--watch]`: streams a scene through the viewer's
// download path and prints what arrived. Exit 0 when the scene arrived whole and well
// formed; 1 with one line per fault otherwise.
int RunInfoCommand(int argc, char** argv, Arguments arguments);

} // namespace vistrel::app
