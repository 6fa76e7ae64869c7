// Interval narrowing, renormalisation and flush of our WLM block encoder (see the header).

#include "image/ArithmeticEncoder.h"

#include "image/ArithmeticInterval.h"

#include <cstddef>

namespace vistrel {

void CArithmeticEncoder::Reset() {
    model_.Init();
    low_ = 0;
    high_ = 0xFFFF;
    pendingBits_ = 0;
    shifts_ = 0;
    bytes_.clear();
    partialByte_ = 0;
    partialBits_ = 0;
}

void CArithmeticEncoder::OutputBit(uint32_t bit) {
    partialByte_ = (partialByte_ << 1) | bit;
    if (++partialBits_ == 8) {
        bytes_.push_back(static_cast<uint8_t>(partialByte_));
        partialByte_ = 0;
        partialBits_ = 0;
    }
}

void CArithmeticEncoder::OutputBitWithPending(uint32_t bit) {
    OutputBit(bit);
    for (; pendingBits_ > 0; --pendingBits_) OutputBit(bit ^ 1);
}

void CArithmeticEncoder::EncodeByte(uint8_t byte) {
    const int index = byte + 1; // index 0 is the extra lowest symbol
    const int32_t scale = model_.scale();
    const int32_t lowCount = model_.CumulativeBelow(index);
    const int32_t highCount = lowCount + model_.frequency(index);
    NarrowInterval(low_, high_, lowCount, highCount, scale);

    for (;;) {
        if (((low_ ^ high_) & 0x8000) == 0) {
            OutputBitWithPending(high_ >> 15);
        } else if ((low_ & 0x4000) != 0 && (high_ & 0x4000) == 0) {
            ++pendingBits_; // the settled bit is not known yet: it will be the opposite
            low_ &= 0x3FFF;
            high_ |= 0x4000;
        } else {
            break;
        }
        low_ = (low_ << 1) & 0xFFFF;
        high_ = ((high_ << 1) | 1) & 0xFFFF;
        ++shifts_;
    }
    model_.Update(index);
}

std::vector<uint8_t> CArithmeticEncoder::Finish() {
    // Two more bits pick a value inside [low, high] whatever follows: 01 when low < 0x4000,
    // else 10 (then high >= 0xC000). The zero padding after them keeps it inside.
    ++pendingBits_;
    OutputBitWithPending((low_ >> 14) & 1);
    while (partialBits_ != 0) OutputBit(0);

    const uint64_t bitsTaken = 16 + shifts_;
    const size_t blockBytes = static_cast<size_t>((bitsTaken + 7) / 8);
    bytes_.resize(blockBytes, 0); // never shrinks: we wrote shifts + 2 <= bitsTaken bits
    return std::move(bytes_);
}

} // namespace vistrel
