#pragma once

#include "app/CommandLine.h"

namespace vistrel::app {

// `vistrel export IN.3dp OUT.3dp`: streams a scene completely, textures included, and
// saves it with the control's save3DP (the textures are written beside it).
int RunExportCommand(int argc, char** argv, Arguments arguments);

} // namespace vistrel::app
