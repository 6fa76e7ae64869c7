/*
 * Reads one plain form of PLY file into arrays and returns nothing as soon as the file departs
 * from it. The header is taken as text, ParseHeader turns it into counts and byte offsets, and
 * ReadBinaryPly holds these against the file's length before it sizes any array. The vertex
 * records and then the face records are each read in one block and unpacked. The header text is
 * kept in Layout because StandIn builds its small file from it at the end.
 */
#include "authoring/BinaryPly.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace vistrel {
namespace {

// Stops the search for the header's end in a file that has none. The size is tested before each
// read, so the text can exceed this by one piece of a line.
constexpr size_t kMostHeaderBytes = 64 * 1024;

// Where each property the reader takes sits in a vertex record (-1: absent).
struct VertexLayout {
    // Offsets are in bytes from the start of a record. The -1 also means "not named yet", which is
    // how PlaceVertexProperty notices a repeated property.
    int x = -1, y = -1, z = -1, nx = -1, ny = -1, nz = -1, u = -1, v = -1;
    int stride = 0;
};

struct Layout {
    uint64_t vertexCount = 0, faceCount = 0;
    VertexLayout vertex;
    size_t headerBytes = 0;
    std::string header; // the header text, for the stand-in
};

bool IsFloatType(const std::string& type) { return type == "float" || type == "float32"; }

// Sets the offset of a property the reader takes; false for any other property.
bool PlaceVertexProperty(const std::string& name, int offset, VertexLayout& layout) {
    // The names for a texture coordinate share a slot, so a file with both "u" and "s" is refused
    // as naming it twice.
    int* slot = name == "x"    ? &layout.x
                : name == "y"  ? &layout.y
                : name == "z"  ? &layout.z
                : name == "nx" ? &layout.nx
                : name == "ny" ? &layout.ny
                : name == "nz" ? &layout.nz
                : (name == "u" || name == "s" || name == "texture_u" || name == "texture_s") ? &layout.u
                : (name == "v" || name == "t" || name == "texture_v" || name == "texture_t") ? &layout.v
                                                                                              : nullptr;
    if (slot == nullptr || *slot >= 0) return false; // unknown, or named twice
    *slot = offset;
    return true;
}

// The header, when it describes the plain layout; nothing for anything else.
std::optional<Layout> ParseHeader(const std::string& text, size_t headerBytes) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "ply") return std::nullopt;
    if (!std::getline(lines, line) || line != "format binary_little_endian 1.0") return std::nullopt;
    Layout layout;
    layout.headerBytes = headerBytes;
    layout.header = text;
    enum class Element { None, Vertex, Face } element = Element::None;
    bool sawVertex = false, sawFace = false, faceList = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "comment" || keyword == "obj_info") continue;
        if (keyword == "end_header") break;
        if (keyword == "element") {
            std::string name;
            uint64_t count = 0;
            if (!(words >> name >> count)) return std::nullopt;
            // The vertex element must come first and each element once, because the body is read
            // as all vertices followed by all faces.
            if (name == "vertex" && !sawVertex && !sawFace) {
                element = Element::Vertex;
                sawVertex = true;
                layout.vertexCount = count;
            } else if (name == "face" && sawVertex && !sawFace) {
                element = Element::Face;
                sawFace = true;
                layout.faceCount = count;
            } else {
                return std::nullopt;
            }
        } else if (keyword == "property" && element == Element::Vertex) {
            std::string type, name;
            if (!(words >> type >> name) || !IsFloatType(type)) return std::nullopt;
            // The stride so far is the new property's offset: x, y, z, u, v land at 0, 4, 8, 12
            // and 16, and the stride ends at 20.
            if (!PlaceVertexProperty(name, layout.vertex.stride, layout.vertex)) return std::nullopt;
            layout.vertex.stride += 4;
        } else if (keyword == "property" && element == Element::Face && !faceList) {
            std::string list, countType, indexType, name;
            if (!(words >> list >> countType >> indexType >> name) || list != "list") return std::nullopt;
            if (countType != "uchar" && countType != "uint8") return std::nullopt;
            // Unsigned indices are read as signed ones too; a value too large for int32_t turns
            // negative and fails the range check in ReadBinaryPly.
            if (indexType != "int" && indexType != "int32" && indexType != "uint" && indexType != "uint32") return std::nullopt;
            if (name != "vertex_indices" && name != "vertex_index") return std::nullopt;
            faceList = true;
        } else {
            return std::nullopt;
        }
    }
    const VertexLayout& v = layout.vertex;
    // Normals and texture coordinates must be complete or absent, so nx without nz is refused.
    // ReadBinaryPly relies on this when it tests only `nx` and `u`.
    const bool normals = v.nx >= 0 && v.ny >= 0 && v.nz >= 0, noNormals = v.nx < 0 && v.ny < 0 && v.nz < 0;
    const bool uv = v.u >= 0 && v.v >= 0, noUv = v.u < 0 && v.v < 0;
    if (!sawFace || !faceList || v.x < 0 || v.y < 0 || v.z < 0 || !(normals || noNormals) || !(uv || noUv)) return std::nullopt;
    if (layout.vertexCount < 3 || layout.faceCount == 0) return std::nullopt;
    return layout;
}

