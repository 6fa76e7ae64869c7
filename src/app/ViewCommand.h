#pragma once

#include "app/CommandLine.h"

namespace vistrel::app {

// `vistrel view [FILE|URL] [--set name=value ...] [--props FILE]`: the desktop viewer,
// on the bundled sample when no file is given. The property file, when given, is saved
// back when the window closes.
int RunViewCommand(int argc, char** argv, Arguments arguments);

} // namespace vistrel::app
