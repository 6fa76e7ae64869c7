#pragma once
// Which pixels a one-pixel-wide, unsmoothed GL line lights. GL rasterises such a line by
// the diamond-exit rule: the line lights the pixel whose diamond (the points within a
// half pixel of its centre, measured as |dx| + |dy|) it leaves; so a line that ends
// inside a diamond does not light that pixel, and a line that lies wholly inside one
// diamond lights nothing. The software rasteriser fills a one-pixel parallelogram along
// the line between its ends snapped to 1/256 pixel, moved to follow the rule, and two
// cases are left to it: an end on the centre line of its pixel (along the line's major
// axis), and an end on the border of its pixel's diamond, whose pixel is taken where the
// extended line crosses that centre line, which may be the pixel beside it.
//
// The answer allows for the rounding of GL's vertex transform and snapping: a pixel is
// lit Surely when the line lights it with every diamond grown or shrunk by
// kLineSlackPixels, Never when with none, and Maybe otherwise, as in the two cases above.
// The tests hold this against the lines OSMesa draws.

#include <cstdint>

namespace vistrel {

struct WindowPoint {
    float x, y; // window coordinates, pixel centres at (i + 0.5, j + 0.5)
};

enum class LineLight : uint8_t { Never, Maybe, Surely };

inline constexpr float kLineSlackPixels = 1.0f / 64.0f;

inline int FloorToPixel(float x) { // std::floor is a library call without SSE 4.1
    const int truncated = static_cast<int>(x);
    return truncated - (x < static_cast<float>(truncated) ? 1 : 0);
}

// The pixels worth asking about: those whose diamond the line's box, grown by the
// slack, reaches (and a pixel beyond, for an end on a diamond's border).
struct PixelBox {
    int firstColumn, lastColumn, firstRow, lastRow;
    int count() const { return (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1); }
};

// One line from `from` to `to`, with what every pixel's question needs worked out once.
class LinePixels {
public:
    LinePixels(WindowPoint from, WindowPoint to);
    const PixelBox& candidates() const { return box_; }
    // Whether the line lights pixel (column, row).
    LineLight At(int column, int row) const;

private:
    bool UndecidedEnd(bool xMajor, float cx, float cy) const;
    bool UnderExtendedEnd(WindowPoint end, bool onBorder, bool xMajor, float cx, float cy) const;

    WindowPoint from_, to_;
    float fromU_, fromV_, toU_, toV_;   // the ends in u = x + y and v = x - y
    float lowU_, highU_, lowV_, highV_; // the line's extent in u and v
    bool xMajor_, bothAxes_;            // bothAxes_: at 45 degrees, either may be taken
    bool fromOnBorder_, toOnBorder_;    // on the border of their pixel's diamond
    bool endsMayBeUndecided_;
    PixelBox box_;
};

} // namespace vistrel
