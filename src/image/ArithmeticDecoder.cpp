// Bit input, symbol decoding and renormalisation of the WLM block decoder (see the header).

#include "image/ArithmeticDecoder.h"

#include <algorithm>
#include <array>

namespace vistrel {

namespace {

// Division by the model's scale (257 .. 16382) as a multiplication: for every 32-bit n,
// n / d = (n x ceil(2^64 / d)) >> 64 (D. Lemire, O. Kaser, N. Kurz, "Faster remainder by
// direct computation", 2019). The scale changes by one a symbol, so the table is walked
// almost in order.
constexpr std::array<uint64_t, CAdaptiveByteModel::kScaleLimit> MakeScaleReciprocals() {
    std::array<uint64_t, CAdaptiveByteModel::kScaleLimit> reciprocals{};
    for (uint64_t d = 2; d < reciprocals.size(); ++d) reciprocals[d] = UINT64_MAX / d + 1;
    return reciprocals;
}
constexpr std::array<uint64_t, CAdaptiveByteModel::kScaleLimit> kScaleReciprocals = MakeScaleReciprocals();

__extension__ typedef unsigned __int128 Uint128; // one 64 x 64 -> 128-bit multiplication

inline uint32_t DivideByScale(uint32_t n, int32_t scale) {
    return static_cast<uint32_t>((static_cast<Uint128>(kScaleReciprocals[scale]) * n) >> 64);
}

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i]; // compiles to one load and a byte swap
    return v;
}

} // namespace

bool CArithmeticDecoder::StartDecoding(WlmByteSource& source, uint32_t storedCount) {
    source_ = &source;
    block_ = source.cursor();
    blockStart_ = source.position();
    const uint64_t byteLimit = uint64_t{storedCount} + 1;
    dataEndsInBlock_ = source.remaining() < byteLimit;
    readable_ = static_cast<size_t>(std::min(byteLimit, source.remaining()));
    ended_ = false;
    State s{0, 0, 0xFFFF, 0, 0, 0};
    Refill(s);
    s.code = TakeBits(s, 16);
    state_ = s;
    Settle(s);
    return !ended_;
}

void CArithmeticDecoder::Refill(State& s) const {
    if (s.nextByte + 8 <= readable_) {
        // Eight bytes at once; the window keeps whole bytes only, and the bits below it
        // that came along are the stream's own, so the next refill rewrites them unchanged.
        s.window |= LoadBigEndian64(block_ + s.nextByte) >> s.windowBits;
        s.nextByte += static_cast<size_t>((63 - s.windowBits) >> 3);
        s.windowBits |= 56;
        return;
    }
    // Near the block's end: past the bytes that exist the window fills with 0 bits (beyond
    // L + 1 the format reads zeros; at the end of the data Settle reports the end).
    while (s.windowBits <= 56) {
        const uint64_t byte = s.nextByte < readable_ ? block_[s.nextByte] : 0;
        s.window |= byte << (56 - s.windowBits);
        ++s.nextByte;
        s.windowBits += 8;
    }
}

uint32_t CArithmeticDecoder::TakeBits(State& s, int count) const {
    const uint32_t bits = static_cast<uint32_t>((s.window >> 32) >> (32 - count)); // count 0..16
    s.window <<= count;
    s.windowBits -= count;
    return bits;
}

void CArithmeticDecoder::Settle(const State& s) {
    const uint64_t bitsTaken = uint64_t{s.nextByte} * 8 - static_cast<uint64_t>(s.windowBits);
    if (dataEndsInBlock_ && bitsTaken > uint64_t{readable_} * 8) ended_ = true;
    const uint64_t bytesTaken = (bitsTaken + 7) / 8;
    source_->Skip(std::min<uint64_t>(bytesTaken, readable_) - (source_->position() - blockStart_));
}

inline int CArithmeticDecoder::DecodeOne(State& s) {
    // 1-2. Where the code lies in the current interval, in model counts. The registers are
    // zero-extended; the product stays below 2^30. The result is taken as 16 bits signed.
    const int32_t scale = model_.scale();
    const int32_t range = static_cast<int32_t>(s.high) - static_cast<int32_t>(s.low) + 1;
    const int32_t offset = static_cast<int32_t>(s.code) - static_cast<int32_t>(s.low) + 1;
    const int32_t count = static_cast<int16_t>((offset * scale - 1) / range);

    // 3. The symbol owning that count.
    int32_t lowCount = 0;
    const int index = model_.FindSymbol(count, lowCount);
    const int32_t highCount = lowCount + model_.frequency(index);

    // 4. Narrow the interval to the symbol's, both bounds from the old low.
    const uint32_t r = static_cast<uint32_t>(range);
    uint32_t high = (s.low + DivideByScale(static_cast<uint32_t>(highCount) * r, scale) - 1) & 0xFFFF;
    uint32_t low = (s.low + DivideByScale(static_cast<uint32_t>(lowCount) * r, scale)) & 0xFFFF;

    // 5. Renormalise in one step. First the shifts while the top bits of low and high are
    // equal; then, while low = 01... and high = 10... (underflow), shifts that drop the
    // second bit. Each underflow shift flips the top bit of all three registers after the
    // shift, and only the last flip survives the next shift: so k of them are k shifts
    // and one flip of bit 15. At most 16 shifts in all, as the range doubles with each.
    const uint32_t differ = low ^ high;
    const int equalShifts = differ != 0 ? __builtin_clz(differ) - 16 : 16;
    const uint32_t shiftedLow = (low << equalShifts) & 0xFFFF;
    const uint32_t shiftedHigh = ((high << equalShifts) | ((1u << equalShifts) - 1)) & 0xFFFF;
    const uint32_t underflow = ((shiftedLow & ~shiftedHigh) << 1) & 0xFFFF; // bit 15: the next check
    const int underflowShifts = __builtin_clz(~(underflow << 16)); // leading ones; bit 0 is 0
    const int shifts = equalShifts + underflowShifts;
    const uint32_t flip = underflowShifts != 0 ? 0x8000 : 0;
    const uint32_t bits = TakeBits(s, shifts);
    s.low = ((low << shifts) & 0xFFFF) ^ flip;
    s.high = (((high << shifts) | ((1u << shifts) - 1)) & 0xFFFF) ^ flip;
    s.code = (((s.code << shifts) | bits) & 0xFFFF) ^ flip;

    // 6. Adapt.
    model_.Update(index);
    return index - 1;
}

int CArithmeticDecoder::DecodeSymbol() {
    if (ended_) return kEndOfData;
    State s = state_;
    if (s.windowBits < 16) Refill(s);
    const int symbol = DecodeOne(s);
    state_ = s;
    Settle(s);
    return symbol;
}

bool CArithmeticDecoder::DecodeBytes(uint8_t* out, size_t count) {
    if (count == 0) return true;
    if (ended_) return false;
    State s = state_;
    for (size_t i = 0; i < count; ++i) {
        if (s.windowBits < 16) Refill(s);
        out[i] = static_cast<uint8_t>(DecodeOne(s) & 0xFF);
    }
    state_ = s;
    Settle(s);
    return !ended_;
}

} // namespace vistrel
