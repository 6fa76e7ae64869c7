/*
 * Turns pixel positions into camera rays, traces them and stores the colours as three bytes per
 * pixel. The constructor tabulates the angles of each column's and row's centre, which RenderPixel
 * combines into a ray. AntialiasIfEdge works from the bytes already in the image, so RenderPixel
 * must have filled them first; its off-centre samples miss the tables and compute their angles
 * afresh.
 */
#include "raytrace/PixelTracer.h"

#include <cmath>

namespace vistrel {

namespace {

// The eye's distance from the image plane, in pixels, with the field of view spanning the height:
// 200 rows at 90 degrees give 100 / tan(45°) = 100.
double FocalLength(const Camera& view, int32_t height) {
    return (height / 2.0) / std::tan(view.fov / 2.0 * kDegreesToRadians);
}

// The angle of the ray through an image point `offset` pixels from the image's centre.
RayAngle AngleThrough(double offset, double focal) {
    const double angle = std::atan(offset / focal);
    return {std::sin(angle), std::cos(angle)};
}

// x to the right, y up, z forward in the camera's frame; then into the world.
Vec3 DirectionFromAngles(const Camera& view, RayAngle x, RayAngle y) {
    // This is (tan x, -tan y, 1) scaled by both cosines, so it points through the flat image point
    // once normalized. The minus is there because rows count downwards while y points up.
    const Vec3 cameraDirection{static_cast<float>(x.sine * y.cosine), static_cast<float>(-y.sine * x.cosine),
                               static_cast<float>(x.cosine * y.cosine)};
    Vec3 direction = TransformPoint(view.cameraToWorld, cameraDirection); // a rotation: no translation
    Normalize(direction);
    return direction;
}

} // namespace

uint8_t ChannelByte(float value) {
    const float scaled = value * 255.0f;
    // Written as a negation so that NaN lands here too; casting NaN or an out-of-range float to an
    // integer is undefined.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

PixelTracer::PixelTracer(const TraceContext& context, const Camera& view, const RenderSettings& settings,
                         Texture& image)
    : context_(context), view_(view), settings_(settings), image_(image), width_(settings.width),
      height_(settings.height), focal_(FocalLength(view, settings.height)) {
    columnAngles_.reserve(static_cast<size_t>(width_));
    rowAngles_.reserve(static_cast<size_t>(height_));
    // Adding 0.5 aims at pixel centres: a width of 4 gives offsets -1.5, -0.5, 0.5 and 1.5.
    for (int32_t x = 0; x < width_; ++x) columnAngles_.push_back(AngleThrough(x + 0.5 - width_ / 2.0, focal_));
    for (int32_t y = 0; y < height_; ++y) rowAngles_.push_back(AngleThrough(y + 0.5 - height_ / 2.0, focal_));
}

Vec3 PixelTracer::TraceDirection(Vec3 direction) const {
    Ray ray;
    ray.depth = settings_.maxRayDepth;
    ray.origin = view_.eye;
    ray.direction = direction;
    Vec3 colour;
    TraceRay(context_, ray, colour);
    return colour;
}

Vec3 PixelTracer::TracePrimary(double px, double py) const {
    return TraceDirection(
        DirectionFromAngles(view_, AngleThrough(px - width_ / 2.0, focal_), AngleThrough(py - height_ / 2.0, focal_)));
}

void PixelTracer::RenderPixel(int32_t x, int32_t y) {
    const Vec3 colour =
        TraceDirection(DirectionFromAngles(view_, columnAngles_[static_cast<size_t>(x)], rowAngles_[static_cast<size_t>(y)]));
    uint8_t* pixel = image_.row(y) + 3 * static_cast<size_t>(x);
    pixel[0] = ChannelByte(colour.x);
    pixel[1] = ChannelByte(colour.y);
    pixel[2] = ChannelByte(colour.z);
}

void PixelTracer::AntialiasIfEdge(int32_t x, int32_t y) {
    if (!NeedsAntialiasing(image_, x, y, settings_.antialiasFactor)) return;
    const int32_t d = settings_.antialiasDepth;
    // A depth of 1 gives a 3 by 3 grid with steps of a third of a pixel: eight new rays plus the
    // stored centre.
    const int32_t n = 2 * d + 1;
    const double step = 1.0 / n;
    uint8_t* pixel = image_.row(y) + 3 * static_cast<size_t>(x);
    Vec3 sum{pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f}; // the centre sample, as it stands
    for (int32_t a = -d; a <= d; ++a)
        for (int32_t b = -d; b <= d; ++b)
            if (a != 0 || b != 0) sum += TracePrimary(x + 0.5 + b * step, y + 0.5 + a * step);
    const float samples = static_cast<float>(n * n);
    pixel[0] = ChannelByte(sum.x / samples);
    pixel[1] = ChannelByte(sum.y / samples);
    pixel[2] = ChannelByte(sum.z / samples);
}

Vec3 PrimaryRayDirection(const Camera& view, int32_t width, int32_t height, double px, double py) {
    const double focal = FocalLength(view, height);
    return DirectionFromAngles(view, AngleThrough(px - width / 2.0, focal), AngleThrough(py - height / 2.0, focal));
}

} // namespace vistrel
