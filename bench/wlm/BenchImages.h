#pragma once
// Generated pictures for the WLM benchmarks: photo-like, texture-like and flat.

#include <cstdint>

#include "scene/Texture.h"

namespace vistrel::bench {

Texture PhotoLike(int32_t width, int32_t height);
Texture TextureLike(int32_t width, int32_t height);
Texture Flat(int32_t width, int32_t height);
double Psnr(const Texture& a, const Texture& b);

} // namespace vistrel::bench
