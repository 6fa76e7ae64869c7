/*
 * Converts an imported scene in one pass: materials and cameras first, then bounds, then lights,
 * which are placed from those bounds, and last the meshes one at a time. The public entry points
 * share that pass and differ in two choices: whether the input's mesh arrays are emptied on the
 * way, and which build callback turns a sorted mesh into its result. The callback adds to the
 * report and stores its result in a container it holds by reference. The first failure ends the
 * pass with `error` set, and what was stored until then stays.
 */
#include "authoring/SceneAssembly.h"

#include "authoring/InputZOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace vistrel {
namespace {

// The limit counts bytes, not characters; a shorter name comes back whole.
std::string Truncated(const std::string& name) { return name.substr(0, 255); }

Material ConvertMaterial(const ImportedMaterial& source) {
    Material material;
    material.name = Truncated(source.name.empty() ? std::string("Material") : source.name);
    for (int k = 0; k < 3; ++k) {
        material.ambient[k] = source.ambient[k];
        material.diffuse[k] = source.diffuse[k];
        material.specular[k] = source.specular[k];
    }
    // Opacity is stored twice: as the alpha of ambient and diffuse, and as its complement in
    // `transparency`. An opacity of 0.25 gives alpha 0.25 and transparency 0.75.
    material.ambient[3] = material.diffuse[3] = source.opacity;
    material.specular[3] = 1.0f;
    material.shininess = source.shininess;
    material.shininessStrength = source.shininessStrength;
    material.transparency = 1.0f - source.opacity;
    material.selfIllumination = source.selfIllumination;
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        const std::string& name = source.maps[slot];
        // Unlike a material's name, a map name over 255 bytes is dropped, not cut: a shortened
        // file name would point to a different file. The slot then stays as `Material` initialised
        // it.
        if (name.empty() || name.size() > 255) continue;
        MaterialMap& map = material.maps[slot];
        std::memcpy(map.fileName, name.data(), name.size());
        map.amount = 100;
        map.uScale = 1.0f;
        map.vScale = 1.0f;
        map.textureIndex = -1;
    }
    return material;
}

Camera ConvertCamera(const ImportedCamera& source) {
    Camera camera = FreshCamera();
    camera.name = Truncated(source.name);
    camera.eye = source.eye;
    camera.target = source.target;
    camera.up = source.up;
    camera.fov = source.fovDegrees;
    // Runs last because the frame follows from the eye, target and up vector set above.
    UpdateFrame(camera);
    return camera;
}

// `center` and `diagonal` describe the whole scene's bounding box, so ComputeBounds must have run
// before this.
Light ConvertLight(const ImportedLight& source, Vec3 center, float diagonal) {
    Light light;
    light.name = Truncated(source.name);
    light.color = source.color;
    Vec3 direction = source.direction;
    // A direction that cannot be normalised, such as a zero vector, is replaced by one down the
    // negative z axis, so the positions below still come out defined.
    if (!Normalize(direction)) direction = {0, 0, -1};
    if (source.kind == ImportedLight::Kind::Directional) {
        light.type = kOmniLight;
        // With a diagonal of 10 the light sits 20 units from the centre. The floor of 1 keeps it 2
        // units away even when the scene is empty or a single point.
        light.position = center - direction * (2.0f * std::max(diagonal, 1.0f));
        return light;
    }
    light.position = source.position;
    if (source.kind == ImportedLight::Kind::Spot) {
        light.type = kSpotLight;
        light.target = source.position + direction * std::max(diagonal, 1.0f);
        light.direction = direction;
        const float inner = std::clamp(source.innerConeDegrees, 0.0f, 360.0f);
        // The outer cone is raised to at least the inner one: 40 and 30 degrees become 40 and 40.
        // The cosines take half of each full angle, so cosFalloff never exceeds cosHotspot.
        const float outer = std::clamp(std::max(source.outerConeDegrees, inner), 0.0f, 360.0f);
        light.cosHotspot = static_cast<float>(std::cos(0.5 * inner * kDegreesToRadians));
        light.cosFalloff = static_cast<float>(std::cos(0.5 * outer * kDegreesToRadians));
    }
    return light;
}

