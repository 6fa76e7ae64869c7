#include "authoring/MeshImport.h"

#include "authoring/BinaryPly.h"
#include "authoring/HardEdges.h"
#include "authoring/VertexWeld.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

namespace vistrel {
namespace {

Vec3 ToVec3(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// The 3x3 part of the matrix leaves out the translation, which must not shift a direction. Scale
// stays in, so the result need not have unit length.
Vec3 TransformDirection(const aiMatrix4x4& m, const aiVector3D& v) {
    aiMatrix3x3 rotation(m);
    return ToVec3(rotation * v);
}

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension;
}

// The name of the importer that read the file ("Stanford Polygon Library (PLY) Importer"),
// as Assimp's importers record it; empty when it did not.
std::string ImporterName(const aiScene& source) {
    aiString name;
    if (source.mMetaData == nullptr || !source.mMetaData->Get("SourceAsset_Format", name)) return {};
    return name.C_Str();
}

// Whether the file is of one of `formats`: by the importer that read it (any of
// `importerMarks` in its name), else by its extension.
bool IsFormat(const aiScene& source, const std::string& extension, std::initializer_list<const char*> importerMarks,
              std::initializer_list<const char*> extensions) {
    const std::string importer = ImporterName(source);
    if (!importer.empty()) {
        for (const char* mark : importerMarks)
            if (importer.find(mark) != std::string::npos) return true;
        return false;
    }
    for (const char* candidate : extensions)
        if (extension == candidate) return true;
    return false;
}

// Formats that say nothing about their up axis, written Z-up by the tools that make them
// (scanners, CAD, 3D printing).
bool DeclaresNoUpAxis(const aiScene& source, const std::string& extension) {
    return IsFormat(source, extension, {"(PLY)", "(STL)", "OFF Importer", "3MF", "AMF"},
                    {"ply", "stl", "off", "3mf", "amf"});
}

aiMatrix4x4 ToAiMatrix(const std::array<float, 16>& m) {
    aiMatrix4x4 out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) out[row][column] = m[column * 4 + row];
    return out;
}

// From the coordinates Assimp hands over to the viewer's Z-up world. Assimp has already
// turned Collada's declared axis and 3DS's Z-up into its own Y-up convention; glTF is
// Y-up by definition; FBX states its axis in the metadata.
aiMatrix4x4 ImportedToViewer(const aiScene& source, const std::string& extension, const ImportOptions& options,
                             std::vector<AuthoringReport>& notes) {
    UpAxis up = kYUp;
    aiMatrix4x4 toFileAxes; // undoes a turn the importer made on its own, when --up speaks of the file's axes
    int32_t axis = -1, sign = 1;
    if (options.up) {
        up = *options.up;
        if (IsFormat(source, extension, {"3DS"}, {"3ds"})) toFileAxes = ToAiMatrix(TurnToZUp(kYUp)); // Assimp turned its Z-up to Y-up
    } else if (source.mMetaData != nullptr && source.mMetaData->Get("UpAxis", axis) && axis >= 0 && axis <= 2) {
        source.mMetaData->Get("UpAxisSign", sign);
        up = UpAxis{axis, sign < 0 ? -1 : 1};
    } else if (DeclaresNoUpAxis(source, extension)) {
        up = kZUp;
    }
    // The note speaks of the file's own axes, which --up names: a 3DS file is Z-up
    // before Assimp turns it.
    const bool turnedByImporter = !options.up && IsFormat(source, extension, {"3DS"}, {"3ds"}) && up.axis == kYUp.axis &&
                                  up.sign == kYUp.sign;
    notes.push_back({AuthoringProblem::UpAxisTurned, {UpAxisName(turnedByImporter ? kZUp : up)}});
    return ToAiMatrix(TurnToZUp(up)) * toFileAxes;
}

aiMatrix4x4 GlobalTransform(const aiNode* node, const aiMatrix4x4& rootToViewer) {
    aiMatrix4x4 transform;
    for (; node != nullptr; node = node->mParent) transform = node->mTransformation * transform;
    return rootToViewer * transform;
}

// One mesh instance of a node, in world coordinates. The image rows of the viewer's
// textures start at the top, while Assimp measures v from the bottom: v becomes 1 - v.
aiVector3D ToAiVector(const Vec3& v) { return {v.x, v.y, v.z}; }

// The vertices of `count` positions, texture coordinates and normals, each read through
// its accessor, into `mesh` in world coordinates.
template <class Position, class TexCoord, class Normal>
void ConvertVertices(size_t count, const aiMatrix4x4& toWorld, Position position, bool hasTexCoords, TexCoord texCoord,
                     bool hasNormals, Normal normal, ImportedMesh& mesh) {
    mesh.positions.reserve(count);
    for (size_t v = 0; v < count; ++v) mesh.positions.push_back(ToVec3(toWorld * position(v)));
    if (hasTexCoords) {
        mesh.texCoords.reserve(count);
        for (size_t v = 0; v < count; ++v) {
            const aiVector3D uv = texCoord(v);
            mesh.texCoords.push_back({uv.x, 1.0f - uv.y});
        }
    }
    if (hasNormals) {
        aiMatrix3x3 normalToWorld(toWorld);
        normalToWorld.Inverse().Transpose();
        mesh.normals.reserve(count);
        for (size_t v = 0; v < count; ++v) {
            Vec3 n = ToVec3(normalToWorld * normal(v));
            if (!Normalize(n) || !std::isfinite(n.x + n.y + n.z)) n = Vec3{};
            mesh.normals.push_back(n);
        }
    }
}

void AddTriangle(std::array<int32_t, 3> corners, bool mirrored, ImportedMesh& mesh) {
    if (mirrored) std::swap(corners[1], corners[2]);
    mesh.triangles.push_back(corners);
}

// One mesh instance of a node, in world coordinates; its arrays come from `bulk` when
// given (the importer read a stand-in of the file, BinaryPly.h).
ImportedMesh ConvertMesh(const aiMesh& source, const aiMatrix4x4& toWorld, const std::string& name, bool useNormals,
                         const BinaryPlyMesh* bulk) {
    ImportedMesh mesh;
    mesh.name = name;
    mesh.material = static_cast<int32_t>(source.mMaterialIndex);
    const bool mirrored = toWorld.Determinant() < 0; // reversed winding after the transform
    if (bulk != nullptr) {
        ConvertVertices(
            bulk->positions.size(), toWorld, [&](size_t v) { return ToAiVector(bulk->positions[v]); },
            !bulk->texCoords.empty(), [&](size_t v) { return aiVector3D(bulk->texCoords[v][0], bulk->texCoords[v][1], 0); },
            useNormals && !bulk->normals.empty(), [&](size_t v) { return ToAiVector(bulk->normals[v]); }, mesh);
        mesh.triangles.reserve(bulk->triangles.size());
        for (const auto& triangle : bulk->triangles) AddTriangle(triangle, mirrored, mesh);
        return mesh;
    }
    ConvertVertices(
        source.mNumVertices, toWorld, [&](size_t v) { return source.mVertices[v]; }, source.HasTextureCoords(0),
        [&](size_t v) { return source.mTextureCoords[0][v]; }, useNormals && source.HasNormals(),
        [&](size_t v) { return source.mNormals[v]; }, mesh);
    mesh.triangles.reserve(source.mNumFaces);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3) continue; // points and lines
        AddTriangle({static_cast<int32_t>(face.mIndices[0]), static_cast<int32_t>(face.mIndices[1]),
                     static_cast<int32_t>(face.mIndices[2])},
                    mirrored, mesh);
    }
    return mesh;
}

