#pragma once
// Writes the chunk tree of a 3D Studio file front to back in one pass: every chunk's
// length is computed by the code that writes it and filled into the length field it
// left open. Bytes are gathered in a buffer and handed to the output in large pieces;
// a length field that has left the buffer already is patched in the output.
//
// File layout: 0x4D4D { 0x0002 version 4, 0x3D3D { 0x3D3E mesh version 2, materials,
// mesh objects, lights, cameras } }. There is no keyframer section.

#include "export3ds/C3dsOutput.h"
#include "export3ds/internal/MeshPieces.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

class C3dsWriter {
public:
    explicit C3dsWriter(C3dsOutput& output) : output_(output) {}
    C3dsWriter(const C3dsWriter&) = delete;
    C3dsWriter& operator=(const C3dsWriter&) = delete;

    // Opens the main and scene data chunks, writes the two version chunks and a material
    // entry for every material but the first (the scene's default material).
    void BeginFile(const std::vector<Material>& materials);

    // One mesh object: a 0x4000 chunk named `name` (at most ten bytes, see Names3ds.h)
    // with its vertices, texture coordinates when the piece has them (v negated, since a
    // 3DS v grows upward), faces, smoothing groups, and one face list per material from
    // the second on that the piece's faces use.
    void WriteObject(std::string_view name, const MeshPiece3ds& piece, const std::vector<Material>& materials);

    // The lights and then the cameras, each a 0x4000 chunk; then the lengths of the scene
    // data and main chunks, and the buffered bytes go to the output. False when a write
    // failed or the file would exceed the 4 GiB a 3DS length can count; `error` says so.
    bool FinishFile(const std::vector<Camera>& cameras, const std::vector<Light>& lights);
    const std::string& error() const { return error_; }

    // The chunk's header with `length`; returns the position of its length field.
    uint64_t WriteChunkHeader(uint16_t id, uint32_t length);
    // Writes `value` into the length field at `position`.
    void PatchLength(uint64_t position, uint64_t value);

private:
    uint64_t WriteMaterials(const std::vector<Material>& materials); // returns the total length
    uint32_t WriteMaterial(const Material& material);
    uint32_t WriteMap(uint16_t id, const MaterialMap& map); // 0, and nothing written, for an empty slot
    uint32_t WriteName(std::string_view name);              // the name and its NUL; returns their length
    uint32_t WriteVertices(const MeshPiece3ds& piece);
    uint32_t WriteTexCoords(const MeshPiece3ds& piece);
    uint32_t WriteFaces(const MeshPiece3ds& piece, const std::vector<Material>& materials);
    uint32_t WriteSmoothingGroups(const MeshPiece3ds& piece);
    uint32_t WriteMaterialGroups(const MeshPiece3ds& piece, const std::vector<Material>& materials);
    uint32_t WriteLight(const Light& light);   // the body chunk; returns its length
    uint32_t WriteCamera(const Camera& camera); // the body chunk; returns its length
    uint32_t WriteColorProperty(uint16_t id, const float rgb[3]);
    uint32_t WritePercentProperty(uint16_t id, float fraction);
    uint32_t WriteFloatChunk(uint16_t id, float value);

    void Put8(uint8_t value) { buffer_.push_back(value); }
    void Put16(uint16_t value);
    void Put32(uint32_t value);
    void PutFloat(float value);
    void PutVec3(Vec3 v);
    uint8_t* Grow(size_t count); // `count` more bytes at the end of the buffer

    uint64_t Position() const { return flushed_ + buffer_.size(); }
    void FlushIfLarge();
    void Flush();
    void Fail(std::string why);

    C3dsOutput& output_;
    std::vector<uint8_t> buffer_; // the bytes after the first `flushed_` of the file
    uint64_t flushed_ = 0;
    uint64_t mainLength_ = 0;
    uint64_t mainLengthPos_ = 0;
    uint64_t dataLength_ = 0;
    uint64_t dataLengthPos_ = 0;
    // Face numbers of one material's faces in the piece being written, by material.
    std::vector<std::vector<uint16_t>> facesOfMaterial_;
    bool failed_ = false;
    std::string error_;
};

} // namespace vistrel
