#pragma once
// Which lines of a wireframe add something to the picture. Lines of one colour drawn
// without smoothing or blending give a picture that is the union of the pixels each
// lights: a pixel lit twice looks as lit once, and a fragment the depth test turns away
// falls where a nearer one of the same colour already is. So a line whose every pixel an
// earlier line surely lights adds nothing and need not be sent. In a dense mesh several
// edges fall in every pixel, and most are spared the rasteriser's work for each line,
// which is the bulk of a wireframe frame.
//
// The pixels are tracked in bands of rows, each band judged on its own (and on its own
// thread): a line belongs to the band of its first end's row, and only the pixels of
// its band count as lit for it.

#include "viewer/LinePixels.h"
#include "viewer/RecycledVector.h"

#include <cstdint>
#include <vector>

namespace vistrel {

class LineCover {
public:
    struct Band {
        int firstRow, endRow; // rows of the viewport, counted from its bottom
    };

    // `viewport`: GL's viewport (x, y, width, height), whose pixels are tracked.
    explicit LineCover(const float viewport[4]);

    int rows() const { return height_; }
    // The row of the viewport a point's pixel is in, or the nearest one.
    int RowOf(WindowPoint point) const;

    // Whether the line from `from` to `to` (window coordinates, both ends inside the view
    // volume) may light a pixel that no line of the band passed to this before surely
    // lights. When it may, the caller draws it, and the pixels of the band it surely
    // lights count from now on.
    bool Adds(WindowPoint from, WindowPoint to, Band band);

private:
    int left_, bottom_, width_, height_;
    RecycledVector<uint8_t, struct LitPixelsTag> lit_; // by pixel, row by row
};

} // namespace vistrel