struct MeshSettings {
    aiMatrix4x4 rootToViewer;
    bool useNormals = true; // the source's normals say where its hard edges are
    float creaseDegrees = kDefaultCreaseDegrees;
    const BinaryPlyMesh* bulk = nullptr; // the arrays of the scene's only mesh, when read here
};

void CollectMeshes(const aiScene& source, const aiNode& node, const MeshSettings& settings, ImportedScene& scene) {
    const aiMatrix4x4 toWorld = GlobalTransform(&node, settings.rootToViewer);
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes[i] >= source.mNumMeshes) continue;
        const aiMesh& mesh = *source.mMeshes[node.mMeshes[i]];
        std::string name = mesh.mName.length > 0 ? mesh.mName.C_Str() : node.mName.C_Str();
        if (name.empty()) name = "mesh" + std::to_string(scene.meshes.size());
        ImportedMesh converted = ConvertMesh(mesh, toWorld, name, settings.useNormals, settings.bulk);
        const WeldReport weld = WeldMesh(converted);
        if (weld.droppedTriangles > 0)
            scene.warnings.push_back(
                {AuthoringProblem::DegenerateTrianglesDropped, {name, std::to_string(weld.droppedTriangles)}});
        if (converted.normals.empty()) SplitHardEdges(converted, settings.creaseDegrees);
        converted.normals.clear();
        if (!converted.triangles.empty()) scene.meshes.push_back(std::move(converted));
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) CollectMeshes(source, *node.mChildren[i], settings, scene);
}

