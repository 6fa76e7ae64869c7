/*
 * Walks the map slots of all materials as a chain of posted messages. Start posts the first
 * advance; each Advance then handles one slot, and VisitSlot either posts the next advance or
 * leaves a download running, whose stop message resumes the chain through OnTextureStopped. Every
 * message carries a generation, and one that differs from the stored value is ignored, so
 * leftovers of an earlier chain cannot move this one.
 */
#include "download/TextureChain.h"

#include "download/DownloadOwner.h"
#include "scene/MapFiles.h"
#include "scene/MapNames.h"
#include "host/Host.h"

#include <cstring>
#include <optional>

namespace vistrel {

TextureChain::TextureChain(DownloadOwner& owner) : owner_(owner) {}

TextureChain::~TextureChain() = default;

void TextureChain::Start(uint64_t generation) {
    generation_ = generation;
    textureSlotCursor_ = 0;
    ended_ = false;
    owner_.PostOwnMessage(kMessageAdvanceTextureChain, generation_);
}

void TextureChain::Advance(uint64_t generation) {
    if (generation != generation_ || ended_ || downloading()) return;
    Scene& scene = owner_.scene();
    // The cursor counts slots across all materials, four to each: cursor 6 is material 1 and step
    // 2, which is map slot 3. The product is taken in 64 bits so it cannot overflow.
    if (textureSlotCursor_ >= 4 * int64_t{scene.materialCount()}) {
        End();
        return;
    }
    const int32_t materialIndex = textureSlotCursor_ / 4;
    const int32_t slot = kChainMapSlots[textureSlotCursor_ % 4];
    // Moved on before the visit, so the next advance takes the following slot whatever becomes of
    // this one.
    ++textureSlotCursor_;
    VisitSlot(scene.materials[static_cast<size_t>(materialIndex)].maps[slot], MapSlotRef{materialIndex, slot});
}

void TextureChain::VisitSlot(MaterialMap& map, MapSlotRef ref) {
    if (map.used()) {
        currentTextureDownload = StartMapTextureDownload(owner_, ref, generation_);
        if (currentTextureDownload) return; // the chain waits for the download's stop (0x403)
    } else {
        map.textureIndex = -1;
    }
    owner_.PostOwnMessage(kMessageAdvanceTextureChain, generation_);
}

// Map names come from the scene file (or the Materials dialog): one that would leave the
// scene's folder gets no texture, and the user is told which material and slot named it.
std::unique_ptr<CTexturePathProperty> StartMapTextureDownload(DownloadOwner& owner, MapSlotRef ref, uint64_t generation,
                                                              uint32_t stopMessage) {
    Scene& scene = owner.scene();
    if (ref.materialIndex < 0 || ref.materialIndex >= scene.materialCount() || ref.slot < 0 ||
        ref.slot >= kMapSlotCount)
        return nullptr;
    MaterialMap& map = scene.materials[static_cast<size_t>(ref.materialIndex)].maps[ref.slot];
    // The name may fill its array with no terminating zero, hence the bounded length.
    const std::string fileName(map.fileName, strnlen(map.fileName, sizeof map.fileName));
    const MapLocation resolved = ResolveMapLocation(owner.filename(), fileName);
    if (!resolved.ok()) {
        map.textureIndex = -1;
        owner.ReportProblem({StreamProblem::UnsafeMapName,
                             {std::to_string(ref.materialIndex), std::to_string(ref.slot), fileName},
                             std::nullopt, resolved.problem});
        return nullptr;
    }
    return StartTextureDownload(owner, WithExistingFileCase(resolved.location), ref, generation, stopMessage);
}

void TextureChain::OnTextureStopped(uint64_t generation) {
    if (generation != generation_ || !downloading()) return;
    currentTextureDownload.reset();
    owner_.PostOwnMessage(kMessageAdvanceTextureChain, generation_);
}

// The generation stays as it was. A late advance is stopped by `ended_`, and a late stop message
// by there being no download.
void TextureChain::Abandon() {
    currentTextureDownload.reset();
    ended_ = true;
    textureSlotCursor_ = 0;
}

void TextureChain::End() {
    ended_ = true; // once per chain
    owner_.CountDownloadEnd();
}

} // namespace vistrel
