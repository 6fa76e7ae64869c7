#pragma once
// The WLM colour space: Y, I, Q bytes (NTSC YIQ, I and Q offset by 127 and scaled into a
// byte) behind a contrast mapping that stretches every channel by 3/2 around 127.

#include <array>
#include <cstdint>

#include "scene/Texture.h"

namespace vistrel {

// One pixel's (Y, I', Q') bytes to (R, G, B), integer arithmetic truncating towards zero.
std::array<uint8_t, 3> YiqToRgb(uint8_t y, uint8_t i, uint8_t q);

// Converts every pixel of `texture` in place; does nothing unless it has rows of 3 bytes.
void ConvertYiqToRgb(Texture& texture);

// The inverse used by our encoder: the (Y, I', Q') bytes whose YiqToRgb is closest to
// (r, g, b) in squared error among the neighbours of the exact inverse.
std::array<uint8_t, 3> RgbToYiq(uint8_t r, uint8_t g, uint8_t b);

} // namespace vistrel
