#pragma once
// The picture an Image View shows: a 24-bit bottom-up device-independent bitmap, as the
// clipboard takes it. Rows are stored bottom row first, each pixel blue, green, red, each
// row padded to a multiple of 4 bytes. Built from the sample grid of a render's image so
// that a preview holds traced pixels only.

#include "scene/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct ImageBitmap {
    std::vector<uint8_t> bits; // stride x height bytes; empty = nothing to show
    int32_t width = 0;
    int32_t height = 0;

    bool empty() const { return bits.empty(); }
};

// 3 width rounded up to a multiple of 4.
int32_t BitmapStride(int32_t width);

// The cols x rows grid of `image` (grid column k is pixel column (W-1) k / (cols-1), grid
// row i pixel row (H-1) i / (rows-1)) as a bitmap. Sides below 2 are taken as 2. False,
// with `bitmap` left empty, when the image has no complete rows or the memory cannot be
// had.
bool BuildImageBitmap(const Texture& image, int32_t cols, int32_t rows, ImageBitmap& bitmap);

// The bitmap as an RGB texture, row 0 at the top (no padding); empty when it has no bits.
Texture BitmapPicture(const ImageBitmap& bitmap);

// Writes the bitmap as an uncompressed 24-bit TGA file (the texture writers' layout:
// the rows bottom row first, without the bitmap's padding). False when there are no bits
// or the file cannot be written; a failed write leaves no file behind.
bool SaveBitmapTga(const ImageBitmap& bitmap, const std::string& path);

// What the clipboard receives: the 40-byte bitmap header (size 40, width, height,
// planes 1, 24 bits, the other six fields 0) followed by the bits as stored, padding
// included. Empty when there are no bits.
std::vector<uint8_t> BitmapDib(const ImageBitmap& bitmap);

// "Correct aspect": the window width that gives a client area of `clientHeight` the
// picture's aspect ratio, keeping the frame (window width - client width). The window
// width as it is for a picture without height.
int32_t AspectCorrectWindowWidth(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t clientWidth,
                                 int32_t clientHeight);

} // namespace vistrel
