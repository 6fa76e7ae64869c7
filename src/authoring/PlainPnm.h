#pragma once
// Plain (text) PNM images, P2 grey and P3 colour, which stb_image does not read but some
// tools and scripts write (our own sample among them).

#include "authoring/ImageDecode.h"

#include <cstdint>
#include <span>

namespace vistrel {

// Decodes a P2 or P3 file into 3-byte RGB rows, values scaled from the file's maximum to
// 0..255. The size is checked against kMaxImageSide and against the bytes there are
// before anything is allocated. Safe for untrusted bytes. False with `why` otherwise.
bool DecodePlainPnm(std::span<const uint8_t> file, Texture& rgb, ImageDecodeFailure& why);

// Whether the file starts as a plain PNM does ("P2" or "P3").
bool LooksLikePlainPnm(std::span<const uint8_t> file);

} // namespace vistrel
