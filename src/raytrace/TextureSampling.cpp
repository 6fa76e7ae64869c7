// Nearest and interpolated texel lookups with wrap-around (see TextureSampling.h).

#include "raytrace/TextureSampling.h"

#include "image/TextureOps.h"
#include "scene/MapCoords.h"

#include <cmath>

namespace vistrel {

namespace {

// The integer part used by every lookup, as a double: toward zero, minus 1 for negative
// values. NaN counts as 0; doubles hold every float's integer part exactly.
double LookupFloor(float x) {
    if (std::isnan(x)) return 0.0;
    const double whole = std::trunc(static_cast<double>(x));
    return x < 0.0f ? whole - 1.0 : whole;
}

// i mod size, made non-negative; exact for any finite double, 0 for infinities.
int64_t Wrap(double i, int32_t size) {
    if (!std::isfinite(i)) return 0;
    double r = std::fmod(i, static_cast<double>(size));
    if (r < 0.0) r += size;
    const int64_t wrapped = static_cast<int64_t>(r);
    return wrapped >= size ? 0 : wrapped; // guards r + size rounding up to size
}

Rgb8 FetchWrapped(const Texture& texture, double i, double j) {
    return FetchTexel(texture, Wrap(i, texture.width), Wrap(j, texture.height));
}

// A byte from an interpolated channel value: truncated toward zero, kept within 0..255.
uint8_t ChannelByte(float value) {
    if (!(value > 0.0f)) return 0; // NaN too
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(value);
}

} // namespace

Rgb8 FetchTexel(const Texture& texture, int64_t i, int64_t j) {
    if (!HasCompleteRows(texture)) return kNoTexelColour;
    int64_t column = i % texture.width;
    if (column < 0) column += texture.width;
    int64_t row = j % texture.height;
    if (row < 0) row += texture.height;
    const uint8_t* rowBytes = texture.row(static_cast<int32_t>(row));
    if (texture.bytesPerPixel == 3) {
        const uint8_t* texel = rowBytes + 3 * column;
        return {texel[0], texel[1], texel[2]};
    }
    const uint8_t index = rowBytes[column * texture.bytesPerPixel];
    const size_t entry = static_cast<size_t>(index) * 3;
    if (entry + 2 < texture.palette.size())
        return {texture.palette[entry], texture.palette[entry + 1], texture.palette[entry + 2]};
    return {index, index, index};
}

Rgb8 SampleTexture(const Texture& texture, float x, float y, bool interpolate) {
    if (!HasCompleteRows(texture)) return kNoTexelColour;
    const double i = LookupFloor(x), j = LookupFloor(y);
    if (!interpolate) return FetchWrapped(texture, i, j);

    // The cell's centre colour: the average of its four corner texels.
    const Rgb8 c00 = FetchWrapped(texture, i, j), c01 = FetchWrapped(texture, i, j + 1);
    const Rgb8 c10 = FetchWrapped(texture, i + 1, j), c11 = FetchWrapped(texture, i + 1, j + 1);
    const float centre[3] = {(c00.r + c01.r + c10.r + c11.r) * 0.25f, (c00.g + c01.g + c10.g + c11.g) * 0.25f,
                             (c00.b + c01.b + c10.b + c11.b) * 0.25f};
    const float fi = static_cast<float>(i), fj = static_cast<float>(j);
    const float fx = x - fi, fy = y - fj;

    // The triangle holding the point: corner A, then corner B, then the centre.
    const bool aIsFar = fy > fi + 1.0f - x;
    const float ax = aIsFar ? fi + 1.0f : fi, ay = aIsFar ? fj + 1.0f : fj;
    const bool bOnTopEdge = fx > fy;
    const float bx = bOnTopEdge ? fi + 1.0f : fi, by = bOnTopEdge ? fj : fj + 1.0f;
    const Rgb8 colourA = FetchWrapped(texture, ax, ay);
    const Rgb8 colourB = FetchWrapped(texture, bx, by);

    // (x, y) - A = beta (B - A) + gamma (centre - A).
    const float ux = bx - ax, uy = by - ay;
    const float vx = fi + 0.5f - ax, vy = fj + 0.5f - ay;
    const float px = x - ax, py = y - ay;
    const float det = ux * vy - uy * vx; // +-0.5 for every triangle of the cell
    const float beta = (px * vy - py * vx) / det;
    const float gamma = (ux * py - uy * px) / det;
    const uint8_t a[3] = {colourA.r, colourA.g, colourA.b};
    const uint8_t b[3] = {colourB.r, colourB.g, colourB.b};
    uint8_t out[3];
    for (int c = 0; c < 3; ++c) out[c] = ChannelByte(a[c] + (b[c] - a[c]) * beta + (centre[c] - a[c]) * gamma);
    return {out[0], out[1], out[2]};
}

Rgb8 SampleMap(const Scene& scene, const MaterialMap& map, float u, float v, bool interpolate) {
    const Texture* texture = scene.textureOf(map);
    if (texture == nullptr) return kNoTexelColour;
    TransformMapCoords(u, v, map);
    return SampleTexture(*texture, static_cast<float>(texture->width) * u, static_cast<float>(texture->height) * v,
                         interpolate);
}

} // namespace vistrel
