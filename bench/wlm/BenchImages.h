#pragma once
// Generated pictures for the WLM benchmarks: photo-like and texture-like (the flat
// picture and PSNR come from the WLM tests' helpers).

#include <cstdint>

#include "scene/Texture.h"

namespace vistrel::bench {

Texture PhotoLike(int32_t width, int32_t height);
Texture TextureLike(int32_t width, int32_t height);

} // namespace vistrel::bench
