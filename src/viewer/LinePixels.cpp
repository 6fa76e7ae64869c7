#include "viewer/LinePixels.h"

#include <cmath>

namespace vistrel {

namespace {

// In the coordinates u = x + y, v = x - y a diamond is a square: |u - uc| < r and
// |v - vc| < r.
struct Uv {
    float u, v;
};

// Branch-free: the signs these see are a coin toss, and a mispredicted branch costs more
// than the rest of a test.
float Abs(float x) { return std::fabs(x); }
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

float FromCentre(float x) { return x - static_cast<float>(FloorToPixel(x)) - 0.5f; }

// Narrows [t0, t1] to the parameters where offset + t * delta lies in (-r, r).
bool ClipToSlab(float offset, float delta, float r, float& t0, float& t1) {
    if (delta == 0.0f) return offset > -r && offset < r && t0 < t1;
    float enter = (-r - offset) / delta, leave = (r - offset) / delta;
    if (enter > leave) {
        const float swapped = enter;
        enter = leave;
        leave = swapped;
    }
    if (enter > t0) t0 = enter;
    if (leave < t1) t1 = leave;
    return t0 < t1;
}

// Whether some point of the segment lies inside the square of half-size r around the
// centre; `from` and `to` are relative to the centre.
bool MeetsSquare(Uv from, Uv to, float r) {
    float t0 = 0.0f, t1 = 1.0f;
    return ClipToSlab(from.u, to.u - from.u, r, t0, t1) && ClipToSlab(from.v, to.v - from.v, r, t0, t1);
}

bool Outside(Uv point, float r) { return Abs(point.u) >= r || Abs(point.v) >= r; }

// An end's offsets from the centre of the pixel it is in, and what follows from them.
struct EndInPixel {
    explicit EndInPixel(WindowPoint end) : dx(FromCentre(end.x)), dy(FromCentre(end.y)) {}
    // On the border of the pixel's diamond (no other diamond reaches into its square).
    bool OnDiamondBorder() const { return Abs(Abs(dx) + Abs(dy) - 0.5f) < kLineSlackPixels; }
    // On the line through the centre along a row or a column.
    bool OnCentreLine() const { return Abs(dx) < kLineSlackPixels || Abs(dy) < kLineSlackPixels; }
    float dx, dy;
};

} // namespace

LinePixels::LinePixels(WindowPoint from, WindowPoint to)
    : from_(from),
      to_(to),
      fromU_(from.x + from.y),
      fromV_(from.x - from.y),
      toU_(to.x + to.y),
      toV_(to.x - to.y) {
    lowU_ = Min(fromU_, toU_);
    highU_ = Max(fromU_, toU_);
    lowV_ = Min(fromV_, toV_);
    highV_ = Max(fromV_, toV_);
    const float dx = Abs(to.x - from.x), dy = Abs(to.y - from.y);
    xMajor_ = dx >= dy;
    bothAxes_ = Abs(dx - dy) < kLineSlackPixels * (dx + dy);
    const EndInPixel fromEnd(from), toEnd(to);
    fromOnBorder_ = fromEnd.OnDiamondBorder();
    toOnBorder_ = toEnd.OnDiamondBorder();
    endsMayBeUndecided_ = fromOnBorder_ || toOnBorder_ || fromEnd.OnCentreLine() || toEnd.OnCentreLine();
    // An end on a diamond's border may light a pixel beside the line (UnderExtendedEnd).
    const float grow = fromOnBorder_ || toOnBorder_ ? 1.0f : kLineSlackPixels;
    box_ = {FloorToPixel(Min(from.x, to.x) - grow), FloorToPixel(Max(from.x, to.x) + grow),
            FloorToPixel(Min(from.y, to.y) - grow), FloorToPixel(Max(from.y, to.y) + grow)};
}

// The rasteriser lights an end's pixel where the line, extended if need be, crosses the
// centre line of the end's column (a row, for a line steeper than 45 degrees). For an end
// on a diamond's border, whose pixel the diamond-exit rule leaves undecided, that can be
// a pixel beside the one whose diamond the line meets.
bool LinePixels::UnderExtendedEnd(WindowPoint end, bool onBorder, bool xMajor, float cx, float cy) const {
    if (!onBorder) return false;
    const float dx = to_.x - from_.x, dy = to_.y - from_.y;
    const float endMajor = xMajor ? end.x : end.y, centreMajor = xMajor ? cx : cy;
    if (FloorToPixel(endMajor) != FloorToPixel(centreMajor)) return false;
    const float slope = xMajor ? dy / dx : dx / dy;
    const float minorAtCentre = (xMajor ? end.y : end.x) + (centreMajor - endMajor) * slope;
    return Abs(minorAtCentre - (xMajor ? cy : cx)) < 0.5f + kLineSlackPixels;
}

// The ends' pixels the rasteriser may decide otherwise than the diamond-exit rule, for a
// line along `xMajor`'s axis: it fills a span between the ends snapped to its sub-pixel
// grid, so an end at the centre of its pixel along that axis may or may not light it.
bool LinePixels::UndecidedEnd(bool xMajor, float cx, float cy) const {
    const float fromMajor = xMajor ? from_.x - cx : from_.y - cy, toMajor = xMajor ? to_.x - cx : to_.y - cy;
    if (Abs(fromMajor) < kLineSlackPixels || Abs(toMajor) < kLineSlackPixels) return true;
    return UnderExtendedEnd(from_, fromOnBorder_, xMajor, cx, cy) || UnderExtendedEnd(to_, toOnBorder_, xMajor, cx, cy);
}

LineLight LinePixels::At(int column, int row) const {
    constexpr float r = 0.5f, slack = kLineSlackPixels;
    if (from_.x == to_.x && from_.y == to_.y) return LineLight::Never;
    const float cx = static_cast<float>(column) + 0.5f, cy = static_cast<float>(row) + 0.5f;
    if (endsMayBeUndecided_ &&
        (UndecidedEnd(xMajor_, cx, cy) || (bothAxes_ && UndecidedEnd(!xMajor_, cx, cy))))
        return LineLight::Maybe;
    const float uc = cx + cy, vc = cx - cy;
    if (highU_ <= uc - r - slack || lowU_ >= uc + r + slack || highV_ <= vc - r - slack || lowV_ >= vc + r + slack)
        return LineLight::Never;
    const Uv fromCentre{fromU_ - uc, fromV_ - vc}, toCentre{toU_ - uc, toV_ - vc};
    if (!Outside(toCentre, r - slack) || !MeetsSquare(fromCentre, toCentre, r + slack)) return LineLight::Never;
    if (!Outside(toCentre, r + slack) || !MeetsSquare(fromCentre, toCentre, r - slack)) return LineLight::Maybe;
    return LineLight::Surely;
}

} // namespace vistrel
