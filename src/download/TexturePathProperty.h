#pragma once
// CTexturePathProperty watches the download of one WLM texture file for a material's map
// slot. Once the 40-byte header is in, it appends a texture of the header's size, still
// without pixels (grey), to the scene and points the map slot at it; once the whole file
// is in, it allocates the image, decodes every level, keeps the file's bytes for saving,
// converts to RGB and makes the small copy OpenGL draws. A body that grows longer than
// any valid file with its header (or than the host's limit) is decoded at that point and
// the transfer stopped. Its stop is posted to the owner as message 0x403.
//
// Everything it touches in the scene is held by index (the material, the map slot, the
// texture), never by address: the texture array grows while downloads run, and the
// owner may drop the scene. A file that is refused (not WLM, a bad header, a malformed
// level) is reported with the texture's path, the byte offset and the level; the
// texture then stays grey, without the OpenGL copy, and is drawn untextured.

#include "host/DownloadSink.h"
#include "host/Host.h"
#include "image/WlmFormat.h"
#include "scene/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vistrel {

class DownloadHandle;
class DownloadOwner;

// A map slot of a material, by index: scene.materials[materialIndex].maps[slot].
struct MapSlotRef {
    int32_t materialIndex = -1;
    int32_t slot = -1;
};

enum class TextureStreamState : int32_t {
    AwaitingHeader = 0, // no valid header yet
    HeaderRead = 1,     // the grey texture exists; waiting for the last data
    Finished = 2,       // decoded, refused or stopped: later notifications change nothing
};

class CTexturePathProperty final : public DownloadSink {
public:
    // `generation` tags the stop message, so a stop from an abandoned chain is dropped;
    // `stopMessage` is the message posted when the download stops.
    CTexturePathProperty(DownloadOwner& owner, std::string pathName, MapSlotRef mapSlot, uint64_t generation,
                         uint32_t stopMessage = kMessageTextureStopped);
    // Cancels the transfer if it still runs.
    ~CTexturePathProperty() override;
    CTexturePathProperty(const CTexturePathProperty&) = delete;
    CTexturePathProperty& operator=(const CTexturePathProperty&) = delete;

    // Starts the transfer through the owner's host; notifications follow later.
    void Open();

    void OnStopBinding(int32_t result, const std::string& errorText) override;
    bool WantsMoreData() const override { return state_ != TextureStreamState::Finished; }

    const std::string& pathName() const { return pathName_; }
    MapSlotRef mapSlot() const { return mapSlot_; }
    TextureStreamState state() const { return state_; }
    // True once the host has reported the end of the transfer.
    bool stopped() const { return stopped_; }
    // The texture this download made, or -1 before its header arrived.
    int32_t textureIndex() const { return textureIndex_; }
    uint64_t generation() const { return generation_; }

protected:
    void OnDataAvailable(uint64_t size, uint32_t flags) override;

private:
    void ReadHeader(bool lastData);
    void CreateGreyTexture();
    bool AllocateImage(Texture& texture);
    void DecodeTexture();
    void SetMapTextureIndex(int32_t index);
    void Refuse(const WlmError& error);

    DownloadOwner& owner_;
    const std::string pathName_;
    const MapSlotRef mapSlot_;
    const uint64_t generation_;
    const uint32_t stopMessage_;
    // The slot's file name when the download started: the slot is pointed at the texture
    // only while it still names that file (the Materials dialog may have changed it since).
    const std::string mapFileName_;
    bool stopped_ = false;
    TextureStreamState state_ = TextureStreamState::AwaitingHeader;
    WlmHeader header_;
    int32_t textureIndex_ = -1;
    uint64_t mostBytes_ = 0; // the longest the file may be, once its header is read
    // Last member, so it is destroyed first: no callback reaches a half-destroyed sink.
    std::unique_ptr<DownloadHandle> transfer_;
};

// Sets up the texture of one map slot from `path` (the scene's folder plus the map's
// file name, already checked to stay inside that folder). The slot's textureIndex
// becomes -1, or the index of a texture of the same name (ignoring case) that is loaded
// already. Returns the opened download when the file must be fetched; null when there
// is nothing to fetch (not a .wlm name, or the texture is shared).
std::unique_ptr<CTexturePathProperty> StartTextureDownload(DownloadOwner& owner, const std::string& path,
                                                           MapSlotRef mapSlot, uint64_t generation,
                                                           uint32_t stopMessage = kMessageTextureStopped);

} // namespace vistrel
