// Our WLM encoder (see the header).

#include "image/WlmEncoder.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "image/ArithmeticEncoder.h"
#include "image/TextureOps.h"
#include "image/WaveletAnalysis.h"
#include "image/WaveletSynthesis.h"
#include "image/WlmFormat.h"
#include "image/YiqColour.h"
#include "image/ZeroRuns.h"
#include "scene/SafeFileReplace.h"

namespace vistrel {

namespace {

// One level of the pyramid: Y, I, Q bytes, rows top first.
struct YiqImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    // The caller keeps x, y and channel in range. In an image 5 wide, channel 1 of pixel (2, 1) is
    // byte (1 * 5 + 2) * 3 + 1 = 22.
    uint8_t at(int32_t x, int32_t y, int channel) const {
        return bytes[(static_cast<size_t>(y) * width + x) * 3 + channel];
    }
};

// The filters work on lines of 2 * half + 1 samples, so an even extent loses its last sample here:
// 8 gives 7, while 7 and 1 stay. FitLevelChannel stores the dropped column or row separately.
int32_t OddExtent(int32_t n) { return (n % 2 == 1) ? n : n - 1; }

// Walks the pixels as one run of 3-byte groups, which relies on the checks EncodeWlm makes on the
// texture beforehand.
YiqImage ToYiq(const Texture& rgb) {
    YiqImage image{rgb.width, rgb.height, std::vector<uint8_t>(rgb.pixels.size())};
    for (size_t p = 0; p < rgb.pixels.size(); p += 3) {
        const std::array<uint8_t, 3> yiq = RgbToYiq(rgb.pixels[p], rgb.pixels[p + 1], rgb.pixels[p + 2]);
        image.bytes[p] = yiq[0];
        image.bytes[p + 1] = yiq[1];
        image.bytes[p + 2] = yiq[2];
    }
    return image;
}

// The vertical low band of one channel: (hh + 1) rows of the odd width, row-major.
std::vector<int32_t> VerticalLowBand(const YiqImage& image, int channel) {
    // An 8 x 6 image is analysed as 7 x 5. Here hh is 2, so the band has 3 rows of 7 values.
    const int32_t oddWidth = OddExtent(image.width), oddHeight = OddExtent(image.height);
    const int32_t hh = oddHeight / 2;
    std::vector<int32_t> band(static_cast<size_t>(hh + 1) * oddWidth);
    std::vector<int32_t> column(static_cast<size_t>(oddHeight)), low(static_cast<size_t>(hh + 1));
    for (int32_t x = 0; x < oddWidth; ++x) {
        for (int32_t y = 0; y < oddHeight; ++y) column[y] = image.at(x, y, channel);
        AnalyzeLowBand(column.data(), hh, low.data());
        // Kept as int32_t and not cut to bytes, since this is an intermediate result that the row
        // pass and the detail fit still work on.
        for (int32_t j = 0; j <= hh; ++j) band[static_cast<size_t>(j) * oddWidth + x] = low[j];
    }
    return band;
}

// The next coarser pyramid level: ceil(w/2) x ceil(h/2), columns then rows analysed.
YiqImage LowBandImage(const YiqImage& image) {
    // hw + 1 equals the coarse width for odd and even sizes alike: widths 7 and 8 both give hw = 3
    // and a coarse width of 4. A width of 1 gives hw = 0 and stays 1.
    const int32_t oddWidth = OddExtent(image.width);
    const int32_t hw = oddWidth / 2;
    YiqImage coarse{(image.width + 1) / 2, (image.height + 1) / 2, {}};
    coarse.bytes.resize(static_cast<size_t>(coarse.width) * coarse.height * 3);
    std::vector<int32_t> low(static_cast<size_t>(hw + 1));
    for (int channel = 0; channel < 3; ++channel) {
        const std::vector<int32_t> band = VerticalLowBand(image, channel);
        for (int32_t j = 0; j < coarse.height; ++j) {
            AnalyzeLowBand(band.data() + static_cast<size_t>(j) * oddWidth, hw, low.data());
            for (int32_t i = 0; i < coarse.width; ++i)
                coarse.bytes[(static_cast<size_t>(j) * coarse.width + i) * 3 + channel] = static_cast<uint8_t>(low[i]);
        }
    }
    return coarse;
}

// Visits the positions of a level's coefficients in stream order: the rows below the
// previous level's region (all columns), then the columns right of it (its rows).
template <typename Visit>
void ForEachCoefficient(int32_t w, int32_t h, Visit visit) {
    // Must visit in the same order as PlaceCoefficients in the decoder, as the stream carries no
    // positions. The visitor gets the column first, then the row.
    const int32_t lowHeight = (h + 1) / 2, lowWidth = (w + 1) / 2;
    for (int32_t r = lowHeight; r < h; ++r)
        for (int32_t x = 0; x < w; ++x) visit(x, r);
    for (int32_t r = 0; r < lowHeight; ++r)
        for (int32_t x = lowWidth; x < w; ++x) visit(x, r);
}

// The packed sizes count symbols after zero-run packing, before arithmetic coding, and go into the
// level header. The blocks hold the coded bytes, whose lengths are written as the byte counts.
struct CodedLevel {
    int32_t width = 0, height = 0;
    int32_t lumaPackedSize = 0, chromaPackedSize = 0;
    std::vector<uint8_t> lumaBlock, chromaBlock;
};

// The detail bytes of one channel of a level, fitted against `recon` (which holds the
// decoder's previous level in its top-left) and written into `levelBytes` (w x h x 3).
void FitLevelChannel(const YiqImage& target, const Texture& recon, int64_t g, int channel,
                     std::vector<uint8_t>& levelBytes) {
    // Works in the order the decoder will undo: row details first, from the previous level in
    // `recon`, then column details from the rows the decoder will get out of them. Each stage is
    // fitted to decoded values and not to ideal ones, so that it can make up for errors already
    // present.
    const int32_t w = target.width, h = target.height;
    const int32_t oddWidth = OddExtent(w), oddHeight = OddExtent(h);
    const int32_t hw = oddWidth / 2, hh = oddHeight / 2;
    // Writes into the layout the decoder expects. For a width of 8, columns 0 to 3 belong to the
    // previous level, 4 to 6 hold row details and 7 holds the plain last column.
    auto store = [&](int32_t x, int32_t y, int32_t value) {
        levelBytes[(static_cast<size_t>(y) * w + x) * 3 + channel] = static_cast<uint8_t>(value);
    };

    // Rows of the vertical low band: fit to the target's vertical low band, then keep what
    // the decoder's row pass will make of them.
    const std::vector<int32_t> verticalLow = VerticalLowBand(target, channel);
    std::vector<int32_t> decodedRows(static_cast<size_t>(hh + 1) * oddWidth);
    // Shared by both passes, rows needing hw entries and columns hh, hence the larger of the two.
    std::vector<int32_t> low(static_cast<size_t>(std::max(hw, hh) + 1)), detail(static_cast<size_t>(std::max(hw, hh)));
    for (int32_t r = 0; r <= hh; ++r) {
        const uint8_t* reconRow = recon.row(r);
        // Taken from the decoder's image and not from the pyramid, since those are the low values
        // the decoder will really have.
        for (int32_t j = 0; j <= hw; ++j) low[j] = reconRow[3 * j + channel];
        int32_t* decoded = decodedRows.data() + static_cast<size_t>(r) * oddWidth;
        FitDetailLine(verticalLow.data() + static_cast<size_t>(r) * oddWidth, low.data(), hw, g, detail.data());
        // Runs the decoder's own step on the fitted details. The columns below are then fitted to
        // its output, including whatever the row details could not express.
        SynthesizeLine(low.data(), detail.data(), hw, g, decoded);
        for (int32_t k = 0; k < hw; ++k) store(hw + 1 + k, r, detail[k]);
    }

    // Columns: fit to the target pixels from the rows the decoder will have.
    std::vector<int32_t> column(static_cast<size_t>(oddHeight));
    // Covers the detail columns too, not just the low ones, because the decoded rows already span
    // the full odd width.
    for (int32_t x = 0; x < oddWidth; ++x) {
        for (int32_t y = 0; y < oddHeight; ++y) column[y] = target.at(x, y, channel);
        // `low` is reused: it held a row of the previous level above and now holds one column of
        // the decoded rows.
        for (int32_t j = 0; j <= hh; ++j) low[j] = decodedRows[static_cast<size_t>(j) * oddWidth + x];
        FitDetailLine(column.data(), low.data(), hh, g, detail.data());
        for (int32_t k = 0; k < hh; ++k) store(x, hh + 1 + k, detail[k]);
    }

    // An even last column or row is stored as plain pixels.
    if (w % 2 == 0)
        for (int32_t y = 0; y < h; ++y) store(w - 1, y, target.at(w - 1, y, channel));
    // When both extents are even, the corner pixel is written by both loops with the same value.
    if (h % 2 == 0)
        for (int32_t x = 0; x < w; ++x) store(x, h - 1, target.at(x, h - 1, channel));
}

// Each block gets its own encoder, matching the fresh decoder that the reader starts for each one.
// The number of symbols is not part of the block: the reader takes it from the packed sizes or,
// for the base, from the base size.
std::vector<uint8_t> EncodeBlock(std::span<const uint8_t> symbols) {
    CArithmeticEncoder encoder;
    for (uint8_t s : symbols) encoder.EncodeByte(s);
    return encoder.Finish();
}

// Codes refinement level `target` and brings `recon` up to the decoder's result for it.
CodedLevel EncodeLevel(const YiqImage& target, const WlmHeader& header, Texture& recon) {
    // `recon` must hold the decoder's result for the previous level in its top-left on entry. On
    // return it holds this level's result, ready for the next call.
    const int32_t w = target.width, h = target.height;
    // Computed by the same function and from the same header fields as in the decoder, so both use
    // one weight.
    const std::optional<int64_t> g = LevelWeight(header, w, h);
    // The top-left region stays zero and is not sent, as ForEachCoefficient skips it.
    std::vector<uint8_t> levelBytes(static_cast<size_t>(w) * h * 3, 0);
    // All channels are fitted before SynthesizeLevel runs, because that call overwrites the
    // previous level they are fitted against. Without a weight the fit still runs, with 2.
    for (int channel = 0; channel < 3; ++channel) FitLevelChannel(target, recon, g.value_or(2), channel, levelBytes);

    const size_t c = static_cast<size_t>(LevelCoefficientCount(w, h));
    std::vector<uint8_t> luma, chroma(2 * c);
    luma.reserve(c);
    size_t i = 0;
    ForEachCoefficient(w, h, [&](int32_t x, int32_t y) {
        const uint8_t* p = &levelBytes[(static_cast<size_t>(y) * w + x) * 3];
        // Puts the coefficients where the decoder will place them, so the transform below starts
        // from the same image as the decoder's.
        uint8_t* out = recon.row(y) + static_cast<size_t>(x) * 3;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        luma.push_back(p[0]);
        chroma[i] = p[1];
        chroma[c + i] = p[2];
        ++i;
    });
    if (g) SynthesizeLevel(recon, w, h, *g);

    std::vector<uint8_t> lumaPacked, chromaPacked;
    PackZeroRuns(luma, lumaPacked);
    PackZeroRuns(chroma, chromaPacked);
    CodedLevel coded;
    coded.width = w;
    coded.height = h;
    coded.lumaPackedSize = static_cast<int32_t>(lumaPacked.size());
    coded.chromaPackedSize = static_cast<int32_t>(chromaPacked.size());
    coded.lumaBlock = EncodeBlock(lumaPacked);
    coded.chromaBlock = EncodeBlock(chromaPacked);
    return coded;
}

// Writes the low 32 bits, least significant byte first: 300 becomes 2c 01 00 00. Higher bits are
// dropped.
void AppendUint32(std::vector<uint8_t>& out, uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Stores the block's length or one less, as storeFullByteCount asks: a 100-byte block is written
// as 100 or 99. Subtracting needs a block of at least one byte, or the count would wrap.
void AppendBlockCount(std::vector<uint8_t>& out, const std::vector<uint8_t>& block, bool full) {
    AppendUint32(out, full ? block.size() : block.size() - 1); // blocks are never empty
}

// Must equal the decoder's `neededBuffer`: a smaller value in the trailer makes
// DecodeRefinementLevel refuse the level.
int64_t LevelBufferSize(const CodedLevel& level) {
    return int64_t{kWlmLevelHeaderSize} + level.lumaPackedSize + level.chromaPackedSize + 4;
}

bool Refuse(WlmEncodeError& error, WlmProblem problem, std::vector<std::string> details = {}) {
    error = WlmEncodeError{problem, std::move(details)};
    return false;
}

} // namespace

// Halves the size, rounding up as LowBandImage does, until it fits. 640 x 480 with a limit of 100
// x 100 passes through 320 x 240 and 160 x 120 to 80 x 60 and returns 3. A size that fits at once
// returns 0; arguments that are not positive, or a size still too large after kWlmMaxLevelCount
// halvings, return -1.
int32_t LevelCountForBase(int32_t width, int32_t height, int32_t maxBaseWidth, int32_t maxBaseHeight) {
    if (width <= 0 || height <= 0 || maxBaseWidth <= 0 || maxBaseHeight <= 0) return -1;
    for (int32_t levels = 0; levels <= kWlmMaxLevelCount; ++levels) {
        if (width <= maxBaseWidth && height <= maxBaseHeight) return levels;
        width = (width + 1) / 2;
        height = (height + 1) / 2;
    }
    return -1;
}

bool EncodeWlm(const Texture& rgb, const WlmEncodeOptions& options, std::vector<uint8_t>& file, WlmEncodeError& error) {
    // Every refusal in this function comes before `file` is cleared, so a refused call leaves the
    // caller's bytes as they were.
    if (!HasCompleteRows(rgb) || rgb.bytesPerPixel != 3) return Refuse(error, WlmProblem::ImageWithoutRgbRows);
    if (rgb.width > kWlmMaxDimension || rgb.height > kWlmMaxDimension)
        return Refuse(error, WlmProblem::ImageTooLarge, {std::to_string(kWlmMaxDimension)});
    if (options.levelCount < 0 || options.levelCount > kWlmMaxLevelCount)
        return Refuse(error, WlmProblem::LevelCountOutOfRange, {std::to_string(kWlmMaxLevelCount)});
    if (options.quantFactor < 0 || options.quantFactor > kWlmMaxQuantFactor)
        return Refuse(error, WlmProblem::QuantFactorOutOfRange, {std::to_string(kWlmMaxQuantFactor)});

    // The pyramid, finest first: pyramid[k] is level k.
    const int32_t levelCount = options.levelCount;
    std::vector<YiqImage> pyramid(static_cast<size_t>(levelCount) + 1);
    pyramid[levelCount] = ToYiq(rgb);
    // Runs downwards because each level is made from the next finer one, starting at the full
    // image in pyramid[levelCount].
    for (int32_t k = levelCount; k > 0; --k) pyramid[k - 1] = LowBandImage(pyramid[k]);
    const YiqImage& base = pyramid[0];

    WlmHeader header;
    header.width = rgb.width;
    header.height = rgb.height;
    header.baseWidth = base.width;
    header.baseHeight = base.height;
    header.levelCount = levelCount;
    header.quantFactor = options.quantFactor;
    // The same function gives the minimum that DecodeBaseLevel demands, so the base meets it
    // exactly.
    header.baseBufferSize = static_cast<int32_t>(BaseBufferSize(base.width, base.height));

    // The decoder's image as it grows, level by level: closed-loop reference.
    Texture recon;
    if (!Allocate(recon, rgb.width, rgb.height)) return Refuse(error, WlmProblem::CannotAllocateWorkingImage);
    // The base is coded without loss, so its bytes are already what the decoder will have. The
    // rest of `recon` needs no filling: EncodeLevel writes the surrounding coefficients before
    // anything reads them.
    for (int32_t y = 0; y < base.height; ++y)
        std::copy_n(base.bytes.data() + static_cast<size_t>(y) * base.width * 3, static_cast<size_t>(base.width) * 3,
                    recon.row(y));
    std::vector<CodedLevel> levels;
    // Must run from coarse to fine, since each call reads the result the one before it left in
    // `recon`.
    for (int32_t k = 1; k <= levelCount; ++k) levels.push_back(EncodeLevel(pyramid[k], header, recon));
    // Coded directly, without zero-run packing, because DecodeBaseLevel decodes straight into
    // pixel rows.
    const std::vector<uint8_t> baseBlock = EncodeBlock(base.bytes);

    // Assemble: header, base record, refinement records; each trailer names the next
    // level's working-buffer size (0 after the last level, whose trailer is not used).
    file.clear();
    // The order is fixed by the indices ReadWlmHeader uses. Positions 1 and 7, which it does not
    // interpret, are written as 0.
    const uint32_t headerFields[10] = {kWlmMagic,
                                       0,
                                       static_cast<uint32_t>(header.width),
                                       static_cast<uint32_t>(header.height),
                                       static_cast<uint32_t>(header.baseWidth),
                                       static_cast<uint32_t>(header.baseHeight),
                                       static_cast<uint32_t>(header.levelCount),
                                       0,
                                       static_cast<uint32_t>(header.quantFactor),
                                       static_cast<uint32_t>(header.baseBufferSize)};
    for (uint32_t field : headerFields) AppendUint32(file, field);
    AppendBlockCount(file, baseBlock, options.storeFullByteCount);
    file.insert(file.end(), baseBlock.begin(), baseBlock.end());
    AppendUint32(file, levels.empty() ? 0 : static_cast<uint64_t>(LevelBufferSize(levels[0])));
    for (size_t k = 0; k < levels.size(); ++k) {
        const CodedLevel& level = levels[k];
        AppendUint32(file, static_cast<uint32_t>(level.width));
        AppendUint32(file, static_cast<uint32_t>(level.height));
        AppendUint32(file, static_cast<uint32_t>(level.lumaPackedSize));
        AppendUint32(file, static_cast<uint32_t>(level.chromaPackedSize));
        // Both counts go before both blocks, the order in which DecodeRefinementLevel reads them.
        AppendBlockCount(file, level.lumaBlock, options.storeFullByteCount);
        AppendBlockCount(file, level.chromaBlock, options.storeFullByteCount);
        file.insert(file.end(), level.lumaBlock.begin(), level.lumaBlock.end());
        file.insert(file.end(), level.chromaBlock.begin(), level.chromaBlock.end());
        // Shifted by one level: with three refinement levels, the base trailer gives the size for
        // levels[0], the next two give those for levels[1] and levels[2], and the last is 0.
        AppendUint32(file, k + 1 < levels.size() ? static_cast<uint64_t>(LevelBufferSize(levels[k + 1])) : 0);
    }
    return true;
}

// Wraps the other overload and turns its problem and details into text. `error` is left unchanged
// on success.
bool EncodeWlm(const Texture& rgb, const WlmEncodeOptions& options, std::vector<uint8_t>& file, std::string& error) {
    WlmEncodeError refusal;
    if (EncodeWlm(rgb, options, file, refusal)) return true;
    error = DescribeWlmProblem(refusal.problem, refusal.details);
    return false;
}

// Encodes completely in memory first, so an image that is refused does not touch the path at all.
bool WriteWlm(const Texture& rgb, const std::string& path, const WlmEncodeOptions& options, WlmEncodeError& error) {
    std::vector<uint8_t> file;
    if (!EncodeWlm(rgb, options, file, error)) return false;
    // Never opened for writing in place: a failed write keeps whatever file was there.
    std::string why;
    SafeWriteFailure failure = SafeWriteFailure::None;
    if (!ReplaceFileWithBytes(path, file, why, &failure)) {
        // Any failure other than CannotCreate is reported as a write failure, so a kind added
        // later would fall there too.
        const bool created = failure != SafeWriteFailure::CannotCreate;
        return Refuse(error, created ? WlmProblem::CannotWriteFile : WlmProblem::CannotCreateFile, {path});
    }
    return true;
}

} // namespace vistrel
