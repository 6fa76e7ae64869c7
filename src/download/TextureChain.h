#pragma once
// The texture chain: once the base scene is in, the map slots 0, 2, 3 and 6 of every
// material are visited one after another; each names a texture file that is fetched
// before the chain moves on. Each step runs from its own posted message, so the
// control stays responsive. The chain's end is one of the two end conditions of
// DownloadEnd.

#include "download/TexturePathProperty.h"

#include <cstdint>
#include <memory>

namespace vistrel {

class DownloadOwner;
struct MaterialMap;

class TextureChain {
public:
    explicit TextureChain(DownloadOwner& owner);
    ~TextureChain();

    // Message 0x401: start over at the first slot of the first material.
    void Start(uint64_t generation);
    // Message 0x402: visit the next slot, or end the chain after the last one.
    void Advance(uint64_t generation);
    // Message 0x403: the chain's texture download has stopped; go on.
    void OnTextureStopped(uint64_t generation);
    // The scene is about to be cleared: stop the running download, forget the chain.
    void Abandon();

    int32_t textureSlotCursor() const { return textureSlotCursor_; }
    bool downloading() const { return currentTextureDownload != nullptr; }
    // The running texture download, or null.
    const CTexturePathProperty* currentDownload() const { return currentTextureDownload.get(); }
    bool ended() const { return ended_; }

private:
    void VisitSlot(MaterialMap& map, MapSlotRef ref);
    void End();

    DownloadOwner& owner_;
    uint64_t generation_ = 0;
    int32_t textureSlotCursor_ = 0;
    bool ended_ = true;
    std::unique_ptr<CTexturePathProperty> currentTextureDownload;
};

// Sets up the texture of a map slot from the slot's file name, resolved against the
// scene's location as every map name is (the exact name first; on a case-sensitive file
// system, then a file whose name matches it ignoring case). A name that would leave the
// scene's folder gets no texture, and the owner is told which material and slot named
// it, and why. Returns the opened download when the file must be fetched; null when
// there is nothing to fetch (see StartTextureDownload).
std::unique_ptr<CTexturePathProperty> StartMapTextureDownload(DownloadOwner& owner, MapSlotRef ref, uint64_t generation,
                                                              uint32_t stopMessage = kMessageTextureStopped);

// The slot the chain visits at each of its four steps per material.
inline constexpr int kChainMapSlots[4] = {0, 2, 3, 6};

} // namespace vistrel
