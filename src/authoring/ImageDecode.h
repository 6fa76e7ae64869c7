#pragma once
// Reading the images authoring tools write (PNG, JPEG, TGA with or without the 2.0
// footer, BMP, PSD, GIF, HDR, PIC, binary PNM) with stb_image, and plain-text PNM (P2, P3)
// with our own reader, into the RGB rows the WLM encoder takes.

#include "scene/Texture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vistrel {

// The largest image side accepted; a texture beyond it would need hundreds of megabytes
// and the viewer shows a 64 x 64 copy of it anyway.
inline constexpr int32_t kMaxImageSide = 8192;

struct ImageDecodeFailure {
    bool tooLarge = false;         // the header gave a size beyond kMaxImageSide
    int32_t width = 0, height = 0; // that size
    std::string reason;            // otherwise the reader's own short reason
};

// Decodes a whole image file into `rgb` (3 bytes a pixel, top row first; alpha and
// 16-bit depth dropped). The size in the header is checked before anything is
// allocated. Safe for untrusted bytes. False with `why` when the bytes are no image it
// reads or too large.
bool DecodeImage(std::span<const uint8_t> file, Texture& rgb, ImageDecodeFailure& why);

} // namespace vistrel
