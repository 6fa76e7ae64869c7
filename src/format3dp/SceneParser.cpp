#include "format3dp/SceneParser.h"

#include "format3dp/internal/FieldReader.h"
#include "format3dp/internal/MeshObjectReader.h"
#include "scene/ZeroedColumn.h"

#include <bit>
#include <cstring>
#include <vector>

namespace vistrel {
namespace {

// The least bytes one entry of each list can take, used to bound a count before
// anything is allocated for it: a name is at least its zero byte.
constexpr uint64_t kMinCameraBytes = 1 + 12 + 12 + 4;
constexpr uint64_t kMinLightBytes = 1 + 1 + 12 + 12;
constexpr uint64_t kMinMaterialBytes = 1 + kMaterialParameterBytes + kMapSlotCount;
constexpr uint64_t kMinObjectBytes = 1 + 4 + 4 + 4 + 4 + 4 + 4;

// Reads a list's count and checks it against the chunk before allocating.
bool ReadCount(FieldReader& fields, int32_t& count, uint64_t minBytesEach, const char* what) {
    const uint64_t at = fields.Position();
    return fields.ReadI32(count, what) && fields.CheckCount(count, at, minBytesEach, 0, what);
}

bool ReadCameras(FieldReader& fields, Scene& scene) {
    fields.SetRecord(RecordKind::CamerasChunk);
    int32_t count = 0;
    if (!ReadCount(fields, count, kMinCameraBytes, "cameraCount")) return false;
    // Fresh cameras first; a file camera's frame is rebuilt when it becomes the view.
    scene.cameras.assign(static_cast<size_t>(count), FreshCamera());
    for (size_t i = 0; i < scene.cameras.size(); ++i) {
        Camera& camera = scene.cameras[i];
        fields.SetRecord(RecordKind::Camera, static_cast<int64_t>(i));
        if (!fields.ReadName(camera.name, "name")) return false;
        fields.NameRecord(camera.name);
        if (!fields.ReadVec3(camera.eye, "eye") || !fields.ReadVec3(camera.target, "target") ||
            !fields.ReadF32(camera.fov, "fov")) {
            return false;
        }
    }
    return true;
}

bool ReadLight(FieldReader& fields, Light& light) {
    int8_t type = 0;
    if (!fields.ReadI8(type, "type") || !fields.ReadVec3(light.color, "color") ||
        !fields.ReadVec3(light.position, "position")) {
        return false;
    }
    light.type = type; // sign-extended; only 1 is drawn as a spot
    if (type == 0) return true;
    // Any non-zero type carries the spot fields.
    if (!fields.ReadVec3(light.target, "target") || !fields.ReadF32(light.cosHotspot, "cosHotspot") ||
        !fields.ReadF32(light.cosFalloff, "cosFalloff")) {
        return false;
    }
    light.direction = light.target - light.position;
    Normalize(light.direction); // left as the zero difference when target == position
    return true;
}

bool ReadLights(FieldReader& fields, Scene& scene) {
    fields.SetRecord(RecordKind::LightsChunk);
    int32_t count = 0;
    if (!ReadCount(fields, count, kMinLightBytes, "lightCount")) return false;
    scene.lights.assign(static_cast<size_t>(count), Light{});
    for (size_t i = 0; i < scene.lights.size(); ++i) {
        Light& light = scene.lights[i];
        fields.SetRecord(RecordKind::Light, static_cast<int64_t>(i));
        if (!fields.ReadName(light.name, "name")) return false;
        fields.NameRecord(light.name);
        if (!ReadLight(fields, light)) return false;
    }
    return true;
}

bool ReadMaterialParameters(FieldReader& fields, MaterialParameters& p) {
    struct Colour { float* rgba; const char* field; };
    const Colour colours[3] = {{p.ambient, "ambient"}, {p.diffuse, "diffuse"}, {p.specular, "specular"}};
    bool ok = fields.ReadF32(p.refraction, "refraction") && fields.ReadF32(p.reflection, "reflection");
    for (const Colour& colour : colours)
        for (int c = 0; c < 4 && ok; ++c) ok = fields.ReadF32(colour.rgba[c], colour.field);
    return ok && fields.ReadF32(p.shininess, "shininess") && fields.ReadF32(p.shininessStrength, "shininessStrength") &&
           fields.ReadF32(p.transparency, "transparency") &&
           fields.ReadF32(p.transparencyFalloff, "transparencyFalloff") &&
           fields.ReadF32(p.reflectionBlur, "reflectionBlur") && fields.ReadI32(p.shading, "shading") &&
           fields.ReadF32(p.selfIllumination, "selfIllumination");
}

// An unused slot is the single byte 0; a used one is the whole 292-byte record, stored
// byte for byte (so its fields are little-endian, like this machine).
bool ReadMapSlot(FieldReader& fields, MaterialMap& map) {
    static_assert(std::endian::native == std::endian::little, "map records are copied byte for byte");
    const uint64_t start = fields.Position();
    uint8_t bytes[kMaterialMapBytes] = {};
    if (!fields.ReadU8(bytes[0], "fileName")) return false;
    if (bytes[0] == 0) return true; // stays all zero
    if (!fields.ReadBytes(bytes + 1, kMaterialMapBytes - 1, "MaterialMap")) return false;
    bool terminated = false;
    for (size_t i = 1; i < sizeof map.fileName && !terminated; ++i) terminated = bytes[i] == 0;
    if (!terminated) return fields.FailAt(start, DiagnosticCode::MapNameUnterminated);
    std::memcpy(&map, bytes, kMaterialMapBytes);
    return true; // textureIndex keeps the file's placeholder; its users bound-check it
}

bool ReadMaterials(FieldReader& fields, Scene& scene) {
    fields.SetRecord(RecordKind::MaterialsChunk);
    scene.materials.clear(); // never a stale array, even for a count of 0
    int32_t count = 0;
    if (!ReadCount(fields, count, kMinMaterialBytes, "materialCount")) return false;
    scene.materials.resize(static_cast<size_t>(count)); // cleared to zero
    for (size_t i = 0; i < scene.materials.size(); ++i) {
        Material& material = scene.materials[i];
        fields.SetRecord(RecordKind::Material, static_cast<int64_t>(i));
        if (!fields.ReadName(material.name, "name")) return false;
        fields.NameRecord(material.name);
        if (!ReadMaterialParameters(fields, material)) return false;
        for (int slot = 0; slot < kMapSlotCount; ++slot) {
            fields.SetItem(ItemKind::MapSlot, slot);
            if (!ReadMapSlot(fields, material.maps[slot])) return false;
        }
    }
    return true;
}

bool ReadObjects(FieldReader& fields, Scene& scene, FaceMaterialCheck& materials) {
    fields.SetRecord(RecordKind::ObjectsChunk);
    int32_t count = 0;
    if (!ReadCount(fields, count, kMinObjectBytes, "objectCount")) return false;
    scene.objects.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto object = std::make_unique<MeshObject>();
        if (!ReadMeshObject(fields, i, *object, materials)) return false;
        // From here on a group's splitCount counts the records received; the object keeps
        // the total its groups announce.
        int64_t announced = 0;
        for (SplitGroup& group : object->groups) {
            announced += group.splitCount;
            group.splitCount = 0;
            group.appliedIndex = -1;
            group.firstSplit = nullptr;
            group.currentSplit = nullptr;
            group.records.clear();
        }
        object->splitTotal = static_cast<int32_t>(announced); // bounded by ReadMeshObject
        object->appliedSplits = -1;
        scene.objects.push_back(std::move(object));
    }
    return true;
}

// The sub-chunks after the fixed fields: types 2..5 at most once each, in any order;
// other types are skipped.
bool ReadSubChunks(FieldReader& fields, Scene& scene, FaceMaterialCheck& materials) {
    CChunkReader& reader = fields.chunks();
    bool seen[kObjectsChunk + 1] = {};
    while (!reader.AtChunkEnd()) {
        fields.SetRecord(RecordKind::SceneChunk);
        const uint64_t start = fields.Position();
        if (!fields.BeginChunk()) return false;
        const uint16_t type = reader.chunkType;
        if (type >= kCamerasChunk && type <= kObjectsChunk) {
            if (seen[type]) {
                return fields.FailAt(start, DiagnosticCode::SecondSubChunk, {Num(type)});
            }
            seen[type] = true;
        }
        bool ok = true;
        switch (type) {
        case kCamerasChunk: ok = ReadCameras(fields, scene); break;
        case kLightsChunk: ok = ReadLights(fields, scene); break;
        case kMaterialsChunk:
            ok = ReadMaterials(fields, scene);
            materials.knownCount = scene.materialCount();
            break;
        case kObjectsChunk: ok = ReadObjects(fields, scene, materials); break;
        default: break; // skipped by EndChunk
        }
        if (!ok) return false;
        reader.EndChunk(); // also skips whatever a handler left unread
    }
    fields.SetRecord(RecordKind::None);
    return materials.Finish(fields, scene.materialCount(), seen[kMaterialsChunk]);
}

bool OpenSceneChunk(FieldReader& fields) {
    CChunkReader& reader = fields.chunks();
    const uint64_t start = fields.Position();
    if (!fields.BeginChunk()) return false;
    const int64_t length = reader.chunkLengths[reader.depth];
    if (length < kMinSceneChunkLength) {
        return fields.FailAt(start + 2, DiagnosticCode::SceneChunkTooShort, {Num(length), Num(kMinSceneChunkLength)});
    }
    const uint64_t available = reader.stream().GetLength();
    if (start + static_cast<uint64_t>(length) > available) {
        return fields.FailAt(start + 2, DiagnosticCode::SceneChunkPastEnd,
                             {Num(length), Num(static_cast<int64_t>(available))});
    }
    return true;
}

void ReadFixedFields(FieldReader& fields, Scene& scene, SceneFileFlags& flags) {
    // The scene chunk is at least 57 bytes long, so these reads cannot run short.
    fields.ReadVec3(scene.boundsMin, "boundsMin");
    fields.ReadVec3(scene.boundsMax, "boundsMax");
    fields.ReadI8(flags.headlight, "headlight");
    fields.ReadI8(flags.backfaceCulling, "backfaceCulling");
    fields.ReadI8(flags.textureInterpolation, "textureInterpolation");
    fields.ReadVec3(scene.ambient, "ambient");
    fields.ReadVec3(scene.background, "background");
    scene.headlight = flags.headlight; // sign-extended: 0xFF is -1, which counts as on
    scene.textureInterpolation = flags.textureInterpolation;
}

void FinishScene(Scene& scene) {
    scene.center = (scene.boundsMin + scene.boundsMax) / 2.0f;
    scene.size = Length(scene.boundsMax - scene.boundsMin);
    LinkObjectList(scene);
}

} // namespace

