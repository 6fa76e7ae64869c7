#pragma once

#include "app/CommandLine.h"

namespace vistrel::app {

// `vistrel thumbnail IN.3dp OUT.png [SIZE]`: the picture a file manager shows for a scene.
// Paints the base scene as soon as it has been read, with the textures that arrive within
// a short wait, at SIZE x SIZE pixels, without waiting for the refinement. File managers
// run thumbnailers on every file they list, so the run is bounded: a wall-clock budget, a
// cap on the bytes a download keeps and on the address space. On any failure it says why
// in one line and leaves no output file.
int RunThumbnailCommand(int argc, char** argv, Arguments arguments);

} // namespace vistrel::app
