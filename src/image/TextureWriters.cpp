// TGA and WLM files from textures, and map textures beside a saved scene (see the header).

#include "image/TextureWriters.h"

#include "image/FileBeneathFolder.h"
#include "image/TextureOps.h"
#include "scene/MapNames.h"
#include "scene/SafeFileReplace.h"

#include <cstring>
#include <vector>

namespace vistrel {

namespace {

constexpr int32_t kTgaMaxDimension = 65535; // width and height are 16-bit fields
constexpr size_t kTgaHeaderSize = 18;

void PutLittle16(uint8_t* at, int32_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool CanWriteTga(const Texture& texture) {
    if (texture.bytesPerPixel != 1 && texture.bytesPerPixel != 3) return false;
    if (texture.width > kTgaMaxDimension || texture.height > kTgaMaxDimension) return false;
    return HasCompleteRows(texture);
}

// One image row as blue, green, red bytes.
void RowToBgr(const Texture& texture, int32_t r, std::vector<uint8_t>& out) {
    const uint8_t* row = texture.row(r);
    const size_t paletteEntries = texture.palette.size() / 3;
    for (int32_t x = 0; x < texture.width; ++x) {
        uint8_t* bgr = out.data() + static_cast<size_t>(x) * 3;
        if (texture.bytesPerPixel == 3) {
            const uint8_t* rgb = row + static_cast<size_t>(x) * 3;
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        } else if (row[x] < paletteEntries) {
            const uint8_t* rgb = texture.palette.data() + static_cast<size_t>(row[x]) * 3;
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        } else {
            // Without a palette (or past its end) the byte is a grey level.
            bgr[0] = bgr[1] = bgr[2] = row[x];
        }
    }
}

// The whole TGA file. Precondition: CanWriteTga(texture).
std::vector<uint8_t> TgaFileBytes(const Texture& texture) {
    const size_t rowBytes = static_cast<size_t>(texture.width) * 3;
    std::vector<uint8_t> file(kTgaHeaderSize + rowBytes * static_cast<size_t>(texture.height));
    uint8_t* header = file.data();
    header[2] = 2; // uncompressed true-colour
    PutLittle16(header + 12, texture.width);
    PutLittle16(header + 14, texture.height);
    header[16] = 24; // bits per pixel; descriptor 0: origin at the lower left, no alpha
    std::vector<uint8_t> line(rowBytes);
    uint8_t* at = file.data() + kTgaHeaderSize;
    for (int32_t r = texture.height - 1; r >= 0; --r, at += rowBytes) {
        RowToBgr(texture, r, line);
        std::memcpy(at, line.data(), rowBytes);
    }
    return file;
}

} // namespace

bool WriteTga(const Texture& texture, const std::string& path) {
    if (!CanWriteTga(texture)) return false;
    std::string error;
    return ReplaceFileWithBytes(path, TgaFileBytes(texture), error);
}

bool WriteRaw(const Texture& texture, const std::string& path) {
    if (texture.rawData.empty()) return false;
    std::string error;
    return ReplaceFileWithBytes(path, texture.rawData, error);
}

std::string MapTextureFileName(const MaterialMap& map, bool asTga) {
    std::string name(map.fileName, strnlen(map.fileName, sizeof map.fileName));
    for (char& c : name)
        if (c == '\\') c = '/';
    // Only the last part's extension: a dot in a folder name is not an extension. A name
    // whose extension is already the wanted one keeps its own spelling ("Tiles.WLM"), so
    // the saved scene, which names the map as it was, finds the file.
    const size_t lastPart = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < lastPart) return name;
    const std::string_view wanted = asTga ? "tga" : "wlm";
    if (SameNameIgnoringCase(std::string_view(name).substr(dot + 1), wanted)) return name;
    return name.substr(0, dot + 1) + std::string(wanted);
}

MapWriteResult WriteMapTexture(const Scene& scene, const std::string& directory, const MaterialMap& map, bool asTga,
                               std::string* why) {
    const Texture* texture = scene.textureOf(map);
    if (texture == nullptr || !map.used()) return MapWriteResult::NoTexture;
    if (!IsSafeMapName(std::string_view(map.fileName, strnlen(map.fileName, sizeof map.fileName))))
        return MapWriteResult::UnsafeName;
    if (asTga ? !CanWriteTga(*texture) : texture->rawData.empty()) return MapWriteResult::NothingToWrite;

    std::vector<uint8_t> tga;
    if (asTga) tga = TgaFileBytes(*texture);
    const std::span<const uint8_t> bytes = asTga ? std::span<const uint8_t>(tga) : std::span<const uint8_t>(texture->rawData);
    const BeneathWrite outcome = WriteNewFileBeneath(directory, MapTextureFileName(map, asTga), bytes);
    switch (outcome.result) {
    case BeneathWriteResult::Written: return MapWriteResult::Written;
    case BeneathWriteResult::ExistsSame: return MapWriteResult::AlreadyExists;
    case BeneathWriteResult::ExistsDifferent: return MapWriteResult::ExistsDifferent;
    case BeneathWriteResult::Failed: break;
    }
    if (why != nullptr) *why = outcome.error;
    return MapWriteResult::WriteFailed;
}

} // namespace vistrel