// Takes in every vertex position, whether or not a triangle uses it. `scene.size` is the length of
// the box's diagonal.
void ComputeBounds(const ImportedScene& imported, Scene& scene) {
    const float inf = std::numeric_limits<float>::infinity();
    Vec3 low{inf, inf, inf}, high{-inf, -inf, -inf};
    for (const ImportedMesh& mesh : imported.meshes)
        for (const Vec3 p : mesh.positions) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    // With no vertices, low is still +infinity and high -infinity; the box then collapses to the
    // origin instead of passing infinities on to the centre and the light positions.
    if (low.x > high.x) low = high = Vec3{};
    scene.boundsMin = low;
    scene.boundsMax = high;
    scene.center = (low + high) / 2.0f;
    scene.size = Length(high - low);
}

// Frees a mesh's vertices and triangles, keeping its name and material.
void ReleaseArrays(ImportedMesh& mesh) {
    // Swapping with an empty temporary gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<Vec3>().swap(mesh.positions);
    decltype(mesh.texCoords)().swap(mesh.texCoords);
    decltype(mesh.triangles)().swap(mesh.triangles);
}

// Builds one mesh, sorted and with its material checked, into the caller's result;
// `sortedTo` says where its input slots went.
using MeshBuild = std::function<bool(const ImportedMesh& sorted, const SlotRenumbering& sortedTo,
                                     const BaseSize& size, const ProgressCallback& progress, AssemblyReport& report,
                                     AuthoringReport& error)>;

void Tally(AssemblyReport& report, const std::string& name, int32_t targetFaces, int32_t baseFaces, int32_t splits) {
    report.targetFaces += targetFaces;
    report.baseFaces += baseFaces;
    report.splitCount += splits;
    if (baseFaces > targetFaces)
        report.notes.push_back({AuthoringProblem::BaseAboveTarget, {name, std::to_string(baseFaces), std::to_string(targetFaces)}});
}

// `releasing`, when set, is `imported` itself, whose meshes are emptied once sorted.
bool AssembleSceneFrom(const ImportedScene& imported, ImportedScene* releasing, const BaseSize& size,
                       const ProgressCallback& progress, Scene& scene, AssemblyReport& report, AuthoringReport& error,
                       const MeshBuild& build) {
    ClearScene(scene);
    report = AssemblyReport{};
    for (const ImportedMaterial& material : imported.materials) scene.materials.push_back(ConvertMaterial(material));
    // At least one material must exist, because meshes with an invalid material index fall back to
    // index 0 below.
    if (scene.materials.empty()) scene.materials.push_back(DefaultMaterial());
    if (scene.materials.size() > 65536) {
        error = {AuthoringProblem::TooManyMaterials, {std::to_string(scene.materials.size()), "65536"}};
        return false;
    }
    for (const ImportedCamera& camera : imported.cameras) scene.cameras.push_back(ConvertCamera(camera));
    // Must come before the lights, which use the centre and size, and before the mesh loop, which
    // may empty the positions read here.
    ComputeBounds(imported, scene);
    for (const ImportedLight& light : imported.lights)
        scene.lights.push_back(ConvertLight(light, scene.center, scene.size));

    for (const ImportedMesh& mesh : imported.meshes) report.inputFaces += static_cast<int64_t>(mesh.triangles.size());
    // One ratio for every mesh, so a face budget for the scene is shared by size.
    BaseSize perMesh = size;
    // A scene-wide budget becomes a ratio: 1,000 base faces for 50,000 input faces give 0.02 for
    // each mesh. The count is zeroed so that it isn't applied again to every single mesh. A budget
    // above the input is capped at ratio 1.
    if (size.baseFaces > 0) {
        perMesh.baseFaces = 0;
        perMesh.baseRatio = report.inputFaces > 0 ? std::min(1.0, double(size.baseFaces) / double(report.inputFaces)) : 1.0;
    }

    int64_t facesDone = 0;
    for (const ImportedMesh& mesh : imported.meshes) {
        // Read before the arrays are released: afterwards `mesh.triangles` may be empty, and both
        // the progress and `facesDone` need the original count.
        const int64_t faces = static_cast<int64_t>(mesh.triangles.size());
        // Weights each mesh by its faces: with 300 of 1,000 faces done, a 200-face mesh at
        // fraction 0.5 reports 0.4.
        const ProgressCallback meshProgress = [&](double fraction) {
            if (progress && report.inputFaces > 0)
                progress((static_cast<double>(facesDone) + fraction * static_cast<double>(faces)) /
                         static_cast<double>(report.inputFaces));
        };
        SlotRenumbering sortedTo;
        ImportedMesh sorted = SortedAlongZOrder(mesh, sortedTo);
        // `mesh` refers to an element of the same scene that `releasing` points to, so its offset
        // in the vector is its index. From here on only `sorted` holds the geometry.
        if (releasing != nullptr) ReleaseArrays(releasing->meshes[static_cast<size_t>(&mesh - imported.meshes.data())]);
        if (sorted.material < 0 || sorted.material >= scene.materialCount()) sorted.material = 0;
        if (!build(sorted, sortedTo, perMesh, meshProgress, report, error)) return false;
        facesDone += faces;
    }
    // The sum is kept in 64 bits and capped here, so a huge scene cannot wrap the 32-bit field.
    scene.totalSplits = static_cast<int32_t>(std::min<int64_t>(report.splitCount, INT32_MAX));
    if (progress) progress(1.0);
    return true;
}

