#include "download/TexturePathProperty.h"

#include "download/DownloadOwner.h"
#include "host/Host.h"
#include "image/TextureOps.h"
#include "image/WlmByteSource.h"
#include "image/WlmDecoder.h"
#include "image/YiqColour.h"
#include "scene/MapNames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {

namespace {

constexpr uint8_t kNeutralGrey = 127; // Y, I and Q of mid grey
constexpr int32_t kGlCopySize = 64;   // the OpenGL copy is 64 x 64 (or smaller images kept)

// The map slot a reference names, or null when the scene no longer has it.
MaterialMap* MapAt(Scene& scene, MapSlotRef ref) {
    if (ref.materialIndex < 0 || ref.materialIndex >= scene.materialCount()) return nullptr;
    if (ref.slot < 0 || ref.slot >= kMapSlotCount) return nullptr;
    return &scene.materials[static_cast<size_t>(ref.materialIndex)].maps[ref.slot];
}

std::string MapFileNameAt(Scene& scene, MapSlotRef ref) {
    const MaterialMap* map = MapAt(scene, ref);
    if (map == nullptr) return {};
    return std::string(map->fileName, strnlen(map->fileName, sizeof map->fileName));
}

Texture* TextureAt(Scene& scene, int32_t index) {
    if (index < 0 || index >= scene.textureCount()) return nullptr;
    return &scene.textures[static_cast<size_t>(index)];
}

} // namespace

CTexturePathProperty::CTexturePathProperty(DownloadOwner& owner, std::string pathName, MapSlotRef mapSlot,
                                           uint64_t generation, uint32_t stopMessage)
    : owner_(owner), pathName_(std::move(pathName)), mapSlot_(mapSlot), generation_(generation),
      stopMessage_(stopMessage), mapFileName_(MapFileNameAt(owner.scene(), mapSlot)) {}

CTexturePathProperty::~CTexturePathProperty() = default;

void CTexturePathProperty::Open() { transfer_ = owner_.host().openDownload(pathName_, *this); }

void CTexturePathProperty::OnDataAvailable(uint64_t, uint32_t flags) {
    const bool lastData = (flags & BSCF_LASTDATANOTIFICATION) != 0;
    if (state_ == TextureStreamState::AwaitingHeader) ReadHeader(lastData);
    // The file is decoded once, when all of it is in: levels arrive front to back, but the
    // picture is shown only complete. No valid file with this header is longer than
    // mostBytes_, so a body that grows past it is decoded there too: the file is either in
    // by then, and whatever follows it is dropped, or it is refused. Either way the
    // transfer stops (WantsMoreData).
    if (state_ == TextureStreamState::HeaderRead && (lastData || cache().GetLength() > mostBytes_)) DecodeTexture();
}

// The header is read once its 40 bytes are in (or the file ended before that). Its sizes
// are checked against each other and against the size cap before any pixel is allocated.
void CTexturePathProperty::ReadHeader(bool lastData) {
    if (cache().GetLength() < kWlmHeaderSize && !lastData) return;
    WlmByteSource source(cache().bytes());
    WlmError error;
    if (!ReadWlmHeader(source, header_, error)) {
        Refuse(error);
        return;
    }
    mostBytes_ = std::min(WlmFileSizeBound(header_), owner_.host().downloadLimits().maxKeptBytes);
    CreateGreyTexture();
}

// The texture exists from its header on, so the map slot can point at it at once. It has
// the header's size but no pixel rows yet: it is drawn untextured (grey to the raytracer)
// until its data is in, and a header alone costs no image memory.
void CTexturePathProperty::CreateGreyTexture() {
    Scene& scene = owner_.scene();
    textureIndex_ = scene.textureCount();
    scene.textures.emplace_back();
    Texture& texture = scene.textures.back();
    texture.name = pathName_;
    texture.width = header_.width;
    texture.height = header_.height;
    texture.bytesPerPixel = 3;
    SetMapTextureIndex(textureIndex_);
    state_ = TextureStreamState::HeaderRead;
}

