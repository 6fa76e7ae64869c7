#pragma once
// The adaptive frequency model of the WLM arithmetic coder.
//
// 257 symbols: index 0 is an extra lowest symbol (the format's symbol -1, never written by
// our encoder) and index b + 1 is the byte b. Every symbol starts with count 1 (scale 257);
// coding a symbol adds 1 to its count; when the scale reaches 16383 the cumulative counts
// are halved, each kept at least 1 above the one below it, so no interval ever closes.
//
// The cumulative counts are held in two levels, so that the search and the update touch
// 32 counts instead of 257 and run as a few SIMD steps without branches: the bytes form
// 16 groups of 16; `groupBelow_[g]` is the count of every symbol below group g (the extra
// symbol included) and `withinGroup_[b]` the count of the bytes of b's group below b.
// Every count is at least 1, so both arrays rise strictly, and "how many entries are at
// most c" is the position of c. The results are those of a plain cumulative array.

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    static constexpr int kGroupCount = 16, kGroupSize = 16;

    void Halve();
    void BuildLevels();
    // How many of the 16 rising counts at `counts` are at most `count`.
    static int CountAtMost(const int16_t* counts, int32_t count);
    // Adds 1 to counts[first + 1 .. 15].
    static void IncrementAbove(int16_t* counts, int first);

    std::array<int32_t, kSymbolCount> frequency_{};
    alignas(16) std::array<int16_t, kGroupCount> groupBelow_{};
    alignas(16) std::array<int16_t, 256> withinGroup_{};
    int32_t scale_ = 0;
};

#if defined(__SSE2__)

inline int CAdaptiveByteModel::CountAtMost(const int16_t* counts, int32_t count) {
    // The counts rise, so the lanes at most `count` are a prefix: its length is the
    // position of the first lane above.
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(count + 1)); // count < 16383
    const __m128i low = _mm_cmpgt_epi16(limit, _mm_load_si128(reinterpret_cast<const __m128i*>(counts)));
    const __m128i high = _mm_cmpgt_epi16(limit, _mm_load_si128(reinterpret_cast<const __m128i*>(counts + 8)));
    const unsigned atMost = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    return __builtin_ctz(~atMost); // bit 16 and up of ~atMost are set
}

inline void CAdaptiveByteModel::IncrementAbove(int16_t* counts, int first) {
    const __m128i lanesLow = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i lanesHigh = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i threshold = _mm_set1_epi16(static_cast<int16_t>(first));
    __m128i* low = reinterpret_cast<__m128i*>(counts);
    __m128i* high = reinterpret_cast<__m128i*>(counts + 8);
    // A lane above `first` compares as -1: subtracting it adds 1.
    _mm_store_si128(low, _mm_sub_epi16(_mm_load_si128(low), _mm_cmpgt_epi16(lanesLow, threshold)));
    _mm_store_si128(high, _mm_sub_epi16(_mm_load_si128(high), _mm_cmpgt_epi16(lanesHigh, threshold)));
}

#else

inline int CAdaptiveByteModel::CountAtMost(const int16_t* counts, int32_t count) {
    int n = 0;
    for (int k = 0; k < kGroupSize; ++k) n += counts[k] <= count;
    return n;
}

inline void CAdaptiveByteModel::IncrementAbove(int16_t* counts, int first) {
    for (int k = first + 1; k < kGroupSize; ++k) ++counts[k];
}

#endif

inline int32_t CAdaptiveByteModel::CumulativeBelow(int index) const {
    if (index <= 0) return 0;
    if (index >= kSymbolCount) return scale_;
    const int byte = index - 1;
    return groupBelow_[byte / kGroupSize] + withinGroup_[byte];
}

inline int CAdaptiveByteModel::FindSymbol(int32_t count, int32_t& cumulativeBelow) const {
    if (count < frequency_[0]) { // the extra symbol, or a count below the scale's start
        cumulativeBelow = 0;
        return 0;
    }
    if (count >= scale_) { // the top symbol, like the linear search
        cumulativeBelow = scale_ - frequency_[kSymbolCount - 1];
        return kSymbolCount - 1;
    }
    const int group = CountAtMost(groupBelow_.data(), count) - 1; // groupBelow_[0] <= count
    const int32_t rest = count - groupBelow_[group];
    const int16_t* within = withinGroup_.data() + group * kGroupSize;
    const int offset = CountAtMost(within, rest) - 1; // within[0] = 0 <= rest
    cumulativeBelow = groupBelow_[group] + within[offset];
    return 1 + group * kGroupSize + offset;
}

inline void CAdaptiveByteModel::Update(int index) {
    ++frequency_[index];
    if (index == 0) {
        IncrementAbove(groupBelow_.data(), -1);
    } else {
        const int byte = index - 1, group = byte / kGroupSize;
        IncrementAbove(withinGroup_.data() + group * kGroupSize, byte % kGroupSize);
        IncrementAbove(groupBelow_.data(), group);
    }
    if (++scale_ == kScaleLimit) Halve();
}

} // namespace vistrel
