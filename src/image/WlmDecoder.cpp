// The WLM reader: header, level records, coefficient placement (see the header).

#include "image/WlmDecoder.h"

#include <cstdint>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "image/ArithmeticDecoder.h"
#include "image/TextureOps.h"
#include "image/WaveletSynthesis.h"
#include "image/YiqColour.h"
#include "image/ZeroRuns.h"

namespace vistrel {

namespace {

// Counts are stored as unsigned 32-bit words but kept as int32_t. A word above this limit has its
// top bit set and would turn negative in the cast.
constexpr uint32_t kInt32Max = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

// Reads the error helpers need the level and the cursor at the failure.
class LevelReader {
public:
    LevelReader(WlmByteSource& source, int32_t level, WlmError& error)
        : source_(source), level_(level), error_(error) {}

    // Fills in the whole error and returns false, so a caller can write `return reader.Fail(...)`.
    // Every field of the earlier error is replaced, and the level is the one the reader was built
    // with.
    bool Fail(WlmProblem problem, std::vector<std::string> details, uint64_t offset) {
        error_ = WlmError{problem, std::move(details), offset, level_};
        return false;
    }
    // Takes the cursor where it stands at the call. Code that has already read past the bad field
    // passes its own offset to the other overload.
    bool Fail(WlmProblem problem, std::vector<std::string> details = {}) {
        return Fail(problem, std::move(details), source_.position());
    }

    // A 32-bit field that must be present and non-negative; `missing` and `negative` say
    // which field it was when it is not.
    bool ReadCount(int32_t& value, WlmProblem missing, WlmProblem negative) {
        // Taken before the read, so both errors point at the start of the field and not at the
        // byte after it.
        const uint64_t offset = source_.position();
        uint32_t raw = 0;
        if (!source_.ReadUint32(raw)) return Fail(missing, {}, offset);
        // The detail shows the word as unsigned: ff ff ff ff is reported as 4294967295, not as -1.
        // `value` is left untouched on either failure.
        if (raw > kInt32Max) return Fail(negative, {std::to_string(raw)}, offset);
        value = static_cast<int32_t>(raw);
        return true;
    }

    // The trailer: required before another level, optional (and unused) after the last.
    bool ReadTrailer(bool isLastLevel, int64_t& trailer) {
        // The result of the read is ignored on purpose, so a file that ends right after its last
        // block still decodes. The size becomes 0 because no later level will be checked against
        // it.
        if (isLastLevel) {
            uint8_t ignored[4];
            source_.Read(ignored, sizeof ignored);
            trailer = 0;
            return true;
        }
        int32_t value = 0;
        if (!ReadCount(value, WlmProblem::TrailerMissing, WlmProblem::TrailerNegative)) return false;
        trailer = value;
        return true;
    }

    // One coded block of `count` symbols into `out`, from a fresh decoder; `truncated`
    // says which block it was when the data ends inside it.
    bool DecodeBlock(int32_t storedCount, uint8_t* out, size_t count, WlmProblem truncated) {
        // Kept for the error's detail: the error's offset is the cursor at the failure, while the
        // detail says where the block began. A block that cannot be started and one that ends too
        // early give the same problem.
        const uint64_t blockStart = source_.position();
        CArithmeticDecoder decoder;
        decoder.InitModel();
        // Two different lengths meet here. `storedCount` is the byte count from the file and goes
        // to the decoder, while `count` is how many symbols the caller needs and bounds what is
        // written to `out`.
        if (!decoder.StartDecoding(source_, static_cast<uint32_t>(storedCount)) || !decoder.DecodeBytes(out, count))
            return Fail(truncated, {std::to_string(blockStart)});
        return true;
    }

