/*
 * Translates a scene into POV-Ray's text format, with its textures as TGA files beside it.
 * WritePovScene writes the textures, then the global settings, camera and lights, then one
 * declaration per material, and last the meshes. POV-Ray reads from top to bottom, so the
 * materials must be declared before the meshes that name them. Indices tie the parts together:
 * Material2 is the scene's material 2, and texture2.tga its texture 2.
 */
#include "PovExport.h"

#include "image/TextureWriters.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

namespace vistrel::bench {

namespace {

std::string Vector(Vec3 v) {
    // Nine significant digits are enough for a float to be read back as the same value.
    char text[128];
    std::snprintf(text, sizeof text, "<%.9g,%.9g,%.9g>", v.x, v.y, v.z);
    return text;
}

std::string Rgb(const float c[4]) { return "rgb " + Vector({c[0], c[1], c[2]}); }

void WriteMaterial(std::ofstream& out, const Scene& scene, const Material& m, size_t materialIndex) {
    out << "#declare Material" << materialIndex << " = texture {\n";
    const Texture* texture = scene.textureOf(m.maps[kMapTexture]);
    if (texture != nullptr && texture->hasRows()) {
        // Scaling a pattern by a factor shrinks or widens it, so the repeat count is inverted: a
        // uScale of 4 gives a scale of 0.25, four copies across one unit of u.
        const MaterialMap& map = m.maps[kMapTexture];
        // Our lookups put v' = 0 at the image's top row; POV-Ray's image_map has it at the bottom.
        out << "  pigment { uv_mapping image_map { tga \"texture" << map.textureIndex << ".tga\" }\n"
            << "    scale <1, -1, 1> scale <" << 1.0f / map.uScale << ", " << 1.0f / map.vScale << ", 1> }\n";
    } else {
        out << "  pigment { " << Rgb(m.diffuse);
        if (m.transparency > 0) out << " transmit " << m.transparency;
        out << " }\n";
    }
    out << "  finish { ambient " << Rgb(m.ambient) << " diffuse 1";
    // Higher shininess means a smaller roughness: 0 gives 1, and 0.5 gives 1 / 51, about 0.02.
    if (m.shininessStrength > 0)
        out << " specular " << m.shininessStrength << " roughness " << 1.0f / (1.0f + 100.0f * m.shininess);
    if (m.reflection > 0) out << " reflection " << m.reflection;
    out << " }\n}\n";
}

void WriteMesh(std::ofstream& out, const MeshObject& object, uint16_t material, float refraction) {
    // A mesh2 gets a single texture here, so an object is split by material; a material without
    // present faces in this object writes nothing.
    std::vector<const Face*> faces;
    for (const Face* face : object.faces.presentElements())
        if (object.faceMark(*face).material == material) faces.push_back(face);
    if (faces.empty()) return;
    // Numbers the vertices in order of first use. emplace succeeds only for a new vertex, so two
    // triangles sharing an edge write four vertices, not six. The output follows the vector's
    // order, so the map's ordering by address does not reach the file.
    std::map<const Vertex*, int> indexOf;
    std::vector<const Vertex*> vertices;
    for (const Face* face : faces)
        for (const Vertex* corner : face->vertices)
            if (indexOf.emplace(corner, static_cast<int>(vertices.size())).second) vertices.push_back(corner);
    out << "mesh2 {\n  vertex_vectors { " << vertices.size();
    for (const Vertex* v : vertices) out << ",\n    " << Vector(v->position);
    // Normals, and texture coordinates below, are written in the same order and number as the
    // vertices. No separate index lists are written, so POV-Ray uses face_indices for them too.
    out << " }\n  normal_vectors { " << vertices.size();
    for (const Vertex* v : vertices) out << ",\n    " << Vector(v->normal);
    out << " }\n";
    if (object.hasTexCoords) {
        out << "  uv_vectors { " << vertices.size();
        for (const Vertex* v : vertices) out << ",\n    <" << object.texCoordOf(*v)[0] << "," << object.texCoordOf(*v)[1] << ">";
        out << " }\n";
    }
    out << "  face_indices { " << faces.size();
    for (const Face* face : faces)
        out << ",\n    <" << indexOf[face->vertices[0]] << "," << indexOf[face->vertices[1]] << "," << indexOf[face->vertices[2]]
            << ">";
    out << " }\n  texture { Material" << material << " }\n";
    if (refraction > 0) out << "  interior { ior " << refraction << " }\n";
    out << "}\n";
}

} // namespace

std::string WritePovScene(const Scene& scene, const Camera& view, const PovOptions& options, const std::string& folder) {
    // The number in the file name must match the textureIndex that WriteMaterial writes. The
    // folder has to exist already, since opening a file does not create it.
    for (int i = 0; i < scene.textureCount(); ++i)
        WriteTga(scene.textures[static_cast<size_t>(i)], folder + "/texture" + std::to_string(i) + ".tga");
    const std::string path = folder + "/scene.pov";
    std::ofstream out(path);
    const float aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
    // view.fov is the vertical angle, while POV-Ray's angle is horizontal, and the aspect ratio
    // applies to the tangent, not to the angle. At 90 degrees and 4:3, tan 45 is 1, times 1.333
    // gives an arctangent of 53.13 degrees, doubled to 106.26.
    const double halfVertical = view.fov / 2.0 * kDegreesToRadians;
    const double horizontal = 2.0 * std::atan(std::tan(halfVertical) * aspect) / kDegreesToRadians;
    out << "#version 3.7;\n"
        << "global_settings { assumed_gamma 1.0 max_trace_level " << options.maxRayDepth
        << " ambient_light rgb " << Vector(scene.ambient) << " }\n"
        << "background { rgb " << Vector(scene.background) << " }\n"
        // A right-handed, Z-up world: the camera's right vector points to -x of POV-Ray's
        // left-handed default.
        << "camera { perspective location " << Vector(view.eye) << " sky <0,0,1> up <0,0,1> right <" << -aspect
        << ",0,0> angle " << horizontal << " look_at " << Vector(view.target) << " }\n";
    if (options.headlight) {
        out << "light_source { " << Vector(view.eye) << " color rgb <1,1,1> }\n";
    } else {
        for (const Light& light : scene.lights) {
            out << "light_source { " << Vector(light.position) << " color rgb " << Vector(light.color);
            // The light holds cosines of its cone angles, POV-Ray wants degrees: a cosine of 0.5
            // becomes 60.
            if (light.type == kSpotLight)
                out << " spotlight point_at " << Vector(light.target) << " radius "
                    << std::acos(light.cosHotspot) / kDegreesToRadians << " falloff "
                    << std::acos(light.cosFalloff) / kDegreesToRadians;
            out << " }\n";
        }
    }
    for (size_t m = 0; m < scene.materials.size(); ++m) WriteMaterial(out, scene, scene.materials[m], m);
    for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next)
        for (size_t m = 0; m < scene.materials.size(); ++m) WriteMesh(out, *object, static_cast<uint16_t>(m), scene.materials[m].refraction);
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested next.
    out.close();
    return out ? path : std::string();
}

} // namespace vistrel::bench
