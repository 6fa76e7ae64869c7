/*
 * Turns the text of a P2 or P3 image into 3-byte RGB rows. The decoder first checks the two-byte
 * signature, then pulls width, height and maximum from one forward-only number reader, and then
 * the pixel values from that same reader, so the order of reads is the file's order. Header and
 * length checks come before the output is touched; a bad value found later leaves it partly
 * filled.
 */
#include "authoring/PlainPnm.h"

#include <optional>

namespace vistrel {

namespace {

constexpr uint32_t kMostMaxValue = 65535;

// Reads the whitespace-separated numbers of a plain PNM, skipping "#" comments.
class PnmText {
public:
    explicit PnmText(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Empty when no digit stands at the next position, which covers both the end of the data and a
    // stray character. A number ends at its first non-digit, which stays unread for the next call.
    std::optional<uint32_t> Next() {
        SkipSpaceAndComments();
        uint64_t value = 0;
        size_t digits = 0;
        while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            value = value * 10 + (bytes_[at_++] - '0');
            // Ten digits are enough for 4294967295, and stopping there keeps the 64-bit sum from
            // wrapping. Leading zeros count towards the ten.
            if (++digits > 10) return std::nullopt;
        }
        if (digits == 0 || value > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(value);
    }
    size_t remaining() const { return bytes_.size() - at_; }
    // Unchecked: going past the end would make remaining() wrap, so the caller must know the bytes
    // exist.
    void Skip(size_t count) { at_ += count; }

private:
    void SkipSpaceAndComments() {
        while (at_ < bytes_.size()) {
            const uint8_t c = bytes_[at_];
            if (c == '#') {
                while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++at_;
            } else {
                return;
            }
        }
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

bool Refuse(ImageDecodeFailure& why, const char* reason) {
    why.reason = reason;
    return false;
}

} // namespace

bool LooksLikePlainPnm(std::span<const uint8_t> file) {
    return file.size() >= 2 && file[0] == 'P' && (file[1] == '2' || file[1] == '3');
}

bool DecodePlainPnm(std::span<const uint8_t> file, Texture& rgb, ImageDecodeFailure& why) {
    why = ImageDecodeFailure{};
    if (!LooksLikePlainPnm(file)) return Refuse(why, "not a plain PNM image");
    const int channels = file[1] == '3' ? 3 : 1;
    PnmText text(file);
    text.Skip(2);
    const std::optional<uint32_t> width = text.Next(), height = text.Next(), maxValue = text.Next();
    if (!width || !height || !maxValue || *maxValue == 0 || *maxValue > kMostMaxValue)
        return Refuse(why, "bad plain PNM header");
    if (*width == 0 || *height == 0 || *width > kMaxImageSide || *height > kMaxImageSide) {
        why.tooLarge = *width > kMaxImageSide || *height > kMaxImageSide;
        why.width = static_cast<int32_t>(*width);
        why.height = static_cast<int32_t>(*height);
        return why.tooLarge ? false : Refuse(why, "empty plain PNM image");
    }
    // Every value takes a digit and a separator (but the last): the data must be there.
    const uint64_t values = uint64_t{*width} * *height * channels;
    // For 2 x 1 colour pixels, 6 values need at least 11 bytes, and 11 + 1 reaches 2 * 6.
    if (text.remaining() + 1 < 2 * values) return Refuse(why, "plain PNM data cut short");

    rgb = Texture{};
    rgb.width = static_cast<int32_t>(*width);
    rgb.height = static_cast<int32_t>(*height);
    rgb.bytesPerPixel = 3;
    rgb.pixels.resize(static_cast<size_t>(*width) * *height * 3);
    for (size_t pixel = 0; pixel < static_cast<size_t>(*width) * *height; ++pixel) {
        for (int c = 0; c < channels; ++c) {
            const std::optional<uint32_t> value = text.Next();
            if (!value || *value > *maxValue) return Refuse(why, "bad plain PNM value");
            // Adding half the maximum rounds to nearest: 50 of 100 gives (12750 + 50) / 100 = 128.
            const auto scaled = static_cast<uint8_t>((uint64_t{*value} * 255 + *maxValue / 2) / *maxValue);
            if (channels == 3) rgb.pixels[pixel * 3 + c] = scaled;
            else rgb.pixels[pixel * 3] = rgb.pixels[pixel * 3 + 1] = rgb.pixels[pixel * 3 + 2] = scaled;
        }
    }
    return true;
}

} // namespace vistrel
