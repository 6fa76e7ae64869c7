/*
 * Samples a torus on a grid of ring and tube angles, stored row by row with the tube index
 * fastest, then joins neighbouring samples into two outward-facing triangles per cell.
 */
#include "BumpyTorus.h"

#include <cmath>

namespace vistrel::bench {

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

ImportedMesh BumpyTorus(int ringSegments, int tubeSegments) {
    ImportedMesh mesh;
    mesh.name = "torus";
    mesh.positions.reserve(static_cast<size_t>(ringSegments) * tubeSegments);
    for (int i = 0; i < ringSegments; ++i) {
        const double u = 2 * kPi * i / ringSegments;
        for (int j = 0; j < tubeSegments; ++j) {
            const double v = 2 * kPi * j / tubeSegments;
            // Whole-number frequencies let the bumps meet at both seams. They swell the tube to at
            // most about 0.376, so ring stays positive.
            const double tube = 0.35 * (1.0 + 0.06 * std::sin(7 * u) * std::cos(5 * v) + 0.015 * std::sin(41 * u + 3 * v));
            const double ring = 1.0 + tube * std::cos(v);
            mesh.positions.push_back({static_cast<float>(ring * std::cos(u)), static_cast<float>(ring * std::sin(u)),
                                      static_cast<float>(tube * std::sin(v))});
        }
    }
    // The modulo joins the last row and column to the first: for 316 x 158, at(316, 0) is vertex
    // 0.
    auto at = [=](int i, int j) { return static_cast<int32_t>((i % ringSegments) * tubeSegments + (j % tubeSegments)); };
    mesh.triangles.reserve(2 * static_cast<size_t>(ringSegments) * tubeSegments);
    for (int i = 0; i < ringSegments; ++i)
        for (int j = 0; j < tubeSegments; ++j) {
            const int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            mesh.triangles.push_back({a, b, c});
            mesh.triangles.push_back({a, c, d});
        }
    return mesh;
}

} // namespace vistrel::bench
