#pragma once
// Our WLM block encoder: the exact counterpart of CArithmeticDecoder (same model, same
// interval arithmetic, same renormalisation), after Witten, Neal and Cleary (CACM, 1987).
//
// Finish() returns exactly the D bytes the decoder will take for the block: 16 bits to
// start plus one bit per renormalising shift, rounded up to whole bytes, zero-padded after
// the flush. The stored count for the block is then L = D - 1 (the decoder takes at most
// L + 1 bytes); L = D reads back the same, as the decoder takes bytes lazily.

#include <cstdint>
#include <vector>

#include "image/AdaptiveByteModel.h"

namespace vistrel {

class CArithmeticEncoder {
public:
    CArithmeticEncoder() { Reset(); }

    // A fresh block: model counts 1, full interval, no output.
    void Reset();

    void EncodeByte(uint8_t byte);

    // Flushes the final interval and returns the block's D bytes. The encoder must be Reset
    // before it is used again.
    std::vector<uint8_t> Finish();

private:
    void OutputBit(uint32_t bit);
    void OutputBitWithPending(uint32_t bit);

    CAdaptiveByteModel model_;
    uint32_t low_ = 0, high_ = 0xFFFF;
    uint64_t pendingBits_ = 0; // underflow bits waiting for the next settled bit
    uint64_t shifts_ = 0;      // bits the decoder will read after its first 16
    std::vector<uint8_t> bytes_;
    uint32_t partialByte_ = 0;
    int partialBits_ = 0;
};

} // namespace vistrel