// The image memory is taken once the whole file is in and can hold the levels it claims.
bool CTexturePathProperty::AllocateImage(Texture& texture) {
    WlmError error;
    if (!CheckWlmLevelsCanFit(header_, cache().bytes().subspan(kWlmHeaderSize), error)) {
        Refuse(error);
        return false;
    }
    if (!Allocate(texture, header_.width, header_.height)) {
        Refuse(WlmError{WlmProblem::CannotAllocateImage,
                        {std::to_string(header_.width), std::to_string(header_.height)}, 8, -1});
        return false;
    }
    Fill(texture, kNeutralGrey);
    return true;
}

void CTexturePathProperty::DecodeTexture() {
    state_ = TextureStreamState::Finished;
    Texture* texture = TextureAt(owner_.scene(), textureIndex_);
    if (texture == nullptr || !AllocateImage(*texture)) return;

    WlmByteSource source(cache().bytes(), kWlmHeaderSize);
    WlmDecodeState decoding(header_);
    WlmError error;
    if (!DecodeWlmLevels(*texture, source, decoding, error)) {
        // No rows and no file bytes are kept, so the texture is drawn untextured and a
        // save does not copy a broken file.
        std::vector<uint8_t>().swap(texture->pixels);
        Refuse(error);
        return;
    }
    // The file ends where its last level does.
    const auto fileBytes = cache().bytes().first(static_cast<size_t>(source.position()));
    texture->rawData.assign(fileBytes.begin(), fileBytes.end());
    ConvertYiqToRgb(*texture);
    Resample(*texture, kGlCopySize, kGlCopySize);
    owner_.InvalidateControl();
    owner_.SetModifiedFlag();
}

void CTexturePathProperty::SetMapTextureIndex(int32_t index) {
    MaterialMap* map = MapAt(owner_.scene(), mapSlot_);
    if (map == nullptr || MapFileNameAt(owner_.scene(), mapSlot_) != mapFileName_) return; // renamed since
    map->textureIndex = index;
}

// The file is given up: whatever else arrives is ignored. The decoder's own reason goes
// with the report, for the control to word.
void CTexturePathProperty::Refuse(const WlmError& error) {
    state_ = TextureStreamState::Finished;
    std::vector<std::string> details{pathName_, std::to_string(error.offset)};
    if (error.level >= 0) details.push_back(std::to_string(error.level));
    owner_.ReportProblem({error.level < 0 ? StreamProblem::TextureHeaderRefused : StreamProblem::TextureLevelRefused,
                          std::move(details), error});
}

void CTexturePathProperty::OnStopBinding(int32_t result, const std::string& errorText) {
    if (result != 0) owner_.ReportProblem({StreamProblem::TextureDownloadFailed, {pathName_, errorText}});
    // A texture whose last data never came stays grey, without the OpenGL copy.
    state_ = TextureStreamState::Finished;
    stopped_ = true;
    owner_.PostOwnMessage(stopMessage_, generation_);
}

std::unique_ptr<CTexturePathProperty> StartTextureDownload(DownloadOwner& owner, const std::string& path,
                                                           MapSlotRef mapSlot, uint64_t generation,
                                                           uint32_t stopMessage) {
    MaterialMap* map = MapAt(owner.scene(), mapSlot);
    if (map == nullptr) return nullptr;
    map->textureIndex = -1;
    // Only WLM files become textures; a map naming any other kind of file stays untextured.
    if (!HasWlmExtension(path)) return nullptr;
    const Scene& scene = owner.scene();
    for (int32_t i = 0; i < scene.textureCount(); ++i) {
        if (SameNameIgnoringCase(scene.textures[static_cast<size_t>(i)].name, path)) {
            map->textureIndex = i; // shared: one texture for every map naming this file
            return nullptr;
        }
    }
    auto download = std::make_unique<CTexturePathProperty>(owner, path, mapSlot, generation, stopMessage);
    download->Open();
    return download;
}

} // namespace vistrel
