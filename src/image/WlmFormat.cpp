// Size arithmetic and header checks of the WLM layout (see WlmFormat.h).

#include "image/WlmFormat.h"

#include <algorithm>

namespace vistrel {

std::string DescribeWlmProblem(WlmProblem problem, const std::vector<std::string>& details) {
    std::string text = "WLM problem " + std::to_string(static_cast<int>(problem));
    for (size_t i = 0; i < details.size(); ++i) text += (i == 0 ? " (" : ", ") + details[i];
    return details.empty() ? text : text + ")";
}

std::string WlmError::ToString() const {
    std::string where = level < 0 ? std::string("header") : "level " + std::to_string(level);
    return DescribeWlmProblem(problem, details) + " (" + where + ", byte offset " + std::to_string(offset) + ")";
}

int64_t BaseBufferSize(int32_t baseWidth, int32_t baseHeight) {
    return int64_t{baseWidth} * baseHeight * 3 + 4;
}

namespace {

bool Refuse(WlmError& error, WlmProblem problem, std::vector<std::string> details, uint64_t offset) {
    error = WlmError{problem, std::move(details), offset, -1};
    return false;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

} // namespace

bool ValidateWlmHeader(const WlmHeader& header, WlmError& error) {
    using std::to_string;
    const std::string cap = to_string(kWlmMaxDimension);
    if (!InRange(header.width, 1, kWlmMaxDimension))
        return Refuse(error, WlmProblem::WidthOutOfRange, {to_string(header.width), cap}, 8);
    if (!InRange(header.height, 1, kWlmMaxDimension))
        return Refuse(error, WlmProblem::HeightOutOfRange, {to_string(header.height), cap}, 12);
    if (!InRange(header.baseWidth, 1, header.width))
        return Refuse(error, WlmProblem::BaseWidthOutOfRange, {to_string(header.baseWidth)}, 16);
    if (!InRange(header.baseHeight, 1, header.height))
        return Refuse(error, WlmProblem::BaseHeightOutOfRange, {to_string(header.baseHeight)}, 20);
    // Without refinement levels the base is the finished image; a smaller one would leave
    // the rest of the image undecoded.
    if (header.levelCount == 0 && (header.baseWidth != header.width || header.baseHeight != header.height))
        return Refuse(error, WlmProblem::BaseSmallerWithoutLevels, {}, 24);
    if (header.baseBufferSize < BaseBufferSize(header.baseWidth, header.baseHeight))
        return Refuse(error, WlmProblem::BaseBufferTooSmall, {to_string(header.baseBufferSize)}, 36);
    return true;
}

bool CheckWlmLevelsCanFit(const WlmHeader& header, std::span<const uint8_t> afterHeader, WlmError& error) {
    const uint64_t bytesAfterHeader = afterHeader.size();
    // Reported as the decoder would report it on reaching level 0.
    constexpr uint64_t kLeastLevelBytes = kWlmLevelHeaderSize + 8; // header and the two byte counts
    const uint64_t levels = static_cast<uint64_t>(std::max(header.levelCount, 0));
    if (levels * kLeastLevelBytes > bytesAfterHeader) {
        error = WlmError{WlmProblem::LevelsCannotFit, {std::to_string(levels), std::to_string(bytesAfterHeader)},
                         kWlmHeaderSize, 0};
        return false;
    }
    if (bytesAfterHeader < 4) {
        error = WlmError{WlmProblem::BaseByteCountMissing, {}, kWlmHeaderSize, 0};
        return false;
    }
    // The base block's stored byte count L: the decoder takes L or L + 1 bytes, so at
    // least L must follow the count.
    const uint64_t stored = uint64_t{afterHeader[0]} | uint64_t{afterHeader[1]} << 8 | uint64_t{afterHeader[2]} << 16 |
                            uint64_t{afterHeader[3]} << 24;
    if (stored <= bytesAfterHeader - 4) return true;
    error = WlmError{WlmProblem::BaseBlockTruncated, {std::to_string(kWlmHeaderSize + 4), "0"}, kWlmHeaderSize + 4, 0};
    return false;
}

uint64_t WlmFileSizeBound(const WlmHeader& header) {
    constexpr uint64_t kBytesPerSymbol = 2;
    constexpr uint64_t kBlockSlack = 16;                          // the coder's start and flush
    constexpr uint64_t kFieldBytes = kWlmLevelHeaderSize + 8 + 4; // level header, byte counts, trailer
    uint64_t bound = kWlmHeaderSize + 8 + kBlockSlack +
                     kBytesPerSymbol * 3 * static_cast<uint64_t>(header.baseWidth) * static_cast<uint64_t>(header.baseHeight);
    // Level sizes halve (rounded up) from the finished image down; the detail of a level is
    // at most 2c luma and 4c chroma packed bytes.
    int64_t w = header.width, h = header.height;
    for (int32_t level = 0; level < header.levelCount; ++level) {
        if (w == 1 && h == 1) { // no detail left: the remaining levels are fields only
            bound += static_cast<uint64_t>(header.levelCount - level) * (kFieldBytes + 2 * kBlockSlack);
            break;
        }
        const uint64_t c = static_cast<uint64_t>(LevelCoefficientCount(static_cast<int32_t>(w), static_cast<int32_t>(h)));
        bound += kFieldBytes + 2 * kBlockSlack + kBytesPerSymbol * 6 * c;
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    return bound;
}

int64_t LevelCoefficientCount(int32_t w, int32_t h) {
    const int64_t width = w, height = h;
    return width * (height / 2) + ((height + 1) / 2) * (width / 2);
}

std::optional<int64_t> LevelWeight(const WlmHeader& header, int32_t w, int32_t h) {
    // The transformed extent is odd: an even last column or row stays as stored.
    const int64_t oddWidth = (w % 2 == 1) ? w : w - 1;
    const int64_t oddHeight = (h % 2 == 1) ? h : h - 1;
    if ((oddWidth <= 1 && oddHeight <= 1) || header.levelCount <= 0) return std::nullopt;

    // m counts the halvings of the finished image until it fits inside this level's
    // transformed extent: 1 at the finest level, levelCount at the coarsest.
    int64_t fw = header.width, fh = header.height;
    int64_t m = 0;
    for (int64_t e = 1;; ++e) {
        fw = (fw + 1) / 2;
        fh = (fh + 1) / 2;
        if (fw <= oddWidth - 1 || fh <= oddHeight - 1) {
            m = e;
            break;
        }
    }
    const int64_t n = header.levelCount;
    return 2 + ((n - m) * header.quantFactor) / n;
}

} // namespace vistrel
