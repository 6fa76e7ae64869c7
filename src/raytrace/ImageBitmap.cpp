/*
 * Samples a traced image into a bottom-up blue-green-red bitmap and turns that bitmap into a
 * texture, a file or clipboard bytes. BuildImageBitmap copies single pixels on an even grid,
 * without blending, while reversing row and channel order. BitmapPicture undoes both reversals and
 * SaveBitmapTga goes through it, whereas BitmapDib puts a header before the stored bytes
 * unchanged. Building and reading back must agree on the row length from BitmapStride.
 */
#include "raytrace/ImageBitmap.h"

#include "image/TextureOps.h"
#include "image/TextureWriters.h"

#include <algorithm>
#include <new>

namespace vistrel {

namespace {

// Grid index `index` of `count` over `size` pixels (integer division, as the render's grid).
int32_t GridPixel(int32_t index, int32_t count, int32_t size) {
    // The product is taken in 64 bits because it can pass the int32 range. The ends land exactly
    // on the first and last pixel: 4 indices over 100 pixels give 0, 33, 66, 99. A count of 1
    // would divide by zero, hence the caller's minimum of 2.
    return static_cast<int32_t>(static_cast<int64_t>(index) * (size - 1) / (count - 1));
}

void PutLittle32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// Width 5 needs 15 bytes; adding 3 gives 18, and clearing the low two bits leaves 16.
int32_t BitmapStride(int32_t width) { return (3 * width + 3) & ~3; }

bool BuildImageBitmap(const Texture& image, int32_t cols, int32_t rows, ImageBitmap& bitmap) {
    bitmap = ImageBitmap();
    if (!HasCompleteRows(image) || image.bytesPerPixel != 3) return false;
    cols = std::max(cols, 2);
    rows = std::max(rows, 2);
    const size_t stride = static_cast<size_t>(BitmapStride(cols));
    try {
        // The zero fill also sets the row padding, which the copy loop never writes.
        bitmap.bits.assign(stride * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t* source = image.row(GridPixel(i, rows, image.height));
        uint8_t* target = bitmap.bits.data() + stride * static_cast<size_t>(rows - 1 - i); // bottom-up
        for (int32_t k = 0; k < cols; ++k) {
            const uint8_t* pixel = source + 3 * static_cast<size_t>(GridPixel(k, cols, image.width));
            target[3 * k + 0] = pixel[2];
            target[3 * k + 1] = pixel[1];
            target[3 * k + 2] = pixel[0];
        }
    }
    bitmap.width = cols;
    bitmap.height = rows;
    return true;
}

Texture BitmapPicture(const ImageBitmap& bitmap) {
    Texture picture;
    if (bitmap.empty() || !Allocate(picture, bitmap.width, bitmap.height)) return picture;
    const size_t stride = static_cast<size_t>(BitmapStride(bitmap.width));
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* source = bitmap.bits.data() + stride * static_cast<size_t>(bitmap.height - 1 - y);
        uint8_t* target = picture.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            target[3 * x + 0] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x + 0];
        }
    }
    return picture;
}

bool SaveBitmapTga(const ImageBitmap& bitmap, const std::string& path) {
    if (bitmap.empty()) return false;
    const Texture picture = BitmapPicture(bitmap);
    return picture.hasRows() && WriteTga(picture, path);
}

std::vector<uint8_t> BitmapDib(const ImageBitmap& bitmap) {
    std::vector<uint8_t> dib;
    if (bitmap.empty()) return dib;
    constexpr size_t kHeaderBytes = 40;
    try {
        dib.assign(kHeaderBytes + bitmap.bits.size(), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    PutLittle32(dib, 0, kHeaderBytes);
    PutLittle32(dib, 4, static_cast<uint32_t>(bitmap.width));
    PutLittle32(dib, 8, static_cast<uint32_t>(bitmap.height)); // positive: bottom-up
    // This field and the next are 16-bit little-endian; their high bytes keep the zero from the
    // fill.
    dib[12] = 1;  // planes
    dib[14] = 24; // bits per pixel; compression, sizes, resolutions and colours stay 0
    std::copy(bitmap.bits.begin(), bitmap.bits.end(), dib.begin() + kHeaderBytes);
    return dib;
}

int32_t AspectCorrectWindowWidth(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t clientWidth,
                                 int32_t clientHeight) {
    if (pictureHeight <= 0) return windowWidth;
    // Multiplying before dividing keeps the ratio's fraction: 640 x 480 at client height 600 gives
    // 800, and a 16-pixel frame makes it 816.
    const int64_t client = static_cast<int64_t>(pictureWidth) * clientHeight / pictureHeight;
    return static_cast<int32_t>(client + (windowWidth - clientWidth));
}

} // namespace vistrel
