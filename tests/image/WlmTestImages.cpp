/*
 * Builds repeatable RGB pictures and measures how far two of them differ. The generators size a
 * Texture through Allocate and fill it three bytes per pixel; the two patterned ones compute
 * channels in double and round them through ToByte. No state outlives a call: noise starts from
 * the caller's seed, so equal arguments give equal pictures. The measures walk the pixel bytes as
 * flat arrays and never look at width or height.
 */
#include "WlmTestImages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/TextureOps.h"

namespace vistrel::test {

namespace {

// Clamps before narrowing: without it 300 would wrap to 44 instead of giving 255.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Unsigned overflow supplies the modulo. The shift drops the low eight bits, which repeat with
// short periods in such a generator.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

Texture PhotoLikeImage(int32_t width, int32_t height) {
    Texture image;
    Allocate(image, width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            double r = 60 + 140 * u, g = 80 + 100 * v, b = 120 + 60 * std::sin(6.0 * u + 3.0 * v);
            const double d1 = std::hypot(u - 0.3, v - 0.4), d2 = std::hypot(u - 0.7, v - 0.65);
            r += 90 * std::exp(-d1 * d1 * 40);
            g += 70 * std::exp(-d2 * d2 * 60);
            b -= 50 * std::exp(-d2 * d2 * 30);
            row[3 * x] = ToByte(r);
            row[3 * x + 1] = ToByte(g);
            row[3 * x + 2] = ToByte(b);
        }
    }
    return image;
}

Texture TextureLikeImage(int32_t width, int32_t height, uint32_t seed) {
    Texture image;
    Allocate(image, width, height);
    uint32_t state = seed;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < width; ++x) {
            // Courses are 8 rows high with a joint in their first row. Odd courses shift by 8: at
            // y = 9 the upright joints fall on x = 8, 24, at y = 1 on x = 0, 16.
            const bool brick = ((y / 8) % 2 == 0 ? x : x + 8) % 16 != 0 && y % 8 != 0;
            // Ranges from -20 to 20. It is drawn for joints too, so each pixel uses up one number.
            const int noise = static_cast<int>(NextRandom(state) % 41) - 20;
            const double grain = 25 * std::sin(x * 0.9 + std::sin(y * 0.3) * 3);
            const double base = brick ? 150 + grain : 60;
            row[3 * x] = ToByte(base + noise + 30);
            row[3 * x + 1] = ToByte(base * 0.7 + noise);
            row[3 * x + 2] = ToByte(base * 0.5 + noise / 2);
        }
    }
    return image;
}

Texture FlatImage(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    Texture image;
    Allocate(image, width, height);
    for (size_t p = 0; p < image.pixels.size(); p += 3) {
        image.pixels[p] = r;
        image.pixels[p + 1] = g;
        image.pixels[p + 2] = b;
    }
    return image;
}

int MaxAbsDifference(const Texture& a, const Texture& b) {
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    return worst;
}

double Psnr(const Texture& a, const Texture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = static_cast<double>(a.pixels[i]) - static_cast<double>(b.pixels[i]);
        sum += d * d;
    }
    // Equal images would otherwise divide by a zero error below. For scale, a difference of 1 in
    // every byte gives about 48.1 dB.
    if (sum == 0) return 99.0;
    const double mse = sum / static_cast<double>(a.pixels.size());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace vistrel::test
