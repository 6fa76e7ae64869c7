#include "viewer/LineCover.h"

#include <algorithm>

namespace vistrel {

namespace {

// Longer lines are always drawn, and their pixels not tracked: a dense mesh's edges
// span a pixel or two.
constexpr int kMostCandidates = 12;

} // namespace

LineCover::LineCover(const float viewport[4])
    : left_(static_cast<int>(viewport[0])),
      bottom_(static_cast<int>(viewport[1])),
      width_(std::max(static_cast<int>(viewport[2]), 0)),
      height_(std::max(static_cast<int>(viewport[3]), 0)) {
    lit_->assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

int LineCover::RowOf(WindowPoint point) const {
    return std::clamp(FloorToPixel(point.y) - bottom_, 0, std::max(height_ - 1, 0));
}

// Only the pixels not yet lit are judged: in the thick of a dense mesh every pixel of a
// line's box soon is, and the line is passed over after a few reads.
bool LineCover::Adds(WindowPoint from, WindowPoint to, Band band) {
    const LinePixels line(from, to);
    const PixelBox& box = line.candidates();
    if (box.count() > kMostCandidates) return true;
    int open[kMostCandidates][2]; // the candidates not lit yet: column, row
    int openCount = 0;
    for (int row = box.firstRow; row <= box.lastRow; ++row) {
        const int y = row - bottom_;
        const bool trackedRow = y >= band.firstRow && y < band.endRow;
        for (int column = box.firstColumn; column <= box.lastColumn; ++column) {
            const int x = column - left_;
            const bool tracked = trackedRow && x >= 0 && x < width_;
            if (tracked && (*lit_)[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0)
                continue;
            open[openCount][0] = column;
            open[openCount][1] = row;
            ++openCount;
        }
    }
    if (openCount == 0) return false;
    bool adds = false;
    for (int k = 0; k < openCount; ++k) {
        const int column = open[k][0], row = open[k][1];
        const LineLight light = line.At(column, row);
        if (light == LineLight::Never) continue;
        adds = true;
        const int x = column - left_, y = row - bottom_;
        if (light == LineLight::Surely && y >= band.firstRow && y < band.endRow && x >= 0 && x < width_)
            (*lit_)[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = 1;
    }
    return adds;
}

} // namespace vistrel
