#pragma once
// Operations on a Texture's pixel block.

#include <cstdint>

#include "scene/Texture.h"

namespace vistrel {

// True when the texture has a pixel block of exactly width x height x bytesPerPixel bytes,
// so every row(r) for r < height is inside it.
bool HasCompleteRows(const Texture& texture);

// Sizes `texture` to w x h pixels of 3 bytes, contents zero. Returns false, leaving no rows,
// when w or h is not positive or the block cannot be allocated.
bool Allocate(Texture& texture, int32_t w, int32_t h);

// Sets every byte of the pixel block to `value`.
void Fill(Texture& texture, uint8_t value);

// Makes glPixels, the nearest-neighbour copy of the rows at targetWidth x targetHeight;
// when the image is smaller than the target in both directions it keeps its own size.
// Does nothing for a texture without rows or a non-positive target.
void Resample(Texture& texture, int32_t targetWidth, int32_t targetHeight);

// Frees the pixel block, palette, glPixels and rawData.
void Release(Texture& texture);

} // namespace vistrel
