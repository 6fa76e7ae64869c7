/*
 * Turns plain scene values into the bytes of a 3DP file and notes where the named records landed.
 * Build3dpFile opens the file chunk, writes the scene chunk with its leading fields and
 * sub-chunks, then the split chunk, all through one ByteWriter that fills in chunk lengths as the
 * chunks close. A LayoutSink travels along and stores offsets under text keys, which a test looks
 * up with File3dpLayout::at and hands to the Patch functions. The face and split encoders use a
 * writer of their own, so a test can also get the bytes of a single entry.
 */
#include "support/Scene3dpBuilder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace vistrel::testing {
namespace {

constexpr uint16_t kFileChunk = 2604;
constexpr uint16_t kSceneChunk = 1;
constexpr uint16_t kSplitChunk = 6;

// Appends little-endian fields and frames chunks by patching their lengths on close.
class ByteWriter {
public:
    uint64_t size() const { return bytes_.size(); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void V3(Vec3 v) { F32(v.x); F32(v.y); F32(v.z); }
    void Name(const std::string& s) { Raw(s.data(), s.size()); U8(0); }
    void Raw(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void Raw(const std::vector<uint8_t>& v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }

    // Writes the type and a zero length, and remembers where the chunk starts. Chunks nest, so the
    // starts form a stack and each Open needs its own Close, innermost first.
    void Open(uint16_t type) {
        open_.push_back(size());
        U16(type);
        U32(0);
    }
    // The length counts the six header bytes as well: a chunk opened at 6 and closed at size 106
    // gets the length 100, stored at offset 8, just behind its two-byte type.
    void Close() {
        const uint64_t start = open_.back();
        open_.pop_back();
        PatchI32(bytes_, start + 2, static_cast<int32_t>(size() - start));
    }

    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    std::vector<uint64_t> open_;
};

struct LayoutSink {
    File3dpLayout* layout;
    std::map<uint16_t, int> chunkSeen;
    // A null layout turns the marks off, so callers need not test for it. A name marked twice
    // keeps the later offset.
    void Mark(const std::string& name, uint64_t offset) {
        if (layout != nullptr) layout->offsets[name] = offset;
    }
};

// The narrow face form stores a neighbour as slot + 1 in 16 bits. With 65535 slots the last slot,
// 65534, becomes 65535 and still fits; one slot more would wrap to 0, which stands for a boundary.
bool UsesWideSplits(const FixtureMesh& mesh) { return mesh.vertices.size() > 65535 || mesh.faces.size() > 65535; }

void WriteCameras(ByteWriter& w, LayoutSink& out, const std::vector<File3dpCamera>& cameras) {
    w.I32(static_cast<int32_t>(cameras.size()));
    for (size_t i = 0; i < cameras.size(); ++i) {
        out.Mark("camera " + std::to_string(i), w.size());
        w.Name(cameras[i].name);
        w.V3(cameras[i].eye);
        w.V3(cameras[i].target);
        w.F32(cameras[i].fov);
    }
}

void WriteLights(ByteWriter& w, LayoutSink& out, const std::vector<File3dpLight>& lights) {
    w.I32(static_cast<int32_t>(lights.size()));
    for (size_t i = 0; i < lights.size(); ++i) {
        const File3dpLight& light = lights[i];
        out.Mark("light " + std::to_string(i), w.size());
        w.Name(light.name);
        w.U8(static_cast<uint8_t>(light.type));
        w.V3(light.color);
        w.V3(light.position);
        // Type 0 ends here; any other type is followed by 20 more bytes, the target and the two
        // cosines, so the record's length depends on the type byte.
        if (light.type != 0) {
            w.V3(light.target);
            w.F32(light.cosHotspot);
            w.F32(light.cosFalloff);
        }
    }
}

void WriteParameters(ByteWriter& w, const MaterialParameters& p) {
    w.F32(p.refraction);
    w.F32(p.reflection);
    for (const float* rgba : {p.ambient, p.diffuse, p.specular})
        for (int c = 0; c < 4; ++c) w.F32(rgba[c]);
    w.F32(p.shininess);
    w.F32(p.shininessStrength);
    w.F32(p.transparency);
    w.F32(p.transparencyFalloff);
    w.F32(p.reflectionBlur);
    w.I32(p.shading);
    w.F32(p.selfIllumination);
}

void WriteMap(ByteWriter& w, const MaterialMap& map) {
    // An unused slot is a single 0 byte. A used one starts with the file name itself, whose first
    // character is not 0, so that first byte tells the two forms apart.
    if (map.fileName[0] == 0) {
        w.U8(0);
        return;
    }
    w.Raw(map.fileName, sizeof map.fileName);
    w.Raw(map.reserved0, 2);
    w.U16(static_cast<uint16_t>(map.amount));
    w.U16(map.tiling);
    w.Raw(map.reserved1, 2);
    for (float f : {map.blur, map.uScale, map.vScale, map.uOffset, map.vOffset, map.rotation}) w.F32(f);
    w.I32(map.textureIndex);
}

void WriteMaterials(ByteWriter& w, LayoutSink& out, const std::vector<File3dpMaterial>& materials) {
    w.I32(static_cast<int32_t>(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i) {
        const std::string key = "material " + std::to_string(i);
        out.Mark(key, w.size());
        w.Name(materials[i].name);
        WriteParameters(w, materials[i].parameters);
        for (int k = 0; k < 8; ++k) {
            out.Mark(key + " map " + std::to_string(k), w.size());
            WriteMap(w, materials[i].maps[k]);
        }
    }
}

void WriteObject(ByteWriter& w, LayoutSink& out, size_t index, const FixtureMesh& mesh) {
    const std::string key = "object " + std::to_string(index);
    out.Mark(key, w.size());
    w.Name(mesh.name);
    w.I32(mesh.hasTexCoords ? 1 : 0);
    out.Mark(key + " vertexSlots", w.size());
    // The slot count and the active count are separate fields. The loop below writes one entry per
    // slot, and an empty slot takes a single 0 byte, so slot numbers survive in the file.
    w.I32(static_cast<int32_t>(mesh.vertices.size()));
    out.Mark(key + " activeVertices", w.size());
    w.I32(mesh.activeVertices());
    for (size_t j = 0; j < mesh.vertices.size(); ++j) {
        if (!mesh.vertices[j]) {
            w.U8(0);
            continue;
        }
        out.Mark(key + " vertex " + std::to_string(j), w.size());
        w.U8(1);
        w.V3(mesh.vertices[j]->position);
        if (mesh.hasTexCoords) {
            w.F32(mesh.vertices[j]->u);
            w.F32(mesh.vertices[j]->v);
        }
    }
    out.Mark(key + " faceSlots", w.size());
    w.I32(static_cast<int32_t>(mesh.faces.size()));
    out.Mark(key + " activeFaces", w.size());
    w.I32(mesh.activeFaces());
    const bool wide = UsesWideForm(mesh);
    for (size_t j = 0; j < mesh.faces.size(); ++j) {
        if (!mesh.faces[j]) {
            w.U8(0);
            continue;
        }
        out.Mark(key + " face " + std::to_string(j), w.size());
        w.Raw(Encode3dpFaceEntry(*mesh.faces[j], wide));
    }
    out.Mark(key + " groupCount", w.size());
    w.I32(static_cast<int32_t>(mesh.groups.size()));
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        const FixtureGroup& group = mesh.groups[g];
        out.Mark(key + " group " + std::to_string(g), w.size());
        // Group fields go out as given and are not checked against the mesh, so a test can store
        // counts that disagree with the faces.
        for (int32_t v : {group.anchorFace, group.splitCount, group.appliedIndex, group.reserved[0],
                          group.reserved[1], group.faceCount, group.vertexCount}) {
            w.I32(v);
        }
    }
}

void WriteSubChunk(ByteWriter& w, LayoutSink& out, const File3dpScene& scene, const File3dpChunk& chunk) {
    // Counted per type, so a repeated type gets its own key: the second chunk of type 4 is "chunk
    // 4#2", while the first stays "chunk 4".
    const int occurrence = ++out.chunkSeen[chunk.type];
    out.Mark("chunk " + std::to_string(chunk.type) + (occurrence > 1 ? "#" + std::to_string(occurrence) : ""),
             w.size());
    w.Open(chunk.type);
    // Raw contents win even for types 2 to 5, and then no marks are made for the records inside.
    if (chunk.raw) {
        w.Raw(*chunk.raw);
    } else {
        switch (chunk.type) {
        case 2: WriteCameras(w, out, scene.cameras); break;
        case 3: WriteLights(w, out, scene.lights); break;
        case 4: WriteMaterials(w, out, scene.materials); break;
        case 5:
            w.I32(static_cast<int32_t>(scene.objects.size()));
            for (size_t i = 0; i < scene.objects.size(); ++i) WriteObject(w, out, i, scene.objects[i]);
            break;
        default: ADD_FAILURE() << "chunk type " << chunk.type << " needs raw contents";
        }
    }
    w.Close();
}

std::vector<File3dpChunk> DefaultChunks(const File3dpScene& scene) {
    std::vector<File3dpChunk> chunks;
    if (!scene.cameras.empty()) chunks.push_back({2, std::nullopt});
    if (!scene.lights.empty()) chunks.push_back({3, std::nullopt});
    if (!scene.materials.empty()) chunks.push_back({4, std::nullopt});
    if (!scene.objects.empty()) chunks.push_back({5, std::nullopt});
    return chunks;
}

// Writes the low `size` bytes of value, lowest first. ASSERT_LE returns from this function when
// the range reaches past the end, so the bytes stay as they were; the macro needs a function
// returning void.
void Put(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value, int size) {
    ASSERT_LE(offset + size, bytes.size()) << "patch at " << offset << " is outside the file";
    for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// The failure is not fatal: the caller goes on with offset 0, where the file chunk's own header
// starts.
uint64_t File3dpLayout::at(const std::string& name) const {
    const auto found = offsets.find(name);
    if (found == offsets.end()) {
        ADD_FAILURE() << "no record \"" << name << "\" in the built file";
        return 0;
    }
    return found->second;
}

// wideFaces affects the faces only: split records go by UsesWideSplits, which looks at the slot
// counts alone.
bool UsesWideForm(const FixtureMesh& mesh) { return mesh.wideFaces || UsesWideSplits(mesh); }

std::vector<uint8_t> Encode3dpFaceEntry(const FixtureFace& face, bool wide) {
    ByteWriter w;
    // Tag 1 is wide and 2 narrow, giving entries of 29 and 17 bytes; 0 is left for an empty slot.
    w.U8(wide ? 1 : 2);
    for (int k = 0; k < 3; ++k) {
        // References are slot + 1 with 0 for a boundary: neighbour 0 is stored as 1, and -1, like
        // any negative value, as 0.
        const uint32_t reference = face.neighbours[k] < 0 ? 0 : static_cast<uint32_t>(face.neighbours[k]) + 1;
        if (wide) {
            w.I32(face.corners[k]);
            w.U32(reference);
        } else {
            w.U16(static_cast<uint16_t>(face.corners[k]));
            w.U16(static_cast<uint16_t>(reference));
        }
    }
    w.U16(face.group);
    w.U16(face.material);
    return w.Take();
}

std::vector<uint8_t> Encode3dpSplitRecord(const FixtureSplit& split, bool wide) {
    const VertexSplit& r = split.record;
    ByteWriter w;
    w.I32(split.objectIndex);
    w.I32(split.groupIndex);
    w.U16(static_cast<uint16_t>(r.movedFaces.size()));
    w.U16(r.leftMaterial);
    w.U16(r.rightMaterial);
    w.U8(static_cast<uint8_t>(r.leftCorner));
    w.U8(static_cast<uint8_t>(r.rightCorner));
    w.F32(r.priority);
    w.F32(r.deltaTexCoord[0]);
    w.F32(r.deltaTexCoord[1]);
    w.V3(r.delta);
    auto index = [&](int32_t value) {
        if (wide) w.I32(value);
        else w.U16(static_cast<uint16_t>(value));
    };
    // The ten indices follow 40 bytes of head and other fields and take 20 bytes narrow or 40
    // wide, so a record with two moved faces is 64 bytes long narrow and 88 wide.
    for (int32_t value : {r.splitVertex, r.newVertex, r.leftVertex, r.rightVertex, r.leftFace, r.rightFace,
                          r.leftOuter[0], r.leftOuter[1], r.rightOuter[0], r.rightOuter[1]}) {
        index(value);
    }
    for (int32_t moved : r.movedFaces) index(moved);
    return w.Take();
}

std::vector<uint8_t> Build3dpFile(const File3dpScene& scene, File3dpLayout* layout) {
    if (layout != nullptr) *layout = File3dpLayout{};
    LayoutSink out{layout, {}};
    ByteWriter w;
    w.Open(kFileChunk);
    out.Mark("scene", w.size());
    // The length sits behind the two-byte type, and the header is not written yet, hence the + 2.
    out.Mark("scene.length", w.size() + 2);
    w.Open(kSceneChunk);
    w.V3(scene.boundsMin);
    w.V3(scene.boundsMax);
    out.Mark("flags", w.size());
    w.U8(scene.headlight);
    w.U8(scene.backfaceCulling);
    w.U8(scene.textureInterpolation);
    w.V3(scene.ambient);
    w.V3(scene.background);
    for (const File3dpChunk& chunk : scene.chunks.empty() ? DefaultChunks(scene) : scene.chunks)
        WriteSubChunk(w, out, scene, chunk);
    w.Raw(scene.sceneTail);
    w.Close();
    // Taken right after Close and before the split chunk: the scene chunk starts at 6, behind the
    // file chunk's header, so the rest of the size is its length, header included.
    if (layout != nullptr) layout->sceneChunkLength = w.size() - 6;

    out.Mark("splits", w.size());
    w.Open(kSplitChunk);
    w.I32(scene.totalSplits);
    for (size_t i = 0; i < scene.splits.size(); ++i) {
        const FixtureSplit& split = scene.splits[i];
        // A record may name an object that does not exist; it is then written narrow, and the
        // object list is not indexed.
        const bool known = split.objectIndex >= 0 && static_cast<size_t>(split.objectIndex) < scene.objects.size();
        const bool wide = known && UsesWideSplits(scene.objects[static_cast<size_t>(split.objectIndex)]);
        out.Mark("split " + std::to_string(i), w.size());
        w.Raw(Encode3dpSplitRecord(split, wide));
    }
    // Closes the split chunk and then the file chunk, whose length is therefore the size of the
    // whole file.
    w.Close();
    w.Close();
    return w.Take();
}

void PatchU8(std::vector<uint8_t>& bytes, uint64_t offset, uint8_t value) { Put(bytes, offset, value, 1); }
void PatchU16(std::vector<uint8_t>& bytes, uint64_t offset, uint16_t value) { Put(bytes, offset, value, 2); }
void PatchI32(std::vector<uint8_t>& bytes, uint64_t offset, int32_t value) {
    Put(bytes, offset, static_cast<uint32_t>(value), 4);
}
void PatchF32(std::vector<uint8_t>& bytes, uint64_t offset, float value) {
    Put(bytes, offset, std::bit_cast<uint32_t>(value), 4);
}

FixtureMesh TwoTriangleSquare(const std::string& name, bool texCoords) {
    FixtureMesh mesh;
    mesh.name = name;
    mesh.hasTexCoords = texCoords;
    mesh.vertices = {FixtureVertex{{0, 0, 0}, 0, 0}, FixtureVertex{{1, 0, 0}, 1, 0}, FixtureVertex{{0, 1, 0}, 0, 1},
                     FixtureVertex{{1, 1, 0}, 1, 1}};
    FixtureFace lower;
    lower.corners[0] = 0, lower.corners[1] = 1, lower.corners[2] = 2;
    lower.neighbours[1] = 1; // edge 1 -> 2
    FixtureFace upper;
    // Runs the shared edge the other way round, 2 to 1, so both triangles face +z; the four outer
    // edges keep -1.
    upper.corners[0] = 2, upper.corners[1] = 1, upper.corners[2] = 3;
    upper.neighbours[0] = 0; // edge 2 -> 1
    mesh.faces = {lower, upper};
    FixtureGroup group;
    group.faceCount = 2;
    group.vertexCount = 4;
    mesh.groups = {group};
    return mesh;
}

File3dpScene SmallFile3dpScene() {
    File3dpScene scene;
    scene.cameras.push_back(File3dpCamera{"front", {0, -5, 1}, {0, 0, 0}, 60.0f});
    scene.lights.push_back(File3dpLight{"lamp", 0, {1, 0.5f, 0.25f}, {2, 2, 2}, {}, 1, 1});
    File3dpMaterial material;
    material.name = "paint";
    material.parameters.diffuse[0] = 0.5f;
    material.parameters.shading = 3;
    std::strcpy(material.maps[0].fileName, "paint.wlm");
    material.maps[0].amount = 100;
    material.maps[0].uScale = 1.0f;
    material.maps[0].vScale = 1.0f;
    material.maps[0].textureIndex = 7;
    scene.materials.push_back(material);
    scene.objects.push_back(TwoTriangleSquare("square", true));
    return scene;
}

} // namespace vistrel::testing
