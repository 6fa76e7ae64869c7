#pragma once
// `vistrel convert IN OUT.3dp [--base-faces N | --base-ratio R] [--up AXIS] [--camera C]
// [--crease DEG] [--verbose]`: reads a mesh file (OBJ, PLY, STL, OFF, glTF, 3DS, Collada,
// ...) and writes a streamable progressive 3DP scene (a coarse base mesh per object
// followed by the vertex splits that refine it back to the input, most important first)
// with its textures beside it as WLM files. The conversion runs in a child process with
// a memory budget (ConvertModelIsolated).

#include <string>
#include <vector>

namespace vistrel::app {

// Runs the command on the arguments after "convert". Prints a progress bar on standard
// error when it is a terminal, a summary on standard output, and one line per problem
// ("vistrel convert: ..."; notes and warnings of one kind summed up in one line unless
// --verbose). The output may not be the input file, under whatever name. Every file is
// written to a temporary file beside it and renamed into place only when complete, so
// a failure leaves any old file intact.
// Returns 0 on success, 1 on any failure (also for bad arguments), 0 for --help.
int RunConvertCommand(const std::vector<std::string>& arguments);

} // namespace vistrel::app
