#pragma once

#include "app/CommandLine.h"

namespace vistrel::app {

// `vistrel export IN.3dp OUT.3dp|OUT.3ds`: streams a scene completely, textures included,
// and saves it with the control's save3DP or save3DS by the extension of OUT (the
// textures are written beside it, as WLM or TGA files).
int RunExportCommand(int argc, char** argv, Arguments arguments);

} // namespace vistrel::app
