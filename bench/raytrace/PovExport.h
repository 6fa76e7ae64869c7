#pragma once
// Writes a scene as a POV-Ray 3.7 scene file, so that POV-Ray renders the same geometry
// (each object's present faces as a mesh2 with smooth normals and texture coordinates),
// the same camera, lights and materials (diffuse colour or diffuse map, ambient,
// specular, reflection, transparency with its index of refraction) as our raytracer.

#include "raytrace/RenderImage.h"
#include "scene/Scene.h"

#include <string>

namespace vistrel::bench {

struct PovOptions {
    int width = 640;
    int height = 480;
    int maxRayDepth = 3;
    bool headlight = true; // one white light at the eye instead of the scene's lights
};

// Writes `folder`/scene.pov (and the textures it names as TGA files beside it).
// Returns the scene file's path, or "" when it could not be written.
std::string WritePovScene(const Scene& scene, const Camera& view, const PovOptions& options, const std::string& folder);

} // namespace vistrel::bench
