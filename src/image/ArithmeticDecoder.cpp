// Bit input, symbol decoding and renormalisation of the WLM block decoder (see the header).

#include "image/ArithmeticDecoder.h"

#include "image/ArithmeticInterval.h"

namespace vistrel {

bool CArithmeticDecoder::StartDecoding(WlmByteSource& source, uint32_t storedCount) {
    source_ = &source;
    byteLimit_ = uint64_t{storedCount} + 1;
    bytesTaken_ = 0;
    bitsLeft_ = 0;
    ended_ = false;
    low_ = 0;
    high_ = 0xFFFF;
    code_ = 0;
    for (int i = 0; i < 16; ++i) {
        const int bit = InputBit();
        if (bit < 0) return false;
        code_ = (code_ << 1) | static_cast<uint32_t>(bit);
    }
    return true;
}

int CArithmeticDecoder::InputBit() {
    if (bitsLeft_ > 0) {
        --bitsLeft_;
        return static_cast<int>((currentByte_ >> bitsLeft_) & 1);
    }
    ++bytesTaken_;
    if (bytesTaken_ > byteLimit_) return 0; // past the block: zeros, nothing read
    uint8_t byte = 0;
    if (!source_->ReadByte(byte)) {
        ended_ = true;
        return -1;
    }
    currentByte_ = byte;
    bitsLeft_ = 7;
    return byte >> 7;
}

int CArithmeticDecoder::DecodeSymbol() {
    if (ended_) return kEndOfData;

    // 1-2. Where the code lies in the current interval, in model counts. The registers are
    // zero-extended; the product stays below 2^30. The result is taken as 16 bits signed.
    const int32_t scale = model_.scale();
    const int32_t range = static_cast<int32_t>(high_) - static_cast<int32_t>(low_) + 1;
    const int32_t offset = static_cast<int32_t>(code_) - static_cast<int32_t>(low_) + 1;
    const int32_t count = static_cast<int16_t>((offset * scale - 1) / range);

    // 3. The symbol owning that count.
    int32_t lowCount = 0;
    const int index = model_.FindSymbol(count, lowCount);
    const int32_t highCount = lowCount + model_.frequency(index);

    // 4. Narrow the interval to the symbol's, both bounds from the old low.
    NarrowInterval(low_, high_, lowCount, highCount, scale);

    // 5. Renormalise: shift out settled top bits; on underflow (low = 01..., high = 10...)
    // drop the second bit from all three registers first.
    for (;;) {
        if (((low_ ^ high_) & 0x8000) == 0) {
            // top bits equal: shift
        } else if ((low_ & 0x4000) != 0 && (high_ & 0x4000) == 0) {
            code_ ^= 0x4000;
            low_ &= 0x3FFF;
            high_ |= 0x4000;
        } else {
            break;
        }
        low_ = (low_ << 1) & 0xFFFF;
        high_ = ((high_ << 1) | 1) & 0xFFFF;
        code_ = (code_ << 1) & 0xFFFF;
        const int bit = InputBit();
        if (bit < 0) break;
        code_ += static_cast<uint32_t>(bit);
    }

    // 6. Adapt.
    model_.Update(index);
    return index - 1;
}

bool CArithmeticDecoder::DecodeBytes(uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int symbol = DecodeSymbol();
        if (ended_) return false;
        out[i] = static_cast<uint8_t>(symbol & 0xFF);
    }
    return true;
}

} // namespace vistrel
