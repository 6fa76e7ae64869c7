/*
 * Generates two kinds of RGB test picture from formulas, one smooth and one with hard edges and
 * strong noise. Each function allocates the image, then walks it row by row, advancing a random
 * state once per pixel. The seeds are fixed and the state carries over between pixels, so a given
 * size repeats its noise, while another loop order would change it.
 */
#include "BenchImages.h"

#include <algorithm>
#include <cmath>

#include "image/TextureOps.h"

namespace vistrel::bench {

namespace {

// Rounds before clamping, so 254.6 becomes 255, 293 also becomes 255 and -3 becomes 0.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

// Soft gradients, blurred discs and mild sensor noise.
Texture PhotoLike(int32_t width, int32_t height) {
    Texture image;
    Allocate(image, width, height);
    uint32_t state = 1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            state = state * 1664525u + 1013904223u;
            // Gives -3 to 3, shared by all three channels. The shift drops the low bits, which
            // repeat after short periods in this kind of generator.
            const double noise = static_cast<double>((state >> 8) % 7) - 3;
            const double d1 = std::hypot(u - 0.3, v - 0.4), d2 = std::hypot(u - 0.7, v - 0.65);
            const double r = 60 + 140 * u + 90 * std::exp(-d1 * d1 * 40) + noise;
            const double g = 80 + 100 * v + 70 * std::exp(-d2 * d2 * 60) + noise;
            const double b = 120 + 60 * std::sin(6.0 * u + 3.0 * v) - 50 * std::exp(-d2 * d2 * 30) + noise;
            uint8_t* p = image.row(y) + 3 * x;
            p[0] = ToByte(r);
            p[1] = ToByte(g);
            p[2] = ToByte(b);
        }
    return image;
}

// Bricks with wood-like grain and strong noise.
Texture TextureLike(int32_t width, int32_t height) {
    Texture image;
    Allocate(image, width, height);
    uint32_t state = 7;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Every 16th row is mortar. Upright joints are 32 pixels apart and move by half a
            // brick in odd courses: x = 0, 32 in the first, x = 16, 48 in the second.
            const bool mortar = ((y / 16) % 2 == 0 ? x : x + 16) % 32 == 0 || y % 16 == 0;
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>((state >> 8) % 41) - 20;
            const double grain = 25 * std::sin(x * 0.45 + std::sin(y * 0.15) * 3);
            const double base = mortar ? 60 : 150 + grain;
            uint8_t* p = image.row(y) + 3 * x;
            p[0] = ToByte(base + noise + 30);
            p[1] = ToByte(base * 0.7 + noise);
            p[2] = ToByte(base * 0.5 + noise / 2);
        }
    return image;
}

} // namespace vistrel::bench
