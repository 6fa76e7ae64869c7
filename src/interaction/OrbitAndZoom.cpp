#include "interaction/OrbitAndZoom.h"

#include "interaction/DragNavigation.h"

#include <algorithm>
#include <cmath>

namespace vistrel {

namespace {

constexpr double kDegrees = 0.0174532925199433; // pi / 180
constexpr float kWheelStep = 0.2f;               // of the eye's distance to the target, per notch

} // namespace

EyeAndTarget OrbitStep(const Camera& view, int32_t moveX, int32_t moveY) {
    const Vec3 offset = view.eye - view.target;
    const double radius = std::sqrt(double{offset.x} * offset.x + double{offset.y} * offset.y + double{offset.z} * offset.z);
    if (radius == 0.0) return {view.eye, view.target};
    // The eye's direction from the target as azimuth around Z and elevation above the XY plane.
    const double azimuth = std::atan2(offset.y, offset.x) - moveX * kOrbitDegreesPerPixel * kDegrees;
    const double limit = kOrbitMostElevationDegrees * kDegrees;
    const double elevation =
        std::clamp(std::asin(std::clamp(offset.z / radius, -1.0, 1.0)) + moveY * kOrbitDegreesPerPixel * kDegrees,
                   -limit, limit);
    const Vec3 turned{static_cast<float>(radius * std::cos(elevation) * std::cos(azimuth)),
                      static_cast<float>(radius * std::cos(elevation) * std::sin(azimuth)),
                      static_cast<float>(radius * std::sin(elevation))};
    return {view.target + turned, view.target};
}

EyeAndTarget WheelStep(const Camera& view, float notches) {
    // Each notch in scales the distance by (1 - step), each notch out by 1 / (1 - step).
    const float scale = std::pow(1.0f - kWheelStep, notches);
    return {view.target + (view.eye - view.target) * scale, view.target};
}

} // namespace vistrel