// The returned callback keeps a reference to `scene`, which must outlive it.
MeshBuild IntoSceneObjects(Scene& scene) {
    return [&scene](const ImportedMesh& sorted, const SlotRenumbering& sortedTo, const BaseSize& size,
                    const ProgressCallback& progress, AssemblyReport& report, AuthoringReport& error) {
        ProgressiveMesh built;
        if (!BuildProgressiveMesh(sorted, size, progress, built, error)) return false;
        Tally(report, sorted.name, built.targetFaces, built.baseFaces, built.splitCount);
        // Renumbers the object in place, so it comes before the move below. Composing the two
        // steps gives one map from the input's slots to the final ones.
        report.renumberings.push_back(Composed(sortedTo, NumberBaseFirst(*built.object)));
        scene.objects.push_back(std::move(built.object));
        LinkObjectList(scene);
        return true;
    };
}

// Keeps a reference to `meshes`, as the other callback does to its scene. An entry is appended
// before it is filled, so after a refusal the last one is not a finished mesh.
MeshBuild IntoWrittenMeshes(std::vector<WrittenMesh>& meshes) {
    return [&meshes](const ImportedMesh& sorted, const SlotRenumbering& sortedTo, const BaseSize& size,
                     const ProgressCallback& progress, AssemblyReport& report, AuthoringReport& error) {
        CoarsenedMesh coarsened;
        if (!CoarsenMesh(sorted, size, progress, coarsened, error)) return false;
        // The counts are read here because `coarsened` is moved from below.
        Tally(report, sorted.name, coarsened.targetFaces, coarsened.baseFaces, coarsened.history.collapseCount);
        SlotRenumbering baseFirst;
        meshes.emplace_back();
        std::string why;
        if (!MakeWrittenMesh(sorted, std::move(coarsened), meshes.back(), baseFirst, why)) {
            error = {AuthoringProblem::MeshFileRefused, {sorted.name, why}};
            return false;
        }
        report.renumberings.push_back(Composed(sortedTo, baseFirst));
        return true;
    };
}

} // namespace

bool AssembleScene(const ImportedScene& imported, const BaseSize& size, const ProgressCallback& progress,
                   Scene& scene, AssemblyReport& report, AuthoringReport& error) {
    // The input is const here, so nothing is released and the caller keeps its geometry.
    return AssembleSceneFrom(imported, nullptr, size, progress, scene, report, error, IntoSceneObjects(scene));
}

bool AssembleScene(ImportedScene&& imported, const BaseSize& size, const ProgressCallback& progress, Scene& scene,
                   AssemblyReport& report, AuthoringReport& error) {
    // The same object is passed twice, once to read and once to empty. A failure midway leaves the
    // meshes sorted so far without their arrays.
    return AssembleSceneFrom(imported, &imported, size, progress, scene, report, error, IntoSceneObjects(scene));
}

bool AssembleSceneForWriting(ImportedScene&& imported, const BaseSize& size, const ProgressCallback& progress,
                             Scene& scene, std::vector<WrittenMesh>& meshes, AssemblyReport& report,
                             AuthoringReport& error) {
    meshes.clear();
    return AssembleSceneFrom(imported, &imported, size, progress, scene, report, error, IntoWrittenMeshes(meshes));
}

// The pointers lead into `meshes`, which must stay alive and unchanged while they are used. Meshes
// A, B, C come out as C, B, A.
std::vector<const WrittenObject*> InWrittenOrder(const std::vector<WrittenMesh>& meshes) {
    std::vector<const WrittenObject*> written;
    for (auto it = meshes.rbegin(); it != meshes.rend(); ++it) written.push_back(&it->object);
    return written;
}

} // namespace vistrel
