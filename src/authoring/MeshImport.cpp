/*
 * Reads a mesh file through Assimp and copies what the builder needs into an ImportedScene.
 * Materials are converted first, in Assimp's order, so the material indices of the meshes stay
 * valid. The node tree is then walked to turn each mesh instance into a welded triangle mesh in
 * world coordinates, and cameras and lights are placed through the node that shares their name.
 * Content that is dropped with a report goes to the scene's warnings; an unreadable file or one
 * with no triangles left fails the import.
 */
#include "authoring/MeshImport.h"

#include "authoring/MapNames.h"
#include "authoring/VertexWeld.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

Vec3 ToVec3(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// The 3x3 part of the matrix leaves out the translation, which must not shift a direction. Scale
// stays in, so the result need not have unit length.
Vec3 TransformDirection(const aiMatrix4x4& m, const aiVector3D& v) {
    aiMatrix3x3 rotation(m);
    return ToVec3(rotation * v);
}

aiMatrix4x4 GlobalTransform(const aiNode* node) {
    aiMatrix4x4 transform;
    // Each parent goes on the left, so a point passes through the node's own transform first and
    // the root's last.
    for (; node != nullptr; node = node->mParent) transform = node->mTransformation * transform;
    return transform;
}

// One mesh instance of a node, in world coordinates.
ImportedMesh ConvertMesh(const aiMesh& source, const aiMatrix4x4& toWorld, const std::string& name) {
    ImportedMesh mesh;
    mesh.name = name;
    mesh.material = static_cast<int32_t>(source.mMaterialIndex);
    mesh.positions.reserve(source.mNumVertices);
    for (unsigned v = 0; v < source.mNumVertices; ++v) mesh.positions.push_back(ToVec3(toWorld * source.mVertices[v]));
    // Just the first texture coordinate channel is read, and of it just u and v.
    if (source.HasTextureCoords(0)) {
        mesh.texCoords.reserve(source.mNumVertices);
        for (unsigned v = 0; v < source.mNumVertices; ++v)
            mesh.texCoords.push_back({source.mTextureCoords[0][v].x, source.mTextureCoords[0][v].y});
    }
    // A scale of (-1, 1, 1) has determinant -1 and turns counter-clockwise triangles clockwise;
    // swapping two corners below turns them back.
    const bool mirrored = toWorld.Determinant() < 0; // reversed winding after the transform
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3) continue; // points and lines
        std::array<int32_t, 3> corners{static_cast<int32_t>(face.mIndices[0]), static_cast<int32_t>(face.mIndices[1]),
                                       static_cast<int32_t>(face.mIndices[2])};
        if (mirrored) std::swap(corners[1], corners[2]);
        mesh.triangles.push_back(corners);
    }
    return mesh;
}

// A mesh named by several nodes is converted once for each of them, with that node's transform
// baked into its positions.
void CollectMeshes(const aiScene& source, const aiNode& node, ImportedScene& scene) {
    const aiMatrix4x4 toWorld = GlobalTransform(&node);
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh& mesh = *source.mMeshes[node.mMeshes[i]];
        std::string name = mesh.mName.length > 0 ? mesh.mName.C_Str() : node.mName.C_Str();
        if (name.empty()) name = "mesh" + std::to_string(scene.meshes.size());
        ImportedMesh converted = ConvertMesh(mesh, toWorld, name);
        // Welding comes before the test for emptiness because it can drop triangles, and a mesh
        // may have none left afterwards. The warning is kept even when the mesh itself is then
        // left out.
        const WeldReport weld = WeldMesh(converted);
        if (weld.droppedTriangles > 0)
            scene.warnings.push_back(
                {AuthoringProblem::DegenerateTrianglesDropped, {name, std::to_string(weld.droppedTriangles)}});
        if (!converted.triangles.empty()) scene.meshes.push_back(std::move(converted));
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) CollectMeshes(source, *node.mChildren[i], scene);
}

// The AI_MATKEY_COLOR macros expand to the three arguments key, type and index. A colour the
// material lacks leaves `out` as it was, so the defaults of ImportedMaterial hold.
void ReadColour(const aiMaterial& source, const char* key, unsigned type, unsigned index, float out[3]) {
    aiColor3D colour;
    if (source.Get(key, type, index, colour) != AI_SUCCESS) return;
    out[0] = std::clamp(colour.r, 0.0f, 1.0f);
    out[1] = std::clamp(colour.g, 0.0f, 1.0f);
    out[2] = std::clamp(colour.b, 0.0f, 1.0f);
}

