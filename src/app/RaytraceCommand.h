#pragma once

#include "app/CommandLine.h"

#include <cstddef>
#include <cstdint>

namespace vistrel::app {

// `vistrel raytrace FILE|URL -o OUT.png|OUT.tga [--size WxH] [--depth N] [--aa D/F]
// [--no-shadows] [--threads N] [--set name=value ...] [--props FILE]`: streams the scene
// with the control until its downloads end, takes what the control's raytrace takes from
// its properties, raytraces the current view with a progress bar on the terminal and
// writes the picture. Ctrl-C cancels: the picture so far is written, and the exit code
// is 130.
int RunRaytraceCommand(int argc, char** argv, Arguments arguments);

// What a run may allocate beyond what the machine refuses; tests lower it to see the
// command meet a shortage.
struct RaytraceLimits {
    size_t octreeMemory = SIZE_MAX; // bytes
};
int RunRaytraceCommand(int argc, char** argv, Arguments arguments, const RaytraceLimits& limits);

} // namespace vistrel::app
