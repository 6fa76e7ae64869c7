#pragma once
// What the render driver's stages share: the primary rays of one render's pixels, how a
// colour becomes a byte, where the sample grids put their pixels, and the reporter with
// the render's clock. Internal to the raytracer.

#include "raytrace/RenderImage.h"
#include "raytrace/RenderReporter.h"
#include "raytrace/Shading.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace vistrel {

// A colour channel as a byte: truncated, kept within 0..255 (NaN gives 0).
uint8_t ChannelByte(float value);

// Grid column or row `index` of `count` over `size` pixels: index (size - 1) / (count - 1).
inline int32_t GridPixel(int32_t index, int32_t count, int32_t size) {
    return count < 2 ? 0 : static_cast<int32_t>(static_cast<int64_t>(index) * (size - 1) / (count - 1));
}

// The sine and cosine of a primary ray's angle on one image axis.
struct RayAngle {
    double sine;
    double cosine;
};

// Traces one render's primary rays into its image. Any number of threads may trace
// different pixels at once.
class PixelTracer {
public:
    PixelTracer(const TraceContext& context, const Camera& view, const RenderSettings& settings, Texture& image);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Texture& image() { return image_; }

    // Traces the ray through the pixel's centre and stores its colour.
    void RenderPixel(int32_t x, int32_t y);
    // When the pixel lies on a colour edge, replaces it by the mean of itself and the
    // supersamples spread over it.
    void AntialiasIfEdge(int32_t x, int32_t y);

private:
    Vec3 TraceDirection(Vec3 direction) const;
    Vec3 TracePrimary(double px, double py) const;

    const TraceContext& context_;
    const Camera& view_;
    const RenderSettings& settings_;
    Texture& image_;
    int32_t width_;
    int32_t height_;
    double focal_;
    // The angles of the pixel centres' rays, made once per render.
    std::vector<RayAngle> columnAngles_;
    std::vector<RayAngle> rowAngles_;
};

// The reporter and the render's clock.
class DriverProgress {
public:
    explicit DriverProgress(RenderReporter& reporter)
        : reporter_(reporter), start_(std::chrono::steady_clock::now()) {}
    RenderReporter& reporter() { return reporter_; }
    void ShowElapsed() {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        reporter_.ShowElapsed(FormatElapsed(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
    }

private:
    RenderReporter& reporter_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace vistrel
