// Allocation, filling, resampling and release of Texture pixel blocks (see the header).

#include "image/TextureOps.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vistrel {

// Resample relies on this before it forms row pointers. Non-positive dimensions are rejected
// first, because the casts below would turn a negative one into a huge unsigned value.
bool HasCompleteRows(const Texture& texture) {
    if (texture.width <= 0 || texture.height <= 0 || texture.bytesPerPixel <= 0) return false;
    // Widened before multiplying: 65536 x 65536 is already 2^32, too much for 32-bit arithmetic.
    const uint64_t expected = static_cast<uint64_t>(texture.width) * static_cast<uint64_t>(texture.height) *
                              static_cast<uint64_t>(texture.bytesPerPixel);
    return texture.pixels.size() == expected;
}

bool Allocate(Texture& texture, int32_t w, int32_t h) {
    texture.width = w;
    texture.height = h;
    texture.bytesPerPixel = 3;
    texture.MarkGlCopyChanged();
    // Swapping with an empty vector gives the memory back, which clear() would not, so the old
    // block is gone before the new one is requested. It also means the early return below leaves
    // no stale rows under the new dimensions.
    std::vector<uint8_t>().swap(texture.pixels);
    if (w <= 0 || h <= 0) return false;
    try {
        texture.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Fill(Texture& texture, uint8_t value) { std::fill(texture.pixels.begin(), texture.pixels.end(), value); }

void Resample(Texture& texture, int32_t targetWidth, int32_t targetHeight) {
    if (!HasCompleteRows(texture) || targetWidth <= 0 || targetHeight <= 0) return;
    // Only an image smaller in both directions keeps its size; one smaller in just one
    // direction is still stretched to the target.
    if (targetWidth > texture.width && targetHeight > texture.height) {
        targetWidth = texture.width;
        targetHeight = texture.height;
    }
    const size_t bpp = static_cast<size_t>(texture.bytesPerPixel);
    // The source rows are only read; the copy and its size live in the gl fields, so a later call
    // starts again from the full image.
    texture.glPixels.assign(static_cast<size_t>(targetWidth) * static_cast<size_t>(targetHeight) * bpp, 0);
    texture.glWidth = targetWidth;
    texture.glHeight = targetHeight;
    texture.MarkGlCopyChanged();

    // Single-precision steps, source index truncated (the clamp only guards rounding).
    const float stepX = static_cast<float>(texture.width) / static_cast<float>(targetWidth);
    // Source pixels per output pixel. Going from 4 rows to 3 gives about 1.33, so output rows 0, 1
    // and 2 take source rows 0, 1 and 2 (2.67 truncated); going from 2 to 4 gives 0.5 and source
    // rows 0, 0, 1, 1.
    const float stepY = static_cast<float>(texture.height) / static_cast<float>(targetHeight);
    uint8_t* out = texture.glPixels.data();
    for (int32_t i = 0; i < targetHeight; ++i) {
        const int32_t sourceRow = std::min(static_cast<int32_t>(static_cast<float>(i) * stepY), texture.height - 1);
        const uint8_t* row = texture.row(sourceRow);
        for (int32_t j = 0; j < targetWidth; ++j, out += bpp) {
            const int32_t sourceColumn =
                std::min(static_cast<int32_t>(static_cast<float>(j) * stepX), texture.width - 1);
            std::copy_n(row + static_cast<size_t>(sourceColumn) * bpp, bpp, out);
        }
    }
}

// Width, height and bytesPerPixel keep their values, so a released texture is recognised by its
// empty block: HasCompleteRows then returns false and Resample does nothing.
void Release(Texture& texture) {
    std::vector<uint8_t>().swap(texture.pixels);
    std::vector<uint8_t>().swap(texture.palette);
    std::vector<uint8_t>().swap(texture.glPixels);
    std::vector<uint8_t>().swap(texture.rawData);
    texture.glWidth = 0;
    texture.glHeight = 0;
    texture.MarkGlCopyChanged();
}

} // namespace vistrel