    WlmByteSource& source() { return source_; }

private:
    WlmByteSource& source_;
    int32_t level_;
    WlmError& error_;
};

// What a failed zero-run expansion of the luma or the chroma stream means for the file.
WlmProblem ZeroRunProblem(ZeroRunResult result, bool chroma) {
    // ShortOutput leaves the switch and gets the "stream short" problem below. Ok would get it
    // too, so callers have to test for Ok before they ask.
    switch (result) {
    case ZeroRunResult::Overflow: return chroma ? WlmProblem::ChromaZeroRunsOverflow : WlmProblem::LumaZeroRunsOverflow;
    case ZeroRunResult::TruncatedLiteral:
        return chroma ? WlmProblem::ChromaLiteralPastStream : WlmProblem::LumaLiteralPastStream;
    case ZeroRunResult::ShortOutput:
    case ZeroRunResult::Ok: break; // Ok is never asked for
    }
    return chroma ? WlmProblem::ChromaStreamShort : WlmProblem::LumaStreamShort;
}

// Reads the base record: byte count, one coded block of raw Y, I, Q bytes, trailer. There are no
// zero runs and no transform at this level, so the decoded bytes are the pixels. The state
// advances only after the trailer has been read.
bool DecodeBaseLevel(Texture& texture, LevelReader& reader, WlmDecodeState& state) {
    const WlmHeader& header = state.header;
    // The base's working buffer holds its pixels and the trailer (checked with the header;
    // checked again here for a state built by hand).
    if (state.levelBufferSize < BaseBufferSize(header.baseWidth, header.baseHeight))
        return reader.Fail(WlmProblem::BaseLevelBufferTooSmall, {std::to_string(state.levelBufferSize)});
    WlmLevelRecord record;
    record.offset = reader.source().position();
    record.width = header.baseWidth;
    record.height = header.baseHeight;
    int32_t storedCount = 0;
    if (!reader.ReadCount(storedCount, WlmProblem::BaseByteCountMissing, WlmProblem::BaseByteCountNegative))
        return false;
    record.lumaByteCount = storedCount;

    // Decoded straight into the top-left of the rows: the texture is the working buffer.
    const size_t rowBytes = static_cast<size_t>(header.baseWidth) * 3;
    // Taken after the byte count, so it is record.offset + 4, the first byte of the coded block.
    const uint64_t blockStart = reader.source().position();
    // One decoder serves all rows, because the base is a single block and its model must carry on
    // from row to row. DecodeBlock does not fit here: it writes one contiguous run, while the base
    // fills just the start of each texture row. With a base 80 wide in an image 640 wide, that is
    // 240 bytes per row.
    CArithmeticDecoder decoder;
    decoder.InitModel();
    if (!decoder.StartDecoding(reader.source(), static_cast<uint32_t>(storedCount)))
        return reader.Fail(WlmProblem::BaseBlockStartMissing, {}, blockStart);
    for (int32_t r = 0; r < header.baseHeight; ++r)
        if (!decoder.DecodeBytes(texture.row(r), rowBytes))
            return reader.Fail(WlmProblem::BaseBlockTruncated, {std::to_string(blockStart), std::to_string(r)});

    // With a level count of 0 the base is also the last level, so its trailer may be missing.
    int64_t trailer = 0;
    if (!reader.ReadTrailer(header.levelCount == 0, trailer)) return false;
    // Measured after the trailer, so that the record's length covers it.
    record.byteCount = reader.source().position() - record.offset;
    state.records.push_back(record);
    state.levelWidth = header.baseWidth;
    state.levelHeight = header.baseHeight;
    // The trailer announces the buffer size for the next level. DecodeRefinementLevel compares it
    // with what that level's header asks for.
    state.levelBufferSize = trailer;
    return true;
}

// Ties a level to the image and to the level decoded before it. The size is bounded by the image
// first, and only then halved and compared with the previous level.
bool CheckLevelSize(LevelReader& reader, const WlmDecodeState& state, const WlmLevelHeader& level,
                    uint64_t headerOffset) {
    using std::to_string;
    const WlmHeader& header = state.header;
    if (level.width < 1 || level.height < 1 || level.width > header.width || level.height > header.height)
        return reader.Fail(WlmProblem::LevelSizeOutsideImage, {to_string(level.width), to_string(level.height)},
                           headerOffset);
    // Halving rounds up, so two sizes fit each previous one: after a level 5 wide, both 9 and 10
    // pass, since (9 + 1) / 2 and (10 + 1) / 2 are both 5.
    if ((level.width + 1) / 2 != state.levelWidth || (level.height + 1) / 2 != state.levelHeight)
        return reader.Fail(WlmProblem::LevelSizeNotDoubled,
                           {to_string(level.width), to_string(level.height), to_string(state.levelWidth),
                            to_string(state.levelHeight)},
                           headerOffset);
    // levelIndex still names the level being decoded, as DecodeLevel raises it afterwards. Levels
    // run from 0 to levelCount inclusive, so the last one has index levelCount.
    const bool isLast = state.levelIndex == header.levelCount;
    if (isLast && (level.width != header.width || level.height != header.height))
        return reader.Fail(WlmProblem::LastLevelSizeNotImage, {to_string(level.width), to_string(level.height)},
                           headerOffset);
    return true;
}

// Writes coefficient i of the three planes into its pixel: first the rows below the
// previous level's region (all columns), then the columns right of it (its rows).
void PlaceCoefficients(Texture& texture, int32_t w, int32_t h, const uint8_t* luma, const uint8_t* chromaI,
                       const uint8_t* chromaQ) {
    // For a 5 x 4 level the region kept from the previous level is 3 x 2. Rows 2 and 3 take 10
    // coefficients, then columns 3 and 4 of rows 0 and 1 take 4 more: 14 in all, which is 20
    // pixels less the 6 kept.
    const int32_t lowHeight = (h + 1) / 2, lowWidth = (w + 1) / 2;
    // Captured by reference and carried across all calls of `place`, so the order of the two loops
    // below decides which coefficient lands where. It has to match ForEachCoefficient in the
    // encoder.
    size_t i = 0;
    auto place = [&](int32_t r, int32_t x0, int32_t x1) {
        uint8_t* p = texture.row(r) + static_cast<size_t>(x0) * 3;
        for (int32_t x = x0; x < x1; ++x, ++i, p += 3) {
            p[0] = luma[i];
            p[1] = chromaI[i];
            p[2] = chromaQ[i];
        }
    };
    for (int32_t r = lowHeight; r < h; ++r) place(r, 0, w);
    for (int32_t r = 0; r < lowHeight; ++r) place(r, lowWidth, w);
}

// Reads and checks the complete record into its own buffers, and writes to the texture only once
// both streams have expanded to their exact lengths. A refused refinement level therefore leaves
// the rows as they were.
bool DecodeRefinementLevel(Texture& texture, LevelReader& reader, WlmDecodeState& state) {
    const uint64_t headerOffset = reader.source().position();
    WlmLevelHeader level;
    if (!reader.ReadCount(level.width, WlmProblem::LevelWidthMissing, WlmProblem::LevelWidthNegative) ||
        !reader.ReadCount(level.height, WlmProblem::LevelHeightMissing, WlmProblem::LevelHeightNegative) ||
        !reader.ReadCount(level.lumaPackedSize, WlmProblem::LumaPackedSizeMissing,
                          WlmProblem::LumaPackedSizeNegative) ||
        !reader.ReadCount(level.chromaPackedSize, WlmProblem::ChromaPackedSizeMissing,
                          WlmProblem::ChromaPackedSizeNegative))
        return false;
    // Must come before the coefficient count, which sizes the limits and the allocations below.
    if (!CheckLevelSize(reader, state, level, headerOffset)) return false;

    // Each control byte yields at least one coefficient, so a packed stream longer than
    // twice its output cannot be valid.
    const int64_t coefficients = LevelCoefficientCount(level.width, level.height);
    // For a 5 x 4 level with 14 coefficients, luma may take up to 28 packed bytes. Chroma holds
    // two planes, 28 coefficients, so its limit is 56. The offsets + 8 and + 12 point at the third
    // and fourth 32-bit fields of the level header.
    if (level.lumaPackedSize > 2 * coefficients)
        return reader.Fail(WlmProblem::LumaPackedSizeTooLarge,
                           {std::to_string(level.lumaPackedSize), std::to_string(coefficients)}, headerOffset + 8);
    if (level.chromaPackedSize > 4 * coefficients)
        return reader.Fail(WlmProblem::ChromaPackedSizeTooLarge,
                           {std::to_string(level.chromaPackedSize), std::to_string(2 * coefficients)},
                           headerOffset + 12);
    // The level header, both packed streams and 4 bytes for the trailer. The encoder's
    // LevelBufferSize computes the same sum, and the two must stay equal or its files would be
    // refused here.
    const int64_t neededBuffer = int64_t{kWlmLevelHeaderSize} + level.lumaPackedSize + level.chromaPackedSize + 4;
    if (state.levelBufferSize < neededBuffer)
        return reader.Fail(WlmProblem::LevelBufferTooSmall,
                           {std::to_string(state.levelBufferSize), std::to_string(neededBuffer)}, headerOffset);

    // Both byte counts stand before both blocks, so they are read together before any decoding
    // starts.
    int32_t lumaCount = 0, chromaCount = 0;
    if (!reader.ReadCount(lumaCount, WlmProblem::LumaByteCountMissing, WlmProblem::LumaByteCountNegative) ||
        !reader.ReadCount(chromaCount, WlmProblem::ChromaByteCountMissing, WlmProblem::ChromaByteCountNegative))
        return false;

    const size_t lumaPacked = static_cast<size_t>(level.lumaPackedSize);
    const size_t chromaPacked = static_cast<size_t>(level.chromaPackedSize);
    const size_t c = static_cast<size_t>(coefficients);
    // Every byte of these is written before it is read, or the level is refused: they are
    // not cleared first.
    const auto packed = std::make_unique_for_overwrite<uint8_t[]>(lumaPacked + chromaPacked);
    const auto luma = std::make_unique_for_overwrite<uint8_t[]>(c);
    const auto chroma = std::make_unique_for_overwrite<uint8_t[]>(2 * c);

    // Remembered because zero runs are expanded after both blocks and the trailer, when the cursor
    // no longer shows which block was bad.
    const uint64_t lumaOffset = reader.source().position();
    if (!reader.DecodeBlock(lumaCount, packed.get(), lumaPacked, WlmProblem::LumaBlockTruncated)) return false;
    const uint64_t chromaOffset = reader.source().position();
    // The chroma stream goes directly behind the luma stream in `packed`. The spans below split
    // the buffer at the same place.
    if (!reader.DecodeBlock(chromaCount, packed.get() + lumaPacked, chromaPacked, WlmProblem::ChromaBlockTruncated))
        return false;
    int64_t trailer = 0;
    if (!reader.ReadTrailer(state.levelIndex == state.header.levelCount, trailer)) return false;

    const std::span<const uint8_t> packedBytes(packed.get(), lumaPacked + chromaPacked);
    // A stream that does not give exactly Ok is refused. This is what allows the uncleared arrays
    // to be read afterwards.
    ZeroRunResult result = ExpandZeroRuns(packedBytes.first(lumaPacked), std::span<uint8_t>(luma.get(), c));
    if (result != ZeroRunResult::Ok) return reader.Fail(ZeroRunProblem(result, false), {}, lumaOffset);
    result = ExpandZeroRuns(packedBytes.subspan(lumaPacked), std::span<uint8_t>(chroma.get(), 2 * c));
    if (result != ZeroRunResult::Ok) return reader.Fail(ZeroRunProblem(result, true), {}, chromaOffset);

    PlaceCoefficients(texture, level.width, level.height, luma.get(), chroma.get(), chroma.get() + c);
    // Filled by position, so the values must keep the order of the fields in WlmLevelRecord. Most
    // share a type, and a swap would still compile.
    state.records.push_back(WlmLevelRecord{state.levelIndex, level.width, level.height, level.lumaPackedSize,
                                           level.chromaPackedSize, lumaCount, chromaCount, headerOffset,
                                           reader.source().position() - headerOffset});
    // This size becomes the "previous level" for the next CheckLevelSize, and DecodeWlmLevels
    // passes it to SynthesizeLevel.
    state.levelWidth = level.width;
    state.levelHeight = level.height;
    state.levelBufferSize = trailer;
    return true;
}

} // namespace

// Reads all ten words before judging any of them, so a file under 40 bytes is reported as
// truncated even if its first word is wrong too. `header` is filled before ValidateWlmHeader runs,
// so after a failure it may hold refused values.
bool ReadWlmHeader(WlmByteSource& source, WlmHeader& header, WlmError& error) {
    const uint64_t start = source.position();
    uint32_t fields[10];
    for (uint32_t& field : fields) {
        if (!source.ReadUint32(field)) {
            // Level -1 marks an error found before any level was begun.
            error = WlmError{WlmProblem::HeaderTruncated, {}, source.position(), -1};
            return false;
        }
    }
    if (fields[0] != kWlmMagic) {
        error = WlmError{WlmProblem::NotAWlmFile, {std::to_string(fields[0]), std::to_string(kWlmMagic)}, start, -1};
        return false;
    }
    // Fields 1 and 7 are reserved and not read; the others hold non-negative counts.
    struct CountField {
        int index;
        WlmProblem negative;
    };
    static constexpr CountField kCountFields[] = {
        {2, WlmProblem::WidthNegative},      {3, WlmProblem::HeightNegative},
        {4, WlmProblem::BaseWidthNegative},  {5, WlmProblem::BaseHeightNegative},
        {6, WlmProblem::LevelCountNegative}, {8, WlmProblem::QuantFactorNegative},
        {9, WlmProblem::BaseBufferSizeNegative}};
    for (const CountField& field : kCountFields) {
        const uint32_t value = fields[field.index];
        if (value > kInt32Max) {
            // Each field is 4 bytes, so the level count, index 6, is reported at start + 24.
            error = WlmError{field.negative, {std::to_string(value)}, start + 4 * static_cast<uint64_t>(field.index), -1};
            return false;
        }
    }
    header.width = static_cast<int32_t>(fields[2]);
    header.height = static_cast<int32_t>(fields[3]);
    header.baseWidth = static_cast<int32_t>(fields[4]);
    header.baseHeight = static_cast<int32_t>(fields[5]);
    header.levelCount = static_cast<int32_t>(fields[6]);
    header.quantFactor = static_cast<int32_t>(fields[8]);
    header.baseBufferSize = static_cast<int32_t>(fields[9]);
    if (!ValidateWlmHeader(header, error)) {
        // The validation knows only the header's own layout. Adding `start` turns its offset into
        // one within the source.
        error.offset += start;
        return false;
    }
    return true;
}

bool DecodeLevel(Texture& texture, WlmByteSource& source, WlmDecodeState& state, WlmError& error) {
    // The reader copies the level index now, so errors name this level, and it writes them
    // straight into the caller's `error`.
    LevelReader reader(source, state.levelIndex, error);
    const WlmHeader& header = state.header;
    // The level decoders write through row pointers without checking them again, so the texture
    // must match the header before either one runs.
    if (!HasCompleteRows(texture) || texture.bytesPerPixel != 3 || texture.width != header.width ||
        texture.height != header.height)
        return reader.Fail(WlmProblem::TextureNotImageSize);
    if (state.finished()) return reader.Fail(WlmProblem::AllLevelsDecoded);

    const bool decoded = state.levelIndex == 0 ? DecodeBaseLevel(texture, reader, state)
                                               : DecodeRefinementLevel(texture, reader, state);
    if (!decoded) return false;
    // Raised only on success: after a failure the index still names the level that failed,
    // although the cursor has moved on.
    ++state.levelIndex;
    return true;
}

bool DecodeWlmLevels(Texture& texture, WlmByteSource& source, WlmDecodeState& state, WlmError& error) {
    // Every refinement level needs at least its 16-byte header and two byte counts.
    const int64_t levelsLeft = int64_t{state.header.levelCount} - std::max(state.levelIndex - 1, 0);
    // The index less one is the number of refinement levels already done. With a level count of 3,
    // index 0 or 1 leaves 3 levels, so 72 bytes are required, and index 2 leaves 2.
    if (levelsLeft * 24 > static_cast<int64_t>(source.remaining())) {
        error = WlmError{WlmProblem::LevelsCannotFit,
                         {std::to_string(levelsLeft), std::to_string(source.remaining())}, source.position(),
                         state.levelIndex};
        Fill(texture, 127);
        return false;
    }
    while (!state.finished()) {
        if (!DecodeLevel(texture, source, state, error)) {
            // Clears the finished coarser levels as well, which would otherwise stay as a small
            // picture in the top-left corner.
            Fill(texture, 127);
            return false;
        }
        // DecodeLevel has already raised the index, so 1 here means the base, which needs no
        // transform. Each refinement level must be transformed before the next is read, because
        // the next one builds on its result.
        if (state.levelIndex > 1) {
            // With no weight the placed bytes stay as they are. EncodeLevel skips the transform
            // under the same condition, which keeps both sides in step.
            const std::optional<int64_t> step = LevelWeight(state.header, state.levelWidth, state.levelHeight);
            if (step) SynthesizeLevel(texture, state.levelWidth, state.levelHeight, *step);
        }
    }
    return true;
}

bool DecodeWlm(std::span<const uint8_t> file, Texture& texture, WlmError& error,
               std::vector<WlmLevelRecord>* records) {
    WlmByteSource source(file);
    WlmHeader header;
    if (!ReadWlmHeader(source, header, error)) return false;
    // A 40-byte header may claim 16384 x 16384: nothing is allocated for levels not there.
    if (!CheckWlmLevelsCanFit(header, file.subspan(kWlmHeaderSize), error)) return false;
    if (!Allocate(texture, header.width, header.height)) {
        error = WlmError{WlmProblem::CannotAllocateImage,
                         {std::to_string(header.width), std::to_string(header.height)}, 8, -1};
        return false;
    }
    Fill(texture, 127);
    WlmDecodeState state(header);
    const bool decoded = DecodeWlmLevels(texture, source, state, error);
    // Copied before the result is tested, so a failed decode still reports the levels that were
    // read. A failure in the header, the size check or the allocation returns earlier and leaves
    // `records` untouched.
    if (records != nullptr) *records = state.records;
    if (!decoded) return false;
    // Comes last because the coefficients and the transform work on Y, I, Q bytes.
    ConvertYiqToRgb(texture);
    return true;
}

} // namespace vistrel
