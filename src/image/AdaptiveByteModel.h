#pragma once
// The adaptive frequency model of the WLM arithmetic coder.
//
// 257 symbols: index 0 is an extra lowest symbol (the format's symbol -1, never written by
// our encoder) and index b + 1 is the byte b. Every symbol starts with count 1 (scale 257);
// coding a symbol adds 1 to its count; when the scale reaches 16383 the cumulative counts
// are halved, each kept at least 1 above the one below it, so no interval ever closes.
//
// The counts are held in a Fenwick tree (binary indexed tree; P. M. Fenwick, "A new data
// structure for cumulative frequency tables", 1994), so the cumulative count of a symbol,
// the search for the symbol that owns a count, and the update each take O(log 257) steps
// instead of the O(257) of a plain cumulative array. The results are the same bit for bit.

#include <array>
#include <cstdint>

namespace vistrel {

class CAdaptiveByteModel {
public:
    static constexpr int kSymbolCount = 257;
    static constexpr int32_t kScaleLimit = 16383; // 0x3FFF: halve on reaching it

    CAdaptiveByteModel() { Init(); }

    // Every symbol count 1: scale 257.
    void Init();

    int32_t scale() const { return scale_; }
    int32_t frequency(int index) const { return frequency_[index]; }

    // Sum of the counts of the symbols below `index` (0..257).
    int32_t CumulativeBelow(int index) const;

    // The symbol whose interval [CumulativeBelow(i), CumulativeBelow(i + 1)) holds `count`:
    // index 0 when count < 0 and index 256 when count >= scale, as a downward linear search
    // from the top symbol would give. Sets `cumulativeBelow` to that symbol's lower bound.
    int FindSymbol(int32_t count, int32_t& cumulativeBelow) const;

    // Adds 1 to the count of `index`, halving when the scale reaches kScaleLimit.
    void Update(int index);

private:
    void Halve();
    void BuildTree();

    static constexpr int kTreeTop = 256; // largest power of two <= kSymbolCount
    std::array<int32_t, kSymbolCount> frequency_{};
    std::array<int32_t, kSymbolCount + 1> tree_{}; // 1-based: tree_[i] covers (i - lowbit(i), i]
    int32_t scale_ = 0;
};

inline int32_t CAdaptiveByteModel::CumulativeBelow(int index) const {
    int32_t sum = 0;
    for (int i = index; i > 0; i -= i & -i) sum += tree_[i];
    return sum;
}

inline int CAdaptiveByteModel::FindSymbol(int32_t count, int32_t& cumulativeBelow) const {
    // Detail coefficients are mostly 0, 1 and -1, the bytes 0, 1 and 255: the symbols at
    // both ends are tried from their counts first, the tree searched for the rest.
    const int32_t belowByte1 = frequency_[0] + frequency_[1], belowByte2 = belowByte1 + frequency_[2];
    if (count < belowByte2) {
        if (count < frequency_[0]) { // also every count < 0
            cumulativeBelow = 0;
            return 0;
        }
        const bool byte1 = count >= belowByte1;
        cumulativeBelow = byte1 ? belowByte1 : frequency_[0];
        return byte1 ? 2 : 1;
    }
    const int32_t belowTop = scale_ - frequency_[kSymbolCount - 1];
    if (count >= belowTop) { // also every count >= scale, like the linear search
        cumulativeBelow = belowTop;
        return kSymbolCount - 1;
    }
    // Descend to the largest prefix length p whose sum stays <= count.
    int position = 0;
    int32_t rest = count;
    for (int step = kTreeTop; step > 0; step >>= 1) {
        const int next = position + step;
        if (next <= kSymbolCount && tree_[next] <= rest) {
            position = next;
            rest -= tree_[next];
        }
    }
    cumulativeBelow = count - rest;
    return position;
}

inline void CAdaptiveByteModel::Update(int index) {
    ++frequency_[index];
    for (int i = index + 1; i <= kSymbolCount; i += i & -i) ++tree_[i];
    if (++scale_ == kScaleLimit) Halve();
}

} // namespace vistrel