bool ReadColour(const aiMaterial& source, const char* key, unsigned type, unsigned index, float out[3]) {
    aiColor3D colour;
    if (source.Get(key, type, index, colour) != AI_SUCCESS) return false;
    out[0] = std::isfinite(colour.r) ? std::clamp(colour.r, 0.0f, 1.0f) : 0.0f;
    out[1] = std::isfinite(colour.g) ? std::clamp(colour.g, 0.0f, 1.0f) : 0.0f;
    out[2] = std::isfinite(colour.b) ? std::clamp(colour.b, 0.0f, 1.0f) : 0.0f;
    return true;
}

// The reference as the file gives it, or "*N" when it names an embedded image.
void ReadMap(const aiScene& scene, const aiMaterial& source, aiTextureType type, int slot, ImportedMaterial& material) {
    if (!material.maps[slot].empty() || source.GetTextureCount(type) == 0) return;
    aiString path;
    if (source.GetTexture(type, 0, &path) != AI_SUCCESS || path.length == 0) return;
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str())) {
        for (unsigned i = 0; i < scene.mNumTextures; ++i)
            if (scene.mTextures[i] == embedded) material.maps[slot] = "*" + std::to_string(i);
        return;
    }
    material.maps[slot] = path.C_Str();
}

// Black and white are what importers fill in when a file gives no ambient colour (and
// what most exporters write without meaning it); white washes a model out.
bool AmbientMeantByTheSource(const float ambient[3]) {
    const bool black = ambient[0] == 0 && ambient[1] == 0 && ambient[2] == 0;
    const bool white = ambient[0] >= 0.99f && ambient[1] >= 0.99f && ambient[2] >= 0.99f;
    return !black && !white;
}

ImportedMaterial ConvertMaterial(const aiScene& scene, const aiMaterial& source) {
    ImportedMaterial material;
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) material.name = name.C_Str();
    ReadColour(source, AI_MATKEY_COLOR_DIFFUSE, material.diffuse);
    float ambient[3] = {0, 0, 0};
    const bool hasAmbient = ReadColour(source, AI_MATKEY_COLOR_AMBIENT, ambient);
    for (int k = 0; k < 3; ++k)
        material.ambient[k] = hasAmbient && AmbientMeantByTheSource(ambient) ? ambient[k] : kAmbientOfDiffuse * material.diffuse[k];
    ReadColour(source, AI_MATKEY_COLOR_SPECULAR, material.specular);
    float emissive[3] = {0, 0, 0};
    ReadColour(source, AI_MATKEY_COLOR_EMISSIVE, emissive);
    float exponent = 0;
    if (source.Get(AI_MATKEY_SHININESS, exponent) == AI_SUCCESS && std::isfinite(exponent))
        material.shininess = std::clamp(exponent / 100.0f, 0.0f, 1.0f);
    float strength = material.shininess > 0 ? 1.0f : 0.0f;
    source.Get(AI_MATKEY_SHININESS_STRENGTH, strength);
    material.shininessStrength = std::isfinite(strength) ? std::max(strength, 0.0f) : 0.0f;
    float opacity = 1;
    if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && std::isfinite(opacity))
        material.opacity = std::clamp(opacity, 0.0f, 1.0f);
    // Emission is diffuse x selfIllumination here, so the emissive colour becomes the
    // fraction of the diffuse colour it amounts to.
    const float diffuseMax = std::max({material.diffuse[0], material.diffuse[1], material.diffuse[2]});
    const float emissiveMax = std::max({emissive[0], emissive[1], emissive[2]});
    if (emissiveMax > 0) material.selfIllumination = diffuseMax > 0 ? std::min(1.0f, emissiveMax / diffuseMax) : 1.0f;

    ReadMap(scene, source, aiTextureType_DIFFUSE, 0, material);
    ReadMap(scene, source, aiTextureType_BASE_COLOR, 0, material);
    ReadMap(scene, source, aiTextureType_OPACITY, 2, material);
    ReadMap(scene, source, aiTextureType_HEIGHT, 3, material);
    ReadMap(scene, source, aiTextureType_NORMALS, 3, material);
    ReadMap(scene, source, aiTextureType_EMISSIVE, 6, material);
    return material;
}

