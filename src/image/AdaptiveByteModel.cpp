// Initial counts, halving and tree construction of the adaptive model (see the header).

#include "image/AdaptiveByteModel.h"

namespace vistrel {

void CAdaptiveByteModel::Init() {
    frequency_.fill(1);
    scale_ = kSymbolCount;
    BuildTree();
}

void CAdaptiveByteModel::BuildTree() {
    tree_.fill(0);
    for (int i = 1; i <= kSymbolCount; ++i) {
        tree_[i] += frequency_[i - 1];
        const int parent = i + (i & -i);
        if (parent <= kSymbolCount) tree_[parent] += tree_[i];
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
    BuildTree();
}

} // namespace vistrel
