// The 3DS chunk writer (see the header). Each Write... function writes one chunk with an
// open length, its data and sub-chunks, then patches the length it computed and returns
// it, so the caller adds it to the length of the chunk around it.

#include "export3ds/internal/C3dsWriter.h"

#include "export3ds/internal/Chunks3ds.h"
#include "export3ds/internal/Names3ds.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace vistrel {

namespace {

using namespace chunks3ds;

// The buffer is handed on once it holds 1 MiB. The size is looked at only after a whole material
// or mesh object, so the buffer can grow well past this.
constexpr size_t kFlushBytes = size_t{1} << 20;
constexpr double kDegreesPerRadian = 57.2957795130823;
constexpr uint16_t kFaceFlags = 7;         // all three edges visible
constexpr uint32_t kSmoothingGroup1 = 1;   // every face in smoothing group 1

// A colour component (0 .. 1) as a byte: trunc(0.5 + 255 c). Components outside 0 .. 1
// are held at the nearest end, so an overbright value stays bright rather than wrapping.
uint8_t ColorByte(float component) {
    // NaN becomes 0. A component of 0.5 gives 0.5 + 127.5 = 128, and 1 gives 255.5, cut to 255.
    const float clamped = std::isnan(component) ? 0.0f : std::fmin(std::fmax(component, 0.0f), 1.0f);
    return static_cast<uint8_t>(static_cast<int>(0.5f + 255.0f * clamped));
}

// A parameter (0 .. 1) as a percentage: trunc(100 v), held within int16.
uint16_t Percent(float fraction) {
    // The fraction is cut off, not rounded: 0.999 gives 99. NaN counts as 0, and the range is
    // enforced before the cast because converting a double that does not fit an int16 is
    // undefined. A negative percentage keeps its sign as two's complement bits.
    const double percent = std::isnan(fraction) ? 0.0 : std::trunc(100.0 * static_cast<double>(fraction));
    const double held = std::fmin(std::fmax(percent, -32768.0), 32767.0);
    return static_cast<uint16_t>(static_cast<int16_t>(held));
}

// A full cone angle in degrees from the cosine of half of it.
float ConeDegrees(float cosHalfAngle) {
    // Held within -1 .. 1 because acos gives NaN outside it, which a cosine rounded slightly above
    // 1 would trigger. NaN is taken as 1, a cone of 0 degrees. A cosine of 0.5 is a half angle of
    // 60 degrees, so 120 is returned.
    const double cosine = std::isnan(cosHalfAngle) ? 1.0 : std::fmin(std::fmax(cosHalfAngle, -1.0f), 1.0f);
    return static_cast<float>(2.0 * std::acos(cosine) * kDegreesPerRadian);
}

// The map's file name as the 3DS file names it: the texture beside it is a TGA file, so a
// last part ending in ".wlm" (any case) ends in ".tga" instead; other names are kept.
std::string MapFileName3ds(const MaterialMap& map) {
    std::string name(Name3ds(std::string_view(map.fileName, strnlen(map.fileName, sizeof map.fileName))));
    // Start of the part after the last slash of either kind, so that a dot in a folder name is not
    // taken for the start of an extension.
    const size_t lastPart = name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= lastPart && name.size() - dot == 4) {
        std::string extension = name.substr(dot + 1);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Both endings are four characters long, so the name keeps its length.
        if (extension == "wlm") name.replace(dot, std::string::npos, ".tga");
    }
    return name;
}

// The map chunks of a material entry in file order, and the map slot each holds.
struct MapChunk {
    uint16_t id;
    int slot;
};
constexpr MapChunk kMapChunks[] = {
    {kTextureMap, vistrel::kMapTexture},       {kSpecularMap, vistrel::kMapSpecular},
    {kOpacityMap, vistrel::kMapOpacity},       {kReflectionMap, vistrel::kMapReflection},
    {kBumpMap, vistrel::kMapBump},             {kSecondTextureMap, vistrel::kMapSecondTexture},
    {kShininessMap, vistrel::kMapShininess},   {kSelfIlluminationMap, vistrel::kMapSelfIllumination},
};

// Bytes WriteName will put for this name, its terminating zero included. Both go through Name3ds,
// which keeps a length written ahead of the name equal to what follows.
uint32_t NameBytes(std::string_view name) { return static_cast<uint32_t>(Name3ds(name).size()) + 1; }

} // namespace

// Bytes --------------------------------------------------------------------------------------

