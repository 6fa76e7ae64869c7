#pragma once
// Generated RGB test pictures and the small measures the WLM tests use.

#include <cstdint>
#include <span>
#include <vector>

#include "scene/Texture.h"

namespace vistrel::test {

// Smooth gradients with a few soft discs: stands in for a photograph.
Texture PhotoLikeImage(int32_t width, int32_t height);
// Fine high-contrast pattern with noise: stands in for a material texture.
Texture TextureLikeImage(int32_t width, int32_t height, uint32_t seed = 7);
// One colour everywhere.
Texture FlatImage(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b);

// Largest absolute difference of any channel byte; the images must have the same size.
int MaxAbsDifference(const Texture& a, const Texture& b);
// Peak signal-to-noise ratio over all channel bytes, in dB (capped at 99 for equal images).
double Psnr(const Texture& a, const Texture& b);

} // namespace vistrel::test
