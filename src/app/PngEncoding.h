#pragma once
// A PNG encoder for the pictures the commands write: 8-bit RGB or RGBA rows, each
// filtered against the row above ("Up") and deflated at zlib's fastest level. A drawn
// picture is mostly runs and smooth ramps, which the Up filter turns into zeros and
// small steps, so the file stays small while encoding takes a fraction of the time of
// an encoder that tries every filter on every row at the default level. A picture whose
// every pixel is opaque is stored as RGB: a reader gets the same pixels, and a quarter
// less is compressed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vistrel {

struct PngSource {
    const uint8_t* rows; // the top row first
    int width, height;
    size_t stride;        // bytes from one row to the next
    int bytesPerPixel;    // 3: RGB, 4: RGBA
};

// The PNG file's bytes, or nothing for a picture with no pixels, a side past what a
// PNG can hold, or a pixel size other than 3 or 4.
std::optional<std::vector<uint8_t>> EncodePng(const PngSource& source);

} // namespace vistrel
