#pragma once
// The WLM block decoder: a 16-bit adaptive arithmetic decoder over byte symbols, after
// I. H. Witten, R. M. Neal, J. G. Cleary, "Arithmetic coding for data compression" (CACM,
// 1987), in the 16-bit integer form with the underflow (E3) case folded into the registers.
//
// One instance decodes one coded block: InitModel, StartDecoding, the block's symbols.
// It takes input bytes one at a time, only when it needs another bit, most significant bit
// first, and at most L + 1 of them (L is the count stored before the block); beyond that
// it reads 0 bits without touching the input. The cursor of the source is therefore left
// right after the last byte taken, where the file's next field begins.
//
// Safe for untrusted input: any bytes decode to some symbols; the end of the data inside
// a block is reported (endOfData) and stops decoding, so stale registers are never used.

#include <cstddef>
#include <cstdint>

#include "image/AdaptiveByteModel.h"
#include "image/WlmByteSource.h"

namespace vistrel {

class CArithmeticDecoder {
public:
    static constexpr int kEndOfData = -2; // returned by DecodeSymbol once the input ended

    // Every symbol count 1 (scale 257).
    void InitModel() { model_.Init(); }

    // Begins a block whose stored byte count is `storedCount` (L): reads the first 16 bits.
    // Returns false when the data ends first.
    bool StartDecoding(WlmByteSource& source, uint32_t storedCount);

    // The next symbol, -1..255 (-1 is the model's extra lowest symbol), or kEndOfData.
    int DecodeSymbol();

    // Decodes `count` symbols into `out` as bytes (-1 becomes 255). Returns false when the
    // data ends inside the block; `out` then holds only the symbols decoded before.
    bool DecodeBytes(uint8_t* out, size_t count);

    bool endOfData() const { return ended_; }

private:
    // The next bit: 0 or 1, or -1 at the end of the data.
    int InputBit();

    CAdaptiveByteModel model_;
    WlmByteSource* source_ = nullptr;
    uint64_t byteLimit_ = 0;  // L + 1
    uint64_t bytesTaken_ = 0; // counts the 0-bit bytes past the limit as well
    uint32_t code_ = 0, low_ = 0, high_ = 0; // 16-bit registers
    uint32_t currentByte_ = 0;
    int bitsLeft_ = 0; // bits of currentByte_ not yet delivered
    bool ended_ = false;
};

} // namespace vistrel
