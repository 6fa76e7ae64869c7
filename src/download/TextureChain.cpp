#include "download/TextureChain.h"

#include "download/DownloadOwner.h"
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
    if (textureSlotCursor_ >= 4 * int64_t{scene.materialCount()}) {
        End();
        return;
    }
    const int32_t materialIndex = textureSlotCursor_ / 4;
    const int32_t slot = kChainMapSlots[textureSlotCursor_ % 4];
    ++textureSlotCursor_;
    VisitSlot(scene.materials[static_cast<size_t>(materialIndex)].maps[slot], materialIndex, slot);
}

void TextureChain::VisitSlot(MaterialMap& map, int32_t materialIndex, int32_t slot) {
    if (!map.used()) {
        map.textureIndex = -1;
        owner_.PostOwnMessage(kMessageAdvanceTextureChain, generation_);
        return;
    }
    if (!StartTextureDownload(map, materialIndex, slot))
        owner_.PostOwnMessage(kMessageAdvanceTextureChain, generation_);
    // Otherwise the chain waits for the download's stop (0x403).
}

bool TextureChain::StartTextureDownload(MaterialMap& map, int32_t materialIndex, int32_t slot) {
    map.textureIndex = -1;
    const std::string fileName(map.fileName, strnlen(map.fileName, sizeof map.fileName));
    const std::optional<std::string> path = ResolveMapPath(owner_.filename(), fileName);
    if (!path) {
        owner_.ReportProblem({StreamProblem::UnsafeMapName, {std::to_string(materialIndex), std::to_string(slot), fileName}});
        return false;
    }
    if (!HasWlmExtension(*path)) return false;
    const Scene& scene = owner_.scene();
    for (int32_t i = 0; i < scene.textureCount(); ++i) {
        if (SameNameIgnoringCase(scene.textures[static_cast<size_t>(i)].name, *path)) {
            map.textureIndex = i;
            return false;
        }
    }
    // Texture files are not fetched yet: the WLM decoder that turns them into textures
    // comes with its own download. Until then a map keeps no texture and the chain
    // moves on, so DownloadEnd still fires.
    return false;
}

void TextureChain::OnTextureStopped(uint64_t generation) {
    if (generation != generation_ || !downloading()) return;
    currentTextureDownload.reset();
    owner_.PostOwnMessage(kMessageAdvanceTextureChain, generation_);
}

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
