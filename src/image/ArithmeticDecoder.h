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
// The bits are read ahead 64 at a time into a window, and a symbol's renormalisation takes
// all its bits at once; what the decoder has taken is counted in bits, so the cursor and
// the end of the data are found exactly where a byte-by-byte reader would find them.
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
    // data ends inside the block; what `out` then holds is unspecified.
    bool DecodeBytes(uint8_t* out, size_t count);

    bool endOfData() const { return ended_; }

private:
    // The registers and the bit window, copied into locals by the decoding loops.
    struct State {
        uint32_t code, low, high; // 16-bit registers
        uint64_t window;          // the next bits of the block, most significant first
        int32_t windowBits;       // how many of them are valid (the rest are 0 or the same bits)
        size_t nextByte;          // index in the block of the first byte not yet in the window
    };

    int DecodeOne(State& s);
    void Refill(State& s) const;
    uint32_t TakeBits(State& s, int count) const;
    // After a decoding call: marks the end of the data and moves the source's cursor past
    // the bytes taken.
    void Settle(const State& s);

    CAdaptiveByteModel model_;
    WlmByteSource* source_ = nullptr;
    const uint8_t* block_ = nullptr; // the source's bytes from the block's start
    uint64_t blockStart_ = 0;        // the source's cursor at the block's start
    size_t readable_ = 0;            // bytes of the block that exist: min(L + 1, bytes left)
    bool dataEndsInBlock_ = false;   // fewer bytes left than L + 1: reading past them is the end
    State state_{};
    bool ended_ = false;
};

} // namespace vistrel
