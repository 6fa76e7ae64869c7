/*
 * Turns rows of pixels into the bytes of a complete PNG file. EncodePng checks the size, settles
 * on 3 or 4 channels, and has CompressRows filter and deflate the picture one row at a time. The
 * compressed stream is then cut into IDAT chunks between the header and the end chunk. The channel
 * count chosen at the start must reach both the filter and the header's colour type, or a reader
 * would split the rows wrongly.
 */
#include "app/PngEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vistrel {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t kColourRgb = 2, kColourRgba = 6;
constexpr uint8_t kFilterUp = 2;
// Compressed data goes out in IDAT chunks of at most this many bytes.
constexpr size_t kChunkData = size_t{1} << 20;

// Highest byte first, as PNG stores its integers: 320 (0x140) becomes 00 00 01 40.
void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The type array has 5 elements for the literal's closing zero, and only the first 4 are written.
// The length field counts the data alone, without the type or the CRC.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size) {
    PutBigEndian32(out, static_cast<uint32_t>(size));
    // Kept as an index, not a pointer, because the inserts below may move the vector's storage.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    // The CRC covers the type and the data.
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + size));
    PutBigEndian32(out, static_cast<uint32_t>(crc));
}

bool EveryPixelOpaque(const PngSource& source) {
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.rows + static_cast<size_t>(y) * source.stride;
        // Every alpha of the row is ANDed together, so one value below 255 clears a bit for good:
        // 0xff & 0xfe leaves 0xfe. Testing once a row keeps the inner loop free of branches and
        // still stops at the first row with transparency.
        uint8_t all = 0xff;
        for (int x = 0; x < source.width; ++x) all &= row[static_cast<size_t>(x) * 4 + 3];
        if (all != 0xff) return false;
    }
    return true;
}

// One row as the file holds it: its filter byte, then each byte less the one above it
// (the row above the first is zeros), with the alpha dropped when the source has 4
// channels and the file 3. The channel counts are constants, for the compiler.
template <size_t kIn, size_t kOut>
void FilterRowOf(const uint8_t* row, const uint8_t* above, size_t width, uint8_t* out) {
    *out++ = kFilterUp;
    // The difference wraps modulo 256: 10 below 12 is stored as 254, and a reader gets 10 back
    // from 254 + 12 = 266. When alpha is dropped, the input still advances 4 bytes a pixel and the
    // output 3.
    for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < kOut; ++c)
            out[x * kOut + c] = static_cast<uint8_t>(row[x * kIn + c] - (above != nullptr ? above[x * kIn + c] : 0));
}

void FilterRow(const PngSource& source, int y, int channels, std::vector<uint8_t>& filtered) {
    const uint8_t* row = source.rows + static_cast<size_t>(y) * source.stride;
    // Taken from the source's own rows, not from the filtered buffer, since the filter works on
    // original values.
    const uint8_t* above = y > 0 ? row - source.stride : nullptr;
    const size_t width = static_cast<size_t>(source.width);
    if (source.bytesPerPixel == 3) {
        FilterRowOf<3, 3>(row, above, width, filtered.data());
    } else if (channels == 3) {
        FilterRowOf<4, 3>(row, above, width, filtered.data());
    } else {
        FilterRowOf<4, 4>(row, above, width, filtered.data());
    }
}

// Deflates the filtered rows into `compressed`; false if zlib fails.
bool CompressRows(const PngSource& source, int channels, std::vector<uint8_t>& compressed) {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
    // One buffer serves all rows: the filter byte plus the pixels, so 961 bytes for a row of 320
    // RGB pixels.
    std::vector<uint8_t> filtered(1 + static_cast<size_t>(source.width) * static_cast<size_t>(channels));
    std::array<uint8_t, 1 << 16> piece;
    bool ok = true;
    for (int y = 0; y < source.height && ok; ++y) {
        FilterRow(source, y, channels, filtered);
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(filtered.size());
        // Only the last row finishes the stream. The rows before it may leave data inside zlib,
        // which comes out with later calls.
        const int flush = y + 1 == source.height ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // Repeats while the piece comes back full, as more output may be waiting, and on the last
        // row until zlib reports the end of the stream.
        do {
            stream.next_out = piece.data();
            stream.avail_out = static_cast<uInt>(piece.size());
            result = deflate(&stream, flush);
            // Z_BUF_ERROR is not a failure here: it can follow a call that filled the piece
            // exactly, when zlib has nothing more to give.
            if (result == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            compressed.insert(compressed.end(), piece.data(), piece.data() + (piece.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    // Reached after a failure too, because the loops leave by `ok` and not by returning, so zlib's
    // state is freed either way.
    deflateEnd(&stream);
    return ok;
}

} // namespace

std::optional<std::vector<uint8_t>> EncodePng(const PngSource& source) {
    constexpr int kMostSide = std::numeric_limits<int32_t>::max();
    // A quarter of the limit keeps four bytes a pixel, plus the filter byte, within the 32-bit
    // count zlib takes for a row.
    if (source.width <= 0 || source.height <= 0 || source.width > kMostSide / 4) return std::nullopt;
    if (source.bytesPerPixel != 3 && source.bytesPerPixel != 4) return std::nullopt;
    const int channels = source.bytesPerPixel == 4 && !EveryPixelOpaque(source) ? 4 : 3;

    std::vector<uint8_t> compressed;
    if (!CompressRows(source, channels, compressed)) return std::nullopt;

    std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
    // A chunk costs 12 bytes besides its data. The 64 covers the signature (8), IHDR (25), IEND
    // (12) and one IDAT (12), 57 in all, and the last term the further IDAT chunks.
    file.reserve(compressed.size() + 64 + 12 * (compressed.size() / kChunkData));
    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(source.width));
    PutBigEndian32(header, static_cast<uint32_t>(source.height));
    // 8 bits a sample, the colour type, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, channels == 4 ? kColourRgba : kColourRgb, 0, 0, 0});
    PutChunk(file, "IHDR", header.data(), header.size());
    // The chunks are slices of one zlib stream, which readers join again, so a cut may fall
    // anywhere.
    for (size_t at = 0; at < compressed.size(); at += kChunkData)
        PutChunk(file, "IDAT", compressed.data() + at, std::min(kChunkData, compressed.size() - at));
    PutChunk(file, "IEND", nullptr, 0);
    return file;
}

} // namespace vistrel