uint8_t* C3dsWriter::Grow(size_t count) {
    // Returns the start of the new bytes. The pointer holds only until the buffer next grows,
    // since resizing may move it, so callers fill their block before putting anything else.
    buffer_.resize(buffer_.size() + count);
    return buffer_.data() + buffer_.size() - count;
}

// Low byte first whatever the machine's own order: 0x1234 goes out as 34 12.
void C3dsWriter::Put16(uint16_t value) {
    uint8_t* at = Grow(2);
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void C3dsWriter::Put32(uint32_t value) {
    uint8_t* at = Grow(4);
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

void C3dsWriter::PutFloat(float value) {
    uint32_t bits;
    // Copies the bit pattern, so the float goes out in the same byte order as a 32-bit integer.
    std::memcpy(&bits, &value, sizeof bits);
    Put32(bits);
}

void C3dsWriter::PutVec3(Vec3 v) {
    PutFloat(v.x);
    PutFloat(v.y);
    PutFloat(v.z);
}

void C3dsWriter::Fail(std::string why) {
    // Only the first reason is kept; later failures do not replace it.
    if (!failed_) error_ = std::move(why);
    failed_ = true;
}

void C3dsWriter::Flush() {
    if (!failed_ && !buffer_.empty() && !output_.Append(buffer_.data(), buffer_.size()))
        Fail("the file could not be written completely");
    // Counted and cleared even after a failure. Positions handed out earlier still line up with
    // the buffer, and memory does not pile up while the rest of the scene is written to no effect.
    flushed_ += buffer_.size();
    buffer_.clear();
}

void C3dsWriter::FlushIfLarge() {
    if (buffer_.size() >= kFlushBytes) Flush();
}

// Returns the position of the length field, not of the chunk, ready for PatchLength. Callers that
// know the length ahead pass it and ignore the result; the others pass 0 and patch it later. A
// chunk's length includes its own header.
uint64_t C3dsWriter::WriteChunkHeader(uint16_t id, uint32_t length) {
    Put16(id);
    const uint64_t lengthPos = Position();
    Put32(length);
    return lengthPos;
}

// Takes 64 bits so that a total too large for the 32-bit field is seen here instead of being cut
// down to a wrong length.
void C3dsWriter::PatchLength(uint64_t position, uint64_t value) {
    if (value > std::numeric_limits<uint32_t>::max()) {
        Fail("the scene is too large for a 3DS file (a chunk would exceed 4 GiB)");
        return;
    }
    uint8_t bytes[4];
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(value >> (8 * k));
    // The field is either still in the buffer or already in the output, never split, because a
    // flush hands on the whole buffer and happens between finished chunks. With 1000 bytes
    // flushed, position 1010 is buffer offset 10. Lengths inside a material or object are patched
    // before its flush; the two outer chunks, open for the whole file, may need the overwrite.
    if (position >= flushed_) {
        std::memcpy(buffer_.data() + (position - flushed_), bytes, sizeof bytes);
    } else if (!failed_ && !output_.Overwrite(position, bytes, sizeof bytes)) {
        Fail("the file could not be written completely");
    }
}

// Returns the bytes written with the terminating zero, so an empty name still counts 1.
uint32_t C3dsWriter::WriteName(std::string_view name) {
    const std::string_view held = Name3ds(name);
    std::memcpy(Grow(held.size()), held.data(), held.size());
    Put8(0);
    return static_cast<uint32_t>(held.size()) + 1;
}

// File ---------------------------------------------------------------------------------------

void C3dsWriter::BeginFile(const std::vector<Material>& materials) {
    // Opens the two outer chunks and leaves both lengths at 0 until FinishFile, so this comes
    // first, then WriteObject for each piece, then FinishFile. From here on the running totals
    // must grow by exactly what is written.
    mainLengthPos_ = WriteChunkHeader(kMain, 0);
    mainLength_ = kHeaderBytes;
    WriteChunkHeader(kVersion, kInt32ChunkBytes);
    Put32(4);
    mainLength_ += kInt32ChunkBytes;
    dataLengthPos_ = WriteChunkHeader(kSceneData, 0);
    dataLength_ = kHeaderBytes;
    WriteChunkHeader(kMeshVersion, kInt32ChunkBytes);
    Put32(2);
    dataLength_ += kInt32ChunkBytes;
    dataLength_ += WriteMaterials(materials);
}

bool C3dsWriter::FinishFile(const std::vector<Camera>& cameras, const std::vector<Light>& lights) {
    for (const Light& light : lights) {
        const uint64_t lengthPos = WriteChunkHeader(kNamedObject, 0);
        const uint32_t length = kHeaderBytes + WriteName(light.name) + WriteLight(light);
        PatchLength(lengthPos, length);
        dataLength_ += length;
    }
    for (const Camera& camera : cameras) {
        const uint64_t lengthPos = WriteChunkHeader(kNamedObject, 0);
        const uint32_t length = kHeaderBytes + WriteName(camera.name) + WriteCamera(camera);
        PatchLength(lengthPos, length);
        dataLength_ += length;
    }
    // Lights and cameras were the last additions, so the scene data length is final now. It goes
    // into the main total only here, as one sum, before that length is patched in turn.
    PatchLength(dataLengthPos_, dataLength_);
    mainLength_ += dataLength_;
    PatchLength(mainLengthPos_, mainLength_);
    // Comes after the patches, so fields still in the buffer go out with their final values. The
    // result also covers failures from any earlier call, since a failure is never reset.
    Flush();
    return !failed_;
}

// Materials ----------------------------------------------------------------------------------

uint64_t C3dsWriter::WriteMaterials(const std::vector<Material>& materials) {
    uint64_t total = 0;
    // Starts at 1, as WriteMaterialGroups does, so every material named by a face list has an
    // entry here. An empty or one-entry table writes nothing.
    for (size_t m = 1; m < materials.size(); ++m) {
        total += WriteMaterial(materials[m]);
        FlushIfLarge();
    }
    return total;
}

uint32_t C3dsWriter::WriteMaterial(const Material& material) {
    const uint64_t lengthPos = WriteChunkHeader(kMaterial, 0);
    const uint32_t nameBytes = NameBytes(material.name);
    WriteChunkHeader(kMaterialName, kHeaderBytes + nameBytes);
    WriteName(material.name);
    WriteColorProperty(kMaterialAmbient, material.ambient);
    WriteColorProperty(kMaterialDiffuse, material.diffuse);
    WriteColorProperty(kMaterialSpecular, material.specular);
    WritePercentProperty(kMaterialShininess, material.shininess);
    WritePercentProperty(kMaterialShininessStrength, material.shininessStrength);
    WritePercentProperty(kMaterialTransparency, material.transparency);
    WritePercentProperty(kMaterialTransparencyFalloff, material.transparencyFalloff);
    WritePercentProperty(kMaterialReflectionBlur, material.reflectionBlur);
    WritePercentProperty(kMaterialSelfIllumination, material.selfIllumination);
    WriteChunkHeader(kMaterialShading, kShadingBytes);
    Put16(static_cast<uint16_t>(material.shading));

    // The results of the property calls above are not added up: kMaterialFixedBytes has to stand
    // for this chunk's header, the colours, the percentages and the shading. A property added or
    // dropped above needs that constant changed too. Only the name and the maps vary in size.
    uint32_t length = kMaterialFixedBytes + kHeaderBytes + nameBytes;
    for (const MapChunk& chunk : kMapChunks) length += WriteMap(chunk.id, material.maps[chunk.slot]);
    PatchLength(lengthPos, length);
    return length;
}

uint32_t C3dsWriter::WriteColorProperty(uint16_t id, const float rgb[3]) {
    // A colour is a chunk within a chunk; both sizes are fixed, so both lengths are written at
    // once with nothing to patch.
    WriteChunkHeader(id, kColorPropertyBytes);
    WriteChunkHeader(kColor24, kColorChunkBytes);
    for (int k = 0; k < 3; ++k) Put8(ColorByte(rgb[k]));
    return kColorPropertyBytes;
}

uint32_t C3dsWriter::WritePercentProperty(uint16_t id, float fraction) {
    WriteChunkHeader(id, kPercentPropertyBytes);
    WriteChunkHeader(kPercent, kPercentChunkBytes);
    Put16(Percent(fraction));
    return kPercentPropertyBytes;
}

uint32_t C3dsWriter::WriteFloatChunk(uint16_t id, float value) {
    WriteChunkHeader(id, kHeaderBytes + 4);
    PutFloat(value);
    return kHeaderBytes + 4;
}

uint32_t C3dsWriter::WriteMap(uint16_t id, const MaterialMap& map) {
    // An unused slot leaves no chunk and adds 0 to the material's length.
    if (!map.used()) return 0;
    const std::string fileName = MapFileName3ds(map);
    const uint64_t lengthPos = WriteChunkHeader(id, 0);
    WriteChunkHeader(kPercent, kPercentChunkBytes);
    Put16(static_cast<uint16_t>(map.amount)); // the amount is a percentage already
    // Measured on the name after its extension was changed, which is the one written below.
    const uint32_t nameBytes = NameBytes(fileName);
    WriteChunkHeader(kMapFileName, kHeaderBytes + nameBytes);
    WriteName(fileName);
    WriteChunkHeader(kMapTiling, kHeaderBytes + 2);
    Put16(map.tiling);
    WriteFloatChunk(kMapBlur, map.blur);
    WriteFloatChunk(kMapUScale, map.uScale);
    WriteFloatChunk(kMapVScale, map.vScale);
    WriteFloatChunk(kMapUOffset, map.uOffset);
    // 3DS turns the other way about v and the rotation.
    WriteFloatChunk(kMapVOffset, -map.vOffset);
    WriteFloatChunk(kMapRotation, -map.rotation);
    // With an empty file name nameBytes is 1 and the length is just kMapFixedBytes: the constant
    // already counts the terminating zero, so it is taken off here.
    const uint32_t length = kMapFixedBytes + nameBytes - 1;
    PatchLength(lengthPos, length);
    return length;
}

// Mesh objects -------------------------------------------------------------------------------

void C3dsWriter::WriteObject(std::string_view name, const MeshPiece3ds& piece, const std::vector<Material>& materials) {
    // Three levels deep: the named object holds the mesh, and the mesh holds its lists. Lengths
    // are settled from the inside out, because each one is part of the sum around it. The flush
    // waits until the end, while both length fields are still in the buffer to be patched.
    const uint64_t objectLengthPos = WriteChunkHeader(kNamedObject, 0);
    const uint32_t nameBytes = WriteName(name);
    const uint64_t meshLengthPos = WriteChunkHeader(kTriangleMesh, 0);
    uint32_t meshLength = kHeaderBytes + WriteVertices(piece);
    if (!piece.texCoords.empty()) meshLength += WriteTexCoords(piece);
    meshLength += WriteFaces(piece, materials);
    PatchLength(meshLengthPos, meshLength);
    const uint32_t objectLength = kHeaderBytes + nameBytes + meshLength;
    PatchLength(objectLengthPos, objectLength);
    dataLength_ += objectLength;
    FlushIfLarge();
}

uint32_t C3dsWriter::WriteVertices(const MeshPiece3ds& piece) {
    const uint32_t count = static_cast<uint32_t>(piece.vertexCount());
    // The count takes 2 bytes and each position three 4-byte floats, so 100 vertices need 1202
    // bytes after the header. The count field has 16 bits, so a piece must hold at most 65535
    // vertices.
    const uint32_t length = kHeaderBytes + 2 + 12 * count;
    WriteChunkHeader(kVertexList, length);
    Put16(static_cast<uint16_t>(count));
    // Room for the whole list at once, as the loop below grows the buffer four bytes at a time.
    buffer_.reserve(buffer_.size() + 12 * size_t{count});
    for (const Vec3& position : piece.positions) PutVec3(position);
    return length;
}

uint32_t C3dsWriter::WriteTexCoords(const MeshPiece3ds& piece) {
    // Driven by the vertex count, not by the size of texCoords, which must therefore hold two
    // floats for every vertex.
    const uint32_t count = static_cast<uint32_t>(piece.vertexCount());
    const uint32_t length = kHeaderBytes + 2 + 8 * count;
    WriteChunkHeader(kTexCoordList, length);
    Put16(static_cast<uint16_t>(count));
    buffer_.reserve(buffer_.size() + 8 * size_t{count});
    for (size_t v = 0; v < count; ++v) {
        PutFloat(piece.texCoords[2 * v]);
        // Negated like the v offset in WriteMap, so coordinates and offset turn the same way.
        PutFloat(-piece.texCoords[2 * v + 1]);
    }
    return length;
}

uint32_t C3dsWriter::WriteFaces(const MeshPiece3ds& piece, const std::vector<Material>& materials) {
    const uint32_t count = static_cast<uint32_t>(piece.faceCount());
    // The smoothing and material groups are sub-chunks of the face list, so its length is known
    // only after they are written and is patched in.
    const uint64_t lengthPos = WriteChunkHeader(kFaceList, 0);
    Put16(static_cast<uint16_t>(count));
    // One block for all faces, 8 bytes each: three corner indices and the edge flags, 16 bits
    // apiece. It is filled completely before the sub-chunks grow the buffer and may move it.
    uint8_t* at = Grow(8 * size_t{count});
    for (size_t f = 0; f < count; ++f, at += 8) {
        const uint16_t values[4] = {piece.corners[3 * f], piece.corners[3 * f + 1], piece.corners[3 * f + 2], kFaceFlags};
        for (int k = 0; k < 4; ++k) {
            at[2 * k] = static_cast<uint8_t>(values[k]);
            at[2 * k + 1] = static_cast<uint8_t>(values[k] >> 8);
        }
    }
    const uint32_t length =
        kHeaderBytes + 2 + 8 * count + WriteSmoothingGroups(piece) + WriteMaterialGroups(piece, materials);
    PatchLength(lengthPos, length);
    return length;
}

uint32_t C3dsWriter::WriteSmoothingGroups(const MeshPiece3ds& piece) {
    const uint32_t count = static_cast<uint32_t>(piece.faceCount());
    const uint32_t length = kHeaderBytes + 4 * count;
    WriteChunkHeader(kSmoothingGroups, length);
    uint8_t* at = Grow(4 * size_t{count});
    for (size_t f = 0; f < count; ++f, at += 4) {
        // The groups of a face are a 32-bit mask, low byte first, so group 1 is the bytes 1, 0, 0,
        // 0.
        at[0] = static_cast<uint8_t>(kSmoothingGroup1);
        at[1] = at[2] = at[3] = 0;
    }
    return length;
}

// One face list per material from the second on that the piece uses, in material order;
// the first material is the default one, which the file does not hold.
uint32_t C3dsWriter::WriteMaterialGroups(const MeshPiece3ds& piece, const std::vector<Material>& materials) {
    // The lists are a member so that their memory is reused from piece to piece; they are emptied
    // here because they still hold the previous piece's faces.
    facesOfMaterial_.resize(materials.size());
    for (std::vector<uint16_t>& faces : facesOfMaterial_) faces.clear();
    for (size_t f = 0; f < piece.faceCount(); ++f) {
        const uint16_t material = piece.materials[f];
        // A face of material 0, or of an index outside the table, goes in no list. The others are
        // gathered in one pass, so each list is in rising face order.
        if (material > 0 && material < materials.size()) facesOfMaterial_[material].push_back(static_cast<uint16_t>(f));
    }
    uint32_t total = 0;
    for (size_t m = 1; m < materials.size(); ++m) {
        const std::vector<uint16_t>& faces = facesOfMaterial_[m];
        if (faces.empty()) continue;
        // Header, name, a 2-byte count and 2 bytes per face. A name taking 4 bytes and 3 faces
        // give 6 + 4 + 2 + 6 = 18.
        const uint32_t length = kHeaderBytes + NameBytes(materials[m].name) + 2 + 2 * static_cast<uint32_t>(faces.size());
        WriteChunkHeader(kFaceMaterials, length);
        WriteName(materials[m].name);
        Put16(static_cast<uint16_t>(faces.size()));
        for (const uint16_t face : faces) Put16(face);
        total += length;
    }
    return total;
}

// Lights and cameras -------------------------------------------------------------------------

uint32_t C3dsWriter::WriteLight(const Light& light) {
    // Any type other than a spot is written as a plain omni light. A spot is the same chunk with a
    // sub-chunk inside it, so the outer length has to include kSpotBytes from the start.
    const bool spot = light.type == kSpotLight;
    const uint32_t length = kOmniLightBytes + (spot ? kSpotBytes : 0);
    WriteChunkHeader(chunks3ds::kLight, length);
    PutVec3(light.position);
    WriteChunkHeader(kColor24, kColorChunkBytes);
    Put8(ColorByte(light.color.x));
    Put8(ColorByte(light.color.y));
    Put8(ColorByte(light.color.z));
    if (spot) {
        WriteChunkHeader(chunks3ds::kSpot, kSpotBytes);
        PutVec3(light.target);
        // The scene keeps cosines of half angles, while the file gets full cones in degrees,
        // hotspot first and then falloff.
        PutFloat(ConeDegrees(light.cosHotspot));
        PutFloat(ConeDegrees(light.cosFalloff));
    }
    return length;
}

uint32_t C3dsWriter::WriteCamera(const Camera& camera) {
    // The size is fixed: two points, the bank and the field of view make eight floats, 32 bytes
    // after the header. kCameraBytes must match if a field is added.
    WriteChunkHeader(chunks3ds::kCamera, kCameraBytes);
    PutVec3(camera.eye);
    PutVec3(camera.target);
    PutFloat(0.0f); // bank
    // Goes out as stored, without the conversion the light cones need.
    PutFloat(camera.fov);
    return kCameraBytes;
}

} // namespace vistrel
