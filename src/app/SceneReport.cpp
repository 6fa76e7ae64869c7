/*
 * Builds the text report on a streamed scene by appending one formatted line after another to a
 * single string. DescribeScene fixes the order: scene-wide lines first, then cameras, lights,
 * materials and objects, the refinement totals, the textures and last the two download flags. The
 * figures come from two sources, the control's current scene and view and the observation passed
 * in by the caller. Wording is taken from the string table, and names go through Printable before
 * they are put into it.
 */
#include "app/SceneReport.h"

#include "resources/PrintableText.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <cstdio>
#include <cstring>

namespace vistrel::app {

namespace {

// Names come from the file: their control characters are escaped, so one name is one
// line and no file drives the terminal.
std::string Printable(std::string_view name) { return resources::EscapeControlCharacters(name); }

using resources::FormatString;
using resources::LoadString;

std::string Number(double value) {
    // Negative zero compares equal to 0.0, so this assignment catches it and stores the positive
    // one.
    if (value == 0.0) value = 0.0; // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Integers have their own overloads so that counts print in full instead of being rounded to six
// digits. The int one is needed too: an int converts equally well to long long and to double, so
// the call would be ambiguous without it.
std::string Number(long long value) { return std::to_string(value); }
std::string Number(int value) { return std::to_string(value); }

// Also used for light colors, which therefore read as a triple just like a position.
std::string Point(Vec3 v) { return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")"; }

std::string YesNo(bool value) { return std::string(LoadString(value ? kStringYes : kStringNo)); }

void AddLine(std::string& text, const std::string& line) { text += line + "\n"; }

// The count line is printed even when it is 0, and the index in each following line is the
// position in the scene's list. The other sections work the same way.
void DescribeCameras(std::string& text, const Scene& scene) {
    AddLine(text, FormatString(kStringReportCameras, {Number(scene.cameraCount())}));
    for (int32_t i = 0; i < scene.cameraCount(); ++i) {
        const Camera& camera = scene.cameras[static_cast<size_t>(i)];
        AddLine(text, FormatString(kStringReportCamera, {Number(i), Printable(camera.name), Point(camera.eye),
                                                         Point(camera.target), Number(camera.fov)}));
    }
}

void DescribeLights(std::string& text, const Scene& scene) {
    AddLine(text, FormatString(kStringReportLights, {Number(scene.lightCount())}));
    for (int32_t i = 0; i < scene.lightCount(); ++i) {
        const Light& light = scene.lights[static_cast<size_t>(i)];
        // Only a spot light has a target and a cone to show; any other type is reported as omni.
        // The two cone values are printed as stored, with no conversion to degrees.
        const std::string kind = light.type == kSpotLight
            ? FormatString(kStringReportSpot, {Point(light.target), Number(light.cosHotspot), Number(light.cosFalloff)})
            : std::string(LoadString(kStringReportOmni));
        AddLine(text, FormatString(kStringReportLight, {Number(i), Printable(light.name), kind, Point(light.color),
                                                        Point(light.position)}));
    }
}

void DescribeMaterials(std::string& text, const Scene& scene) {
    AddLine(text, FormatString(kStringReportMaterials, {Number(scene.materialCount())}));
    for (int32_t i = 0; i < scene.materialCount(); ++i) {
        const Material& material = scene.materials[static_cast<size_t>(i)];
        std::string maps;
        for (int slot = 0; slot < kMapSlotCount; ++slot) {
            const MaterialMap& map = material.maps[slot];
            // Skipped slots leave gaps in the printed numbers: with only slots 0 and 3 in use, the
            // line lists 0 and 3.
            if (!map.used()) continue;
            // strnlen stops at the end of the array, so a name that fills it without a terminating
            // zero is not read past its last byte.
            const std::string name(map.fileName, strnlen(map.fileName, sizeof map.fileName));
            // A slot can name a map and still have no texture; a dash then takes the place of the
            // index.
            const Texture* texture = scene.textureOf(map);
            const std::string textureText = texture ? Number(map.textureIndex) : std::string("-");
            maps += (maps.empty() ? "" : "; ") + FormatString(kStringReportMap, {Number(slot), Printable(name), textureText});
        }
        if (maps.empty()) maps = LoadString(kStringReportNoMaps);
        AddLine(text, FormatString(kStringReportMaterial, {Number(i), Printable(material.name), maps}));
    }
}

void DescribeObjects(std::string& text, const Scene& scene, const StreamObservation& observation) {
    AddLine(text, FormatString(kStringReportObjects, {Number(scene.objectCount())}));
    for (int32_t i = 0; i < scene.objectCount(); ++i) {
        const MeshObject& object = *scene.objects[static_cast<size_t>(i)];
        const int32_t applied = AppliedSplits(object);
        // Each applied split accounts for one vertex and two faces, so taking them off gives the
        // counts before refinement. With 120 splits applied, 500 active vertices and 900 active
        // faces go back to 380 and 660.
        AddLine(text, FormatString(kStringReportObject,
                                   {Number(i), Printable(object.name), Number(object.vertexSlots()), Number(object.faceSlots()),
                                    Number(object.activeVertices - applied), Number(object.activeFaces - 2 * applied),
                                    Number(object.activeVertices), Number(object.activeFaces),
                                    Number(object.groupCount())}));
        int32_t received = 0;
        for (const SplitGroup& group : object.groups) received += group.splitCount;
        const size_t index = static_cast<size_t>(i);
        // The announced list can be shorter than the scene's object list, for instance when it was
        // never filled. A missing entry counts as 0 instead of being read out of bounds.
        const int32_t announced = index < observation.announcedPerObject.size() ? observation.announcedPerObject[index] : 0;
        AddLine(text, FormatString(kStringReportObjectSplits, {Number(announced), Number(received), Number(applied)}));
        for (int32_t g = 0; g < object.groupCount(); ++g) {
            const SplitGroup& group = object.groups[static_cast<size_t>(g)];
            AddLine(text, FormatString(kStringReportGroup, {Number(g), Number(group.anchorFace), Number(group.faceCount),
                                                            Number(group.vertexCount), Number(AppliedSplits(group))}));
        }
    }
}

// Each loaded texture: index, name, size, whether it is complete (its OpenGL copy
// exists) and the material map slots that use it.
std::string DescribeTextures(const Scene& scene) {
    std::string text;
    AddLine(text, FormatString(kStringReportTextures, {Number(scene.textureCount())}));
    for (int32_t t = 0; t < scene.textureCount(); ++t) {
        const Texture& texture = scene.textures[static_cast<size_t>(t)];
        // The link runs from a material's slot to a texture index, so the users of texture t are
        // found by scanning the materials. A texture used by several slots gets one entry for
        // each.
        std::string uses;
        for (int32_t m = 0; m < scene.materialCount(); ++m) {
            const Material& material = scene.materials[static_cast<size_t>(m)];
            // Only the slots textures are loaded for: the others keep what the file held.
            for (int slot : kChainMapSlots) {
                if (material.maps[slot].textureIndex != t) continue;
                uses += (uses.empty() ? "" : ", ") + FormatString(kStringReportTextureUse, {Number(m), Number(slot)});
            }
        }
        if (uses.empty()) uses = LoadString(kStringReportTextureUnused);
        AddLine(text, FormatString(kStringReportTexture, {Number(t), Printable(texture.name), Number(texture.width),
                                                          Number(texture.height), YesNo(!texture.glPixels.empty()),
                                                          uses}));
    }
    return text;
}

} // namespace

// appliedIndex is the position of the last split applied, so -1 means none and gives 0, while 4
// gives 5.
int32_t AppliedSplits(const SplitGroup& group) { return group.appliedIndex + 1; }

int32_t AppliedSplits(const MeshObject& object) {
    int32_t applied = 0;
    for (const SplitGroup& group : object.groups) applied += AppliedSplits(group);
    return applied;
}

// Holds references into the control for the whole call, so the scene must not change while the
// report is being built.
std::string DescribeScene(const CVistrelCtrl& control, const StreamObservation& observation) {
    const Scene& scene = control.scene();
    const ViewState& view = control.viewState();
    std::string text;
    AddLine(text, FormatString(kStringReportScene, {Printable(control.filename())}));
    // The cast picks the long long overload; an unsigned 64-bit value would match none of them
    // exactly and the call would be ambiguous.
    AddLine(text, FormatString(kStringReportBytes, {Number(static_cast<long long>(observation.bytesReceived))}));
    AddLine(text, FormatString(kStringReportBounds, {Point(scene.boundsMin), Point(scene.boundsMax),
                                                     Point(scene.center), Number(scene.size)}));
    // Eye, target, up and field of view come from the scene, but the near and far distances come
    // from the control's view state.
    AddLine(text, FormatString(kStringReportView, {Point(scene.view.eye), Point(scene.view.target), Point(scene.view.up),
                                                   Number(scene.view.fov), Number(view.zNear), Number(view.zFar)}));
    DescribeCameras(text, scene);
    DescribeLights(text, scene);
    DescribeMaterials(text, scene);
    DescribeObjects(text, scene, observation);

    // Received and applied are summed afresh from the groups, while the announced total and the
    // redraw count are printed as the observation holds them.
    int32_t received = 0, applied = 0;
    for (const auto& object : scene.objects) {
        for (const SplitGroup& group : object->groups) received += group.splitCount;
        applied += AppliedSplits(*object);
    }
    AddLine(text, FormatString(kStringReportRefinement, {Number(observation.announcedTotal), Number(received),
                                                         Number(applied), Number(observation.redraws)}));
    // This section already ends in a newline, so AddLine would leave a blank line after it.
    text += DescribeTextures(scene);
    AddLine(text, FormatString(kStringReportStaticEnd, {YesNo(observation.staticDownloadEnd)}));
    AddLine(text, FormatString(kStringReportDownloadEnd, {YesNo(observation.downloadEnd)}));
    return text;
}

} // namespace vistrel::app
