#include "format3dp/SceneWriter.h"

#include "format3dp/ChunkReader.h"
#include "format3dp/BaseMesh.h"
#include "refine/SplitWire.h"

#include <cstring>
#include <queue>
#include <vector>

namespace vistrel {

namespace {

// Little-endian field writer over a chunk writer; remembers the first failure so the
// callers can write a whole record and check once.
class FieldWriter {
public:
    explicit FieldWriter(CChunkReader& chunks) : chunks_(chunks) {}

    // The write comes before `&& ok_`, so it is still attempted after a failure, but a later
    // success can't turn the flag back to true.
    void Bytes(const void* data, size_t count) { ok_ = chunks_.Write(data, count) && ok_; }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U16(uint16_t value) {
        // Low byte first whatever the machine: 2604 is 0x0A2C and goes out as 2C 0A.
        const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
        Bytes(bytes, 2);
    }
    void I32(int32_t value) {
        // Shifting the unsigned copy takes the two's complement bits as they are, so -1 becomes FF
        // FF FF FF.
        const uint32_t bits = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
        Bytes(bytes, 4);
    }
    void F32(float value) {
        int32_t bits;
        // Copies the bit pattern rather than converting the number: 1.0f is 0x3F800000 and is
        // written as 00 00 80 3F.
        std::memcpy(&bits, &value, 4);
        I32(bits);
    }
    void Point(Vec3 v) { F32(v.x); F32(v.y); F32(v.z); }
    void Floats(const float* values, int count) { for (int i = 0; i < count; ++i) F32(values[i]); }
    void Name(const std::string& name) { Bytes(name.c_str(), name.size() + 1); } // with its zero byte
    // An index in the object's form: int32 when wide, uint16 when narrow.
    void Index(int32_t value, bool wide) { wide ? I32(value) : U16(static_cast<uint16_t>(value)); }

    // Chunks nest, so each Begin needs its End, innermost first.
    void Begin(uint16_t type) { ok_ = chunks_.BeginWriteChunk(type) && ok_; }
    void End() { ok_ = chunks_.EndWriteChunk() && ok_; }
    bool ok() const { return ok_; }

private:
    CChunkReader& chunks_;
    bool ok_ = true;
};

void WriteCameras(FieldWriter& out, const Scene& scene) {
    out.Begin(kCamerasChunk);
    out.I32(scene.cameraCount());
    for (const Camera& camera : scene.cameras) {
        out.Name(camera.name);
        out.Point(camera.eye);
        out.Point(camera.target);
        out.F32(camera.fov);
    }
    out.End();
}

void WriteLights(FieldWriter& out, const Scene& scene) {
    out.Begin(kLightsChunk);
    out.I32(scene.lightCount());
    for (const Light& light : scene.lights) {
        out.Name(light.name);
        const uint8_t type = static_cast<uint8_t>(light.type);
        out.U8(type);
        out.Point(light.color);
        out.Point(light.position);
        if (type != 0) {
            out.Point(light.target);
            out.F32(light.cosHotspot);
            out.F32(light.cosFalloff);
        }
    }
    out.End();
}

void WriteMaterials(FieldWriter& out, const Scene& scene) {
    out.Begin(kMaterialsChunk);
    out.I32(scene.materialCount());
    for (const Material& material : scene.materials) {
        out.Name(material.name);
        const MaterialParameters& parameters = material;
        out.Bytes(&parameters, kMaterialParameterBytes); // stored byte for byte, little-endian
        for (const MaterialMap& map : material.maps) {
            if (map.used()) out.Bytes(&map, kMaterialMapBytes);
            else out.U8(kSlotEmpty);
        }
    }
    out.End();
}

// The base mesh of `object` (its applied splits undone in `base`, the object untouched)
// with the object's group records: splitCount the records received, appliedIndex the
// present chain position (readers ignore it).
void WriteBaseMesh(FieldWriter& out, const WrittenObject& object) {
    const BaseMesh& base = object.base;
    out.Name(object.name);
    out.I32(object.hasTexCoords);
    out.I32(object.vertexSlots());
    out.I32(base.activeVertices);
    for (const BaseMesh::VertexEntry& vertex : base.vertices) {
        if (!vertex.present) {
            out.U8(kSlotEmpty);
            continue;
        }
        out.U8(kVertexPresent);
        out.Point(vertex.position);
        if (object.hasTexCoords) out.Floats(vertex.texCoord.data(), 2);
    }
    out.I32(object.faceSlots());
    out.I32(base.activeFaces);
    const bool wide = object.usesWideIndices();
    for (const BaseMesh::FaceEntry& face : base.faces) {
        if (!face.present) {
            out.U8(kSlotEmpty);
            continue;
        }
        out.U8(wide ? kFaceWide : kFaceNarrow);
        for (int k = 0; k < 3; ++k) {
            out.Index(face.corners[k], wide);
            out.Index(face.neighbours[k] + 1, wide); // -1 (boundary) is written as 0
        }
        out.U16(face.group);
        out.U16(face.material);
    }
    out.I32(static_cast<int32_t>(object.groups.size()));
    for (size_t g = 0; g < object.groups.size(); ++g) {
        const WrittenObject::Group& group = object.groups[g];
        out.I32(base.groups[g].anchorFace);
        out.I32(group.splitCount);
        out.I32(group.appliedIndex);
        out.I32(group.reserved[0]);
        out.I32(group.reserved[1]);
        out.I32(base.groups[g].faceCount);
        out.I32(base.groups[g].vertexCount);
    }
}

// The next record of each group's chain waits here; the most important comes out first,
// ties going to the earlier object, then the earlier group, in objectList order.
struct ChainHead {
    float priority;
    int32_t objectIndex;
    int32_t groupIndex;
    const VertexSplit* record;
};
// priority_queue keeps its greatest element on top, so true means `a` comes out later. That is why
// the index tests are turned round: at equal priority, object 2 ranks below object 0.
struct LessImportant {
    bool operator()(const ChainHead& a, const ChainHead& b) const {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.objectIndex != b.objectIndex) return a.objectIndex > b.objectIndex;
        return a.groupIndex > b.groupIndex;
    }
};

// Merges the received records of all chains into one stream of decreasing priority. A
// record whose priority is not above 0 (or is not a number) ends its chain's stream.
void WriteSplitStream(FieldWriter& out, const std::vector<const WrittenObject*>& written) {
    std::priority_queue<ChainHead, std::vector<ChainHead>, LessImportant> heads;
    // Records are encoded into one buffer that goes to the stream a block at a time:
    // a million records written one by one spent more time in the stream than in
    // encoding them.
    constexpr size_t kBlockBytes = size_t{1} << 16;
    std::vector<uint8_t> block;
    block.reserve(kBlockBytes + 4096);
    auto push = [&heads](const VertexSplit* record, int32_t objectIndex, int32_t groupIndex) {
        if (record != nullptr && record->priority > 0.0f)
            heads.push(ChainHead{record->priority, objectIndex, groupIndex, record});
    };
    for (size_t i = 0; i < written.size(); ++i)
        for (size_t g = 0; g < written[i]->groups.size(); ++g)
            if (written[i]->groups[g].splitCount > 0)
                push(written[i]->groups[g].firstSplit, static_cast<int32_t>(i), static_cast<int32_t>(g));
    while (!heads.empty()) {
        const ChainHead head = heads.top();
        heads.pop();
        const bool wide = written[static_cast<size_t>(head.objectIndex)]->usesWideIndices();
        EncodeSplitRecord(head.objectIndex, head.groupIndex, *head.record, wide, block);
        if (block.size() >= kBlockBytes) {
            out.Bytes(block.data(), block.size());
            block.clear();
        }
        push(head.record->next, head.objectIndex, head.groupIndex);
    }
    if (!block.empty()) out.Bytes(block.data(), block.size());
}


// The object with its base mesh derived (the object untouched).
bool ToWrittenObject(const MeshObject& object, WrittenObject& written, std::string& error) {
    if (!DeriveBaseMesh(object, written.base, error)) return false;
    written.name = object.name;
    written.hasTexCoords = object.hasTexCoords;
    written.splitTotal = object.splitTotal;
    written.groups.clear();
    for (const SplitGroup& group : object.groups)
        written.groups.push_back({group.splitCount, group.appliedIndex, {group.reserved[0], group.reserved[1]},
                                  group.firstSplit});
    return true;
}

} // namespace

