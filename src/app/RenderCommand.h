#pragma once

#include "app/CommandLine.h"

namespace vistrel::app {

// `vistrel render FILE|URL -o out.png [--size WxH] [--set name=value ...] [--props FILE]`:
// streams the scene with the control and its download path, waits for DownloadEnd,
// paints once off-screen and writes the picture.
int RunRenderCommand(int argc, char** argv, Arguments arguments);

} // namespace vistrel::app