// An embedded image copied out of the importer: a compressed file's bytes as they are,
// or raw texels (Assimp's aiTexel is b, g, r, a) as RGB rows.
ImportedImage ConvertImage(const aiTexture& texture) {
    ImportedImage image;
    image.name = texture.mFilename.C_Str();
    if (texture.pcData == nullptr) return image;
    if (texture.mHeight == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(texture.pcData);
        image.encoded.assign(bytes, bytes + texture.mWidth);
        return image;
    }
    if (texture.mWidth > 65536 || texture.mHeight > 65536) return image; // left empty: reported as unreadable
    image.width = static_cast<int32_t>(texture.mWidth);
    image.height = static_cast<int32_t>(texture.mHeight);
    const size_t count = size_t(texture.mWidth) * texture.mHeight;
    image.rgb.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        image.rgb[i * 3 + 0] = texture.pcData[i].r;
        image.rgb[i * 3 + 1] = texture.pcData[i].g;
        image.rgb[i * 3 + 2] = texture.pcData[i].b;
    }
    return image;
}

// Where a named camera or light sits: its node's transform, or none when no node has its name.
aiMatrix4x4 NodeToWorld(const aiScene& source, const aiString& name, const aiMatrix4x4& rootToViewer) {
    const aiNode* node = source.mRootNode->FindNode(name);
    return node != nullptr ? GlobalTransform(node, rootToViewer) : rootToViewer;
}

void ConvertCameras(const aiScene& source, const aiMatrix4x4& rootToViewer, ImportedScene& scene) {
    for (unsigned i = 0; i < source.mNumCameras; ++i) {
        const aiCamera& camera = *source.mCameras[i];
        const aiMatrix4x4 toWorld = NodeToWorld(source, camera.mName, rootToViewer);
        ImportedCamera converted;
        converted.name = camera.mName.C_Str();
        converted.eye = ToVec3(toWorld * camera.mPosition);
        converted.target = converted.eye + TransformDirection(toWorld, camera.mLookAt);
        converted.up = TransformDirection(toWorld, camera.mUp);
        // Assimp keeps half the horizontal angle; the scene wants the whole vertical one.
        const double halfHorizontal = camera.mHorizontalFOV;
        const double aspect = camera.mAspect > 0 ? camera.mAspect : 1.0;
        const double vertical = 2.0 * std::atan(std::tan(halfHorizontal) / aspect) * kRadiansToDegrees;
        converted.fovDegrees = std::isfinite(vertical) ? static_cast<float>(std::clamp(vertical, 1.0, 179.0)) : 45.0f;
        scene.cameras.push_back(converted);
    }
}

void ConvertLights(const aiScene& source, const aiMatrix4x4& rootToViewer, ImportedScene& scene) {
    for (unsigned i = 0; i < source.mNumLights; ++i) {
        const aiLight& light = *source.mLights[i];
        const aiMatrix4x4 toWorld = NodeToWorld(source, light.mName, rootToViewer);
        ImportedLight converted;
        converted.name = light.mName.C_Str();
        switch (light.mType) {
        case aiLightSource_POINT: converted.kind = ImportedLight::Kind::Omni; break;
        case aiLightSource_SPOT: converted.kind = ImportedLight::Kind::Spot; break;
        case aiLightSource_DIRECTIONAL: converted.kind = ImportedLight::Kind::Directional; break;
        default:
            scene.warnings.push_back({AuthoringProblem::UnsupportedLight, {converted.name}});
            continue;
        }
        // Intensities above 1 are scaled down as a whole so the hue survives.
        Vec3 colour{light.mColorDiffuse.r, light.mColorDiffuse.g, light.mColorDiffuse.b};
        const float brightest = std::max({colour.x, colour.y, colour.z});
        if (brightest > 1.0f) colour = colour / brightest;
        converted.color = {std::max(colour.x, 0.0f), std::max(colour.y, 0.0f), std::max(colour.z, 0.0f)};
        converted.position = ToVec3(toWorld * light.mPosition);
        converted.direction = TransformDirection(toWorld, light.mDirection);
        converted.innerConeDegrees = static_cast<float>(light.mAngleInnerCone * kRadiansToDegrees);
        converted.outerConeDegrees = static_cast<float>(light.mAngleOuterCone * kRadiansToDegrees);
        scene.lights.push_back(converted);
    }
}

