#pragma once
// Writing the scene as a 3D Studio file: the materials with their colours, parameters and
// maps, every mesh object as it stands (only the vertices and faces present now, so a
// half-refined object is written as it is shown), the lights and the cameras.

#include "export3ds/C3dsOutput.h"
#include "scene/Scene.h"

#include <string>
#include <string_view>

namespace vistrel {

// True when the text after the path's last "." is "3ds" in any case.
bool Has3dsExtension(std::string_view path);

// Writes `scene` into `output` in one pass; the scene is only read. Objects follow
// objectList (the order of drawing and saving); one with more than 65535 present
// vertices or faces becomes several 3DS objects, each within the 16-bit counts, named
// within ten bytes and apart from every other object's name. Map names keep their
// names, except that ".wlm" becomes ".tga": the textures are written as TGA files
// beside the file (WriteMapTexture). False with `error` set when a write failed.
bool Export3ds(const Scene& scene, C3dsOutput& output, std::string& error);

} // namespace vistrel