bool ParseBaseScene(CChunkReader& reader, Scene& scene, SceneFileFlags& flags, Diagnostic& error) {
    error = Diagnostic{};
    FieldReader fields(reader, error);
    const int8_t entryDepth = reader.depth;
    // The scene holds exactly what the file says: no "Default" material, no leftovers.
    scene.materials.clear();
    scene.cameras.clear();
    scene.lights.clear();
    scene.objects.clear();
    scene.objectList = nullptr;

    bool ok = OpenSceneChunk(fields);
    if (ok) {
        ReadFixedFields(fields, scene, flags);
        FaceMaterialCheck materials;
        ok = ReadSubChunks(fields, scene, materials);
    }
    if (!ok) {
        reader.depth = entryDepth; // whatever was opened is abandoned with the scene
        return false;
    }
    reader.EndChunk(); // the scene chunk: the reader now stands at offset 6 + H
    FinishScene(scene);
    return true;
}

void ComputeNormals(MeshObject& object) {
    // Each vertex averages the unit normals of its faces, counted apart from `index`;
    // one pass over the faces sets each face's normal and adds it to its corners.
    // Zero pages until counted in: a streamed mesh's base uses a few of its vertex slots.
    ZeroedColumn<int32_t> faceCounts;
    faceCounts.resize(object.vertices.size());
    for (Vertex* vertex : object.vertices.presentElements()) vertex->normal = Vec3();
    for (Face* face : object.faces.presentElements()) {
        face->normal = FaceNormal(*face);
        for (Vertex* corner : face->vertices) {
            const int32_t slot = corner->index;
            if (slot < 0 || slot >= object.vertexSlots() || object.vertices[static_cast<size_t>(slot)] != corner) {
                continue; // not a vertex of this object's slots; nothing to count it in
            }
            corner->normal += face->normal;
            ++faceCounts[static_cast<size_t>(slot)];
        }
    }
    for (size_t slot = object.vertices.NextPresent(0); slot < object.vertices.size();
         slot = object.vertices.NextPresent(slot + 1)) {
        Vertex* vertex = object.vertices[slot];
        if (faceCounts[slot] == 0) continue;
        vertex->normal /= static_cast<float>(faceCounts[slot]);
        Normalize(vertex->normal);
    }
}

} // namespace vistrel
