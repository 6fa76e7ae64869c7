#pragma once
// `vistrel convert` writes each map's image beside the converted scene as a WLM file, the
// only texture format the viewer loads, and renames the map to it.

#include "scene/Scene.h"

#include <string>
#include <vector>

namespace vistrel::app {

struct MapConversionReport {
    int written = 0;
    std::vector<std::string> warnings; // one line per map whose image could not be converted
};

// For map slots 0, 2, 3 and 6 of every material: reads the image the slot names (relative
// to `inputFolder`; PNG, JPEG, BMP, TGA, PPM, ... through QImage), encodes it as WLM under
// `outputFolder` at the same relative name with the extension ".wlm", and points the slot
// at that name. A map whose image cannot be read or written keeps its name and gets a
// warning. Both folders end with a separator or are empty (the current folder).
MapConversionReport ConvertMapImages(Scene& scene, const std::string& inputFolder, const std::string& outputFolder);

} // namespace vistrel::app
