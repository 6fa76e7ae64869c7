#pragma once
// Which pixels a one-pixel-wide, unsmoothed GL line lights. GL rasterises such a line by
// the diamond-exit rule: the line lights the pixel whose diamond (the points within a
// half pixel of its centre, measured as |dx| + |dy|) it leaves; so a line that ends
// inside a diamond does not light that pixel, and a line that lies wholly inside one
// diamond lights nothing. The answer here allows for the rounding of GL's vertex
// transform and sub-pixel snapping: a pixel is lit Surely when the line would light it
// with every diamond grown or shrunk by kSlackPixels, Maybe when it would with some.

#include <cstdint>

namespace vistrel {

struct WindowPoint {
    float x, y; // window coordinates, pixel centres at (i + 0.5, j + 0.5)
};

enum class LineLight : uint8_t { Never, Maybe, Surely };

inline constexpr float kLineSlackPixels = 1.0f / 64.0f;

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
