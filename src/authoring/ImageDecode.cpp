/*
 * Decodes an image held in memory to RGB, sending plain-text PNM to its own reader and the rest to
 * stb_image. On the stb path the header is read first, so an oversized picture is refused before
 * its pixels are decoded, and `rgb` is replaced only once decoding has succeeded.
 */
#include "authoring/ImageDecode.h"

#include "authoring/PlainPnm.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace vistrel {

bool DecodeImage(std::span<const uint8_t> file, Texture& rgb, ImageDecodeFailure& why) {
    why = ImageDecodeFailure{};
    // stb_image takes the length as an int, so a longer file could not be passed on.
    if (file.empty() || file.size() > static_cast<size_t>(INT_MAX)) {
        why.reason = file.empty() ? "empty file" : "file too large";
        return false;
    }
    if (LooksLikePlainPnm(file)) return DecodePlainPnm(file, rgb, why); // stb reads only the binary forms
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
    const int length = static_cast<int>(file.size());
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0) {
        why.reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unknown image type";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        why.tooLarge = true;
        why.width = width;
        why.height = height;
        return false;
    }
    // The final 3 makes stb_image deliver three bytes a pixel whatever `channels` reports; the
    // size computed below depends on it. The unique_ptr frees the buffer on every way out.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(bytes, length, &width, &height, &channels, 3),
                                                           stbi_image_free);
    if (!pixels || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        why.reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "corrupt image";
        return false;
    }
    rgb = Texture{};
    rgb.width = width;
    rgb.height = height;
    rgb.bytesPerPixel = 3;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    rgb.pixels.assign(pixels.get(), pixels.get() + size);
    return true;
}

} // namespace vistrel