// The first usable map for a slot wins, since a filled slot is never overwritten. A refused name
// leaves the slot empty, so a later call with another texture type can still fill it.
void ReadMap(const aiMaterial& source, aiTextureType type, int slot, ImportedMaterial& material,
             std::vector<AuthoringReport>& warnings) {
    if (!material.maps[slot].empty() || source.GetTextureCount(type) == 0) return;
    aiString path;
    if (source.GetTexture(type, 0, &path) != AI_SUCCESS) return;
    if (const auto safe = SafeMapName(path.C_Str()))
        material.maps[slot] = *safe;
    else
        warnings.push_back({AuthoringProblem::MapOutsideFolder, {material.name, path.C_Str()}});
}

ImportedMaterial ConvertMaterial(const aiMaterial& source, std::vector<AuthoringReport>& warnings) {
    ImportedMaterial material;
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) material.name = name.C_Str();
    ReadColour(source, AI_MATKEY_COLOR_AMBIENT, material.ambient);
    ReadColour(source, AI_MATKEY_COLOR_DIFFUSE, material.diffuse);
    ReadColour(source, AI_MATKEY_COLOR_SPECULAR, material.specular);
    float emissive[3] = {0, 0, 0};
    ReadColour(source, AI_MATKEY_COLOR_EMISSIVE, emissive);
    // An exponent of 32 becomes 0.32, and 100 or more becomes 1. A missing or non-finite one
    // leaves the default 0.
    float exponent = 0;
    if (source.Get(AI_MATKEY_SHININESS, exponent) == AI_SUCCESS && std::isfinite(exponent))
        material.shininess = std::clamp(exponent / 100.0f, 0.0f, 1.0f);
    // This value stands when the material gives no strength: a material with an exponent then
    // shows its full specular colour, one without shows none. A given strength has no upper limit.
    float strength = material.shininess > 0 ? 1.0f : 0.0f;
    source.Get(AI_MATKEY_SHININESS_STRENGTH, strength);
    material.shininessStrength = std::isfinite(strength) ? std::max(strength, 0.0f) : 0.0f;
    float opacity = 1;
    if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && std::isfinite(opacity))
        material.opacity = std::clamp(opacity, 0.0f, 1.0f);
    // Emission is diffuse x selfIllumination here, so the emissive colour becomes the
    // fraction of the diffuse colour it amounts to.
    const float diffuseMax = std::max({material.diffuse[0], material.diffuse[1], material.diffuse[2]});
    // With a brightest diffuse channel of 0.8 and a brightest emissive one of 0.4 the fraction is
    // 0.5. Only brightness carries over, not the emissive hue. A black diffuse colour would divide
    // by zero, so it takes 1.
    const float emissiveMax = std::max({emissive[0], emissive[1], emissive[2]});
    if (emissiveMax > 0) material.selfIllumination = diffuseMax > 0 ? std::min(1.0f, emissiveMax / diffuseMax) : 1.0f;

    ReadMap(source, aiTextureType_DIFFUSE, 0, material, warnings);
    ReadMap(source, aiTextureType_OPACITY, 2, material, warnings);
    // Height and normal maps share slot 3, and this order gives the height map precedence when a
    // material has both.
    ReadMap(source, aiTextureType_HEIGHT, 3, material, warnings);
    ReadMap(source, aiTextureType_NORMALS, 3, material, warnings);
    ReadMap(source, aiTextureType_EMISSIVE, 6, material, warnings);
    return material;
}

// Where a named camera or light sits: its node's transform, or none when no node has its name.
aiMatrix4x4 NodeToWorld(const aiScene& source, const aiString& name) {
    const aiNode* node = source.mRootNode->FindNode(name);
    return node != nullptr ? GlobalTransform(node) : aiMatrix4x4();
}

void ConvertCameras(const aiScene& source, ImportedScene& scene) {
    for (unsigned i = 0; i < source.mNumCameras; ++i) {
        const aiCamera& camera = *source.mCameras[i];
        const aiMatrix4x4 toWorld = NodeToWorld(source, camera.mName);
        ImportedCamera converted;
        converted.name = camera.mName.C_Str();
        converted.eye = ToVec3(toWorld * camera.mPosition);
        // Assimp's look-at is a direction from the camera, so it is turned without translation and
        // added to the eye to make a target point.
        converted.target = converted.eye + TransformDirection(toWorld, camera.mLookAt);
        converted.up = TransformDirection(toWorld, camera.mUp);
        // Assimp keeps half the horizontal angle; the scene wants the whole vertical one.
        const double halfHorizontal = camera.mHorizontalFOV;
        // An aspect of 0 means the file gave none; 1 then makes the vertical angle equal the
        // horizontal one.
        const double aspect = camera.mAspect > 0 ? camera.mAspect : 1.0;
        // The aspect divides the tangent, not the angle: half of 45 degrees at aspect 2 gives
        // atan(0.5), about 26.6 degrees, so 53.1 for the whole vertical angle.
        const double vertical = 2.0 * std::atan(std::tan(halfHorizontal) / aspect) * kRadiansToDegrees;
        converted.fovDegrees = std::isfinite(vertical) ? static_cast<float>(std::clamp(vertical, 1.0, 179.0)) : 45.0f;
        scene.cameras.push_back(converted);
    }
}