// Whether the importer made of the stand-in one mesh of its three vertices and one
// triangle, taking the same attributes the arrays have: then the arrays are its mesh.
bool StandInMatches(const aiScene* scene, const BinaryPlyMesh& bulk) {
    if (scene == nullptr || scene->mRootNode == nullptr || scene->mNumMeshes != 1) return false;
    const aiMesh& mesh = *scene->mMeshes[0];
    return mesh.mNumVertices == 3 && mesh.mNumFaces == 1 && mesh.HasTextureCoords(0) == !bulk.texCoords.empty() &&
           !mesh.HasTextureCoords(1) && mesh.HasNormals() == !bulk.normals.empty() && scene->mRootNode->mNumMeshes == 1 &&
           scene->mRootNode->mNumChildren == 0;
}

} // namespace

bool ImportMeshFile(const std::string& path, const ImportOptions& options, ImportedScene& scene, AuthoringReport& error) {
    scene = ImportedScene{};
    const std::string extension = LowerExtension(path);
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // With --up the user speaks of the file's own axes, so Collada's declaration is not applied first.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, options.up.has_value());
    // The structure check runs first, so the steps after it never see the indices and
    // counts of a malformed file.
    constexpr unsigned kSteps = aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_SortByPType;
    std::optional<BinaryPlyMesh> bulk = extension == "ply" ? ReadBinaryPly(path) : std::nullopt;
    const aiScene* source = nullptr;
    if (bulk) {
        source = importer.ReadFileFromMemory(bulk->standIn.data(), bulk->standIn.size(), kSteps, "ply");
        if (!StandInMatches(source, *bulk)) {
            bulk.reset(); // the importer reads the file whole after all
            source = nullptr;
        }
    }
    if (source == nullptr) source = importer.ReadFile(path, kSteps);
    if (source == nullptr || source->mRootNode == nullptr) {
        const std::string reason = importer.GetErrorString();
        // The step that drops points and lines fails a file that had nothing else.
        if (reason.find("No meshes remaining") != std::string::npos) {
            error = {AuthoringProblem::NoTriangles, {path}};
            return false;
        }
        error = reason.empty() ? AuthoringReport{AuthoringProblem::UnreadableMeshFile, {path}}
                               : AuthoringReport{AuthoringProblem::MeshFileRefused, {path, reason}};
        return false;
    }
    MeshSettings settings;
    settings.rootToViewer = ImportedToViewer(*source, extension, options, scene.notes);
    // An STL file's normals belong to its facets, not to its vertices.
    settings.useNormals = !options.creaseDegrees && !IsFormat(*source, extension, {"(STL)"}, {"stl"});
    settings.creaseDegrees = options.creaseDegrees.value_or(kDefaultCreaseDegrees);
    settings.bulk = bulk ? &*bulk : nullptr;

    for (unsigned i = 0; i < source->mNumTextures; ++i) scene.images.push_back(ConvertImage(*source->mTextures[i]));
    for (unsigned i = 0; i < source->mNumMaterials; ++i)
        scene.materials.push_back(ConvertMaterial(*source, *source->mMaterials[i]));
    CollectMeshes(*source, *source->mRootNode, settings, scene);
    if (scene.meshes.empty()) {
        error = {AuthoringProblem::NoTriangles, {path}};
        return false;
    }
    for (ImportedMesh& mesh : scene.meshes)
        if (mesh.material < 0 || static_cast<size_t>(mesh.material) >= scene.materials.size()) mesh.material = 0;
    if (scene.materials.empty()) {
        scene.materials.emplace_back();
        scene.materials.back().name = "Default";
    }
    ConvertCameras(*source, settings.rootToViewer, scene);
    ConvertLights(*source, settings.rootToViewer, scene);
    return true;
}

} // namespace vistrel
