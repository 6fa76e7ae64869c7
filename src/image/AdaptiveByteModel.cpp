// Initial counts and halving of the adaptive model (see the header).

#include "image/AdaptiveByteModel.h"

namespace vistrel {

void CAdaptiveByteModel::Init() {
    frequency_.fill(1);
    scale_ = kSymbolCount;
    BuildLevels();
}

void CAdaptiveByteModel::BuildLevels() {
    int32_t below = frequency_[0];
    for (int group = 0; group < kGroupCount; ++group) {
        groupBelow_[group] = static_cast<int16_t>(below);
        int32_t within = 0;
        for (int k = 0; k < kGroupSize; ++k) {
            const int byte = group * kGroupSize + k;
            withinGroup_[byte] = static_cast<int16_t>(within);
            within += frequency_[byte + 1];
        }
        below += within;
    }
}

void CAdaptiveByteModel::Halve() {
    // Works on the cumulative counts, lowest first: each is halved and then kept at least
    // one above the (already halved) count below it.
    int32_t cumulative = 0;       // old cumulative count up to the current symbol
    int32_t halvedBelow = 0;      // new cumulative count below the current symbol
    int32_t total = 0;
    for (int i = 0; i < kSymbolCount; ++i) {
        cumulative += frequency_[i];
        int32_t halved = cumulative / 2;
        if (halved <= halvedBelow) halved = halvedBelow + 1;
        frequency_[i] = halved - halvedBelow;
        halvedBelow = halved;
        total = halved;
    }
    scale_ = total;
    BuildLevels();
}

} // namespace vistrel