void ConvertLights(const aiScene& source, ImportedScene& scene) {
    for (unsigned i = 0; i < source.mNumLights; ++i) {
        const aiLight& light = *source.mLights[i];
        const aiMatrix4x4 toWorld = NodeToWorld(source, light.mName);
        ImportedLight converted;
        converted.name = light.mName.C_Str();
        switch (light.mType) {
        case aiLightSource_POINT: converted.kind = ImportedLight::Kind::Omni; break;
        case aiLightSource_SPOT: converted.kind = ImportedLight::Kind::Spot; break;
        case aiLightSource_DIRECTIONAL: converted.kind = ImportedLight::Kind::Directional; break;
        // The `continue` belongs to the loop, not the switch, so a light of another type is
        // skipped altogether and leaves just its warning.
        default:
            scene.warnings.push_back({AuthoringProblem::UnsupportedLight, {converted.name}});
            continue;
        }
        // Intensities above 1 are scaled down as a whole so the hue survives.
        Vec3 colour{light.mColorDiffuse.r, light.mColorDiffuse.g, light.mColorDiffuse.b};
        const float brightest = std::max({colour.x, colour.y, colour.z});
        // (2, 1, 0.5) becomes (1, 0.5, 0.25); clamping each channel by itself would give (1, 1,
        // 0.5), another hue.
        if (brightest > 1.0f) colour = colour / brightest;
        converted.color = {std::max(colour.x, 0.0f), std::max(colour.y, 0.0f), std::max(colour.z, 0.0f)};
        converted.position = ToVec3(toWorld * light.mPosition);
        converted.direction = TransformDirection(toWorld, light.mDirection);
        // Assimp's cone angles are in radians; like the scene's, they span the full cone, so no
        // doubling is needed.
        converted.innerConeDegrees = static_cast<float>(light.mAngleInnerCone * 57.2957795130823);
        converted.outerConeDegrees = static_cast<float>(light.mAngleOuterCone * 57.2957795130823);
        scene.lights.push_back(converted);
    }
}

} // namespace

// Resets `scene` first, so nothing of an earlier import remains. On failure `error` is set and
// `scene` may be partly filled; on success `error` is left untouched.
bool ImportMeshFile(const std::string& path, ImportedScene& scene, AuthoringReport& error) {
    scene = ImportedScene{};
    Assimp::Importer importer;
    // Takes effect through the SortByPType step, which splits meshes of mixed primitives and then
    // discards the point and line parts. It must be set before ReadFile runs that step.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // The importer owns this scene and frees it on return, so everything kept has to be copied
    // out.
    const aiScene* source = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType);
    if (source == nullptr || source->mRootNode == nullptr) {
        const std::string reason = importer.GetErrorString();
        error = reason.empty() ? AuthoringReport{AuthoringProblem::UnreadableMeshFile, {path}}
                               : AuthoringReport{AuthoringProblem::MeshFileRefused, {path, reason}};
        return false;
    }
    for (unsigned i = 0; i < source->mNumMaterials; ++i)
        scene.materials.push_back(ConvertMaterial(*source->mMaterials[i], scene.warnings));
    CollectMeshes(*source, *source->mRootNode, scene);
    if (scene.meshes.empty()) {
        error = {AuthoringProblem::NoTriangles, {path}};
        return false;
    }
    // Has to precede the default material below: with no materials at all, every index falls to 0,
    // which is the slot the default then takes.
    for (ImportedMesh& mesh : scene.meshes)
        if (mesh.material < 0 || static_cast<size_t>(mesh.material) >= scene.materials.size()) mesh.material = 0;
    if (scene.materials.empty()) {
        scene.materials.emplace_back();
        scene.materials.back().name = "Default";
    }
    ConvertCameras(*source, scene);
    ConvertLights(*source, scene);
    return true;
}

} // namespace vistrel