bool WriteScene3dp(const Scene& scene, const SceneFileFlags& flags, ChunkStream& stream, std::string& error) {
    // Every base mesh is derived before the first byte is written, so a record that no
    // longer fits fails the save without a half-written file.
    std::vector<WrittenObject> derived;
    for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next) {
        derived.emplace_back();
        if (!ToWrittenObject(*object, derived.back(), error)) return false;
    }
    std::vector<const WrittenObject*> written;
    for (const WrittenObject& object : derived) written.push_back(&object);
    return WriteScene3dp(scene, written, flags, stream, error);
}

bool WriteScene3dp(const Scene& scene, const std::vector<const WrittenObject*>& written, const SceneFileFlags& flags,
                   ChunkStream& stream, std::string& error) {
    int32_t totalSplits = 0;
    for (const WrittenObject* object : written) totalSplits += object->splitTotal;

    CChunkReader chunks(stream);
    FieldWriter out(chunks);
    out.Begin(kFileChunk);
    out.Begin(kSceneChunk);
    out.Point(scene.boundsMin);
    out.Point(scene.boundsMax);
    out.U8(static_cast<uint8_t>(flags.headlight));
    out.U8(static_cast<uint8_t>(flags.backfaceCulling));
    out.U8(static_cast<uint8_t>(flags.textureInterpolation));
    out.Point(scene.ambient);
    out.Point(scene.background);
    WriteCameras(out, scene);
    WriteLights(out, scene);
    WriteMaterials(out, scene);

    out.Begin(kObjectsChunk);
    out.I32(static_cast<int32_t>(written.size()));
    for (const WrittenObject* object : written) WriteBaseMesh(out, *object);
    out.End(); // objects
    out.End(); // scene

    out.Begin(kSplitStreamChunk);
    out.I32(totalSplits);
    WriteSplitStream(out, written);
    out.End();
    out.End(); // the file chunk
    if (!out.ok()) {
        error = "writing failed";
        return false;
    }
    return true;
}

} // namespace vistrel
