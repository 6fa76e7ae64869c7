#pragma once
// OpenJPEG's decoder (libopenjp2) in process, on one thread, from bytes in memory to
// interleaved 8-bit RGB: the same work the WLM decoder does for a texture.

#include "scene/Texture.h"

#include <cstdint>
#include <vector>

namespace vistrel::bench {

// False when OpenJPEG refuses the bytes or they hold no three-component 8-bit picture.
bool DecodeJpeg2000(const std::vector<uint8_t>& codestream, Texture& picture);

} // namespace vistrel::bench
