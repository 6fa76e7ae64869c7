#pragma once
// A one-line progress bar on standard error, redrawn in place, only on a terminal and
// only when the percentage moves.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vistrel::app {

class ProgressBar {
public:
    explicit ProgressBar(std::string label) : label_(std::move(label)), enabled_(isatty(fileno(stderr)) != 0) {}
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(double fraction) {
        if (!enabled_) return;
        const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        constexpr int kWidth = 40;
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < percent * kWidth / 100 ? '#' : '.';
        bar[kWidth] = 0;
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar, percent);
        std::fflush(stderr);
        shown_ = true;
    }
    // Ends the bar's line, so what follows starts on a line of its own.
    void Finish() {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    std::string label_;
    bool enabled_;
    bool shown_ = false;
    int lastPercent_ = -1;
};

} // namespace vistrel::app