// The header and where it ends; nothing when the file does not start with one.
std::optional<std::string> ReadHeader(std::FILE* file, size_t& headerBytes) {
    std::string text;
    char line[1024];
    while (text.size() < kMostHeaderBytes && std::fgets(line, sizeof line, file) != nullptr) {
        text += line;
        // The newline is part of the match, so `headerBytes` is the offset of the first body byte.
        // A header with CRLF line ends never matches.
        if (std::strcmp(line, "end_header\n") == 0) {
            headerBytes = text.size();
            return text;
        }
    }
    return std::nullopt;
}

float FloatAt(const uint8_t* record, int offset) {
    float value;
    std::memcpy(&value, record + offset, sizeof value); // the file and this machine are little-endian
    return value;
}

int32_t IndexAt(const uint8_t* bytes) {
    int32_t value;
    // A copy is needed because the indices follow a one-byte count and so are not aligned for an
    // int32_t.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The stand-in: the header with three vertices and one face, all zero but the face's corners.
std::string StandIn(const Layout& layout) {
    std::string header;
    std::istringstream lines(layout.header);
    for (std::string line; std::getline(lines, line);) {
        // Only the two counts change; the properties stay, so the records appended below still fit
        // the header.
        if (line.rfind("element vertex ", 0) == 0) line = "element vertex 3";
        else if (line.rfind("element face ", 0) == 0) line = "element face 1";
        header += line + "\n";
    }
    header.append(static_cast<size_t>(layout.vertex.stride) * 3, '\0');
    // One count byte and three little-endian indices, 0, 1 and 2, make the 13 bytes of a triangle.
    const uint8_t face[13] = {3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    header.append(reinterpret_cast<const char*>(face), sizeof face);
    return header;
}

} // namespace

std::optional<BinaryPlyMesh> ReadBinaryPly(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return std::nullopt;
    size_t headerBytes = 0;
    const std::optional<std::string> header = ReadHeader(file.get(), headerBytes);
    if (!header) return std::nullopt;
    const std::optional<Layout> layout = ParseHeader(*header, headerBytes);
    if (!layout) return std::nullopt;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
    const long end = std::ftell(file.get());
    if (end < 0 || std::fseek(file.get(), static_cast<long>(headerBytes), SEEK_SET) != 0) return std::nullopt;
    // Every face a triangle: the file holds exactly the records the header announces.
    const uint64_t stride = static_cast<uint64_t>(layout->vertex.stride);
    const uint64_t body = static_cast<uint64_t>(end) - headerBytes;
    // The divisions come first so that the products cannot overflow. Four vertices of 12 bytes and
    // two triangles must make exactly 48 + 26 = 74 bytes; a quad in place of one triangle would
    // make 78.
    if (layout->vertexCount > body / stride || layout->faceCount > body / 13 ||
        layout->vertexCount * stride + layout->faceCount * 13 != body || layout->vertexCount > INT32_MAX)
        return std::nullopt;

    BinaryPlyMesh mesh;
    const size_t vertices = static_cast<size_t>(layout->vertexCount), faces = static_cast<size_t>(layout->faceCount);
    std::vector<uint8_t> bytes(vertices * static_cast<size_t>(stride));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
    const VertexLayout& at = layout->vertex;
    mesh.positions.resize(vertices);
    if (at.nx >= 0) mesh.normals.resize(vertices);
    if (at.u >= 0) mesh.texCoords.resize(vertices);
    for (size_t i = 0; i < vertices; ++i) {
        const uint8_t* record = bytes.data() + i * static_cast<size_t>(stride);
        mesh.positions[i] = {FloatAt(record, at.x), FloatAt(record, at.y), FloatAt(record, at.z)};
        if (at.nx >= 0) mesh.normals[i] = {FloatAt(record, at.nx), FloatAt(record, at.ny), FloatAt(record, at.nz)};
        if (at.u >= 0) mesh.texCoords[i] = {FloatAt(record, at.u), FloatAt(record, at.v)};
    }
    // The vertex read ended exactly where the faces begin, so no seek is needed before the buffer
    // is used again.
    bytes.resize(faces * 13);
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
    mesh.triangles.resize(faces);
    for (size_t f = 0; f < faces; ++f) {
        const uint8_t* record = bytes.data() + f * 13;
        // The length alone does not prove that every face is a triangle: a face of two corners (9
        // bytes) and a quad (17) take the same 26 bytes as two triangles.
        if (record[0] != 3) return std::nullopt;
        for (int k = 0; k < 3; ++k) {
            const int32_t index = IndexAt(record + 1 + 4 * k);
            if (index < 0 || static_cast<size_t>(index) >= vertices) return std::nullopt;
            mesh.triangles[f][k] = index;
        }
    }
    mesh.standIn = StandIn(*layout);
    return mesh;
}

} // namespace vistrel
