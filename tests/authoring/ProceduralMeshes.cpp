/*
 * Builds test meshes from formulas: a sphere, a torus, an open wavy grid and a row of spheres.
 * Each of the first three writes its vertices row by row, then uses a small index function with
 * the same row length to join neighbouring rows into triangles, so the two steps must agree on the
 * layout. Without texture coordinates the closed shapes wrap round to their first column; with
 * them, the seam vertices are stored twice because one position needs two coordinates. Triangles
 * run counterclockwise seen from outside, or from above for the grid.
 */
#include "ProceduralMeshes.h"

#include <cmath>

namespace vistrel::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits along the diagonal from a to c, and both triangles keep the direction in which the
// corners are given, so the caller's order decides which side faces out.
void AddQuad(ImportedMesh& mesh, int32_t a, int32_t b, int32_t c, int32_t d) {
    mesh.triangles.push_back({a, b, c});
    mesh.triangles.push_back({a, c, d});
}

} // namespace

// Needs at least 2 rings and 3 segments to enclose a volume. Without texture coordinates, 4 rings
// and 6 segments give 2 + 3 * 6 = 20 vertices and 2 * 6 * 3 = 36 triangles.
ImportedMesh SphereMesh(int rings, int segments, bool withTexCoords, float radius) {
    ImportedMesh mesh;
    mesh.name = "sphere";
    const int columns = withTexCoords ? segments + 1 : segments; // the seam repeats the first column
    mesh.positions.push_back({0, 0, radius}); // north pole
    if (withTexCoords) mesh.texCoords.push_back({0.5f, 1.0f});
    for (int r = 1; r < rings; ++r) {
        const double theta = kPi * r / rings;
        for (int s = 0; s < columns; ++s) {
            // The modulo gives the repeated seam column exactly the position of the first;
            // computing the angle 2 pi instead would leave a rounding difference in the sine.
            const double phi = 2 * kPi * (s % segments) / segments;
            mesh.positions.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                                      static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                                      static_cast<float>(radius * std::cos(theta))});
            if (withTexCoords)
                mesh.texCoords.push_back({static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
        }
    }
    const int32_t south = static_cast<int32_t>(mesh.positions.size());
    mesh.positions.push_back({0, 0, -radius});
    if (withTexCoords) mesh.texCoords.push_back({0.5f, 0.0f});
    // Index 0 is the north pole, so rows start at 1. With 6 segments, at(2, 6) wraps to 1 + 6 + 0
    // = 7, whereas with texture coordinates it is the seam copy 1 + 7 + 6 = 14.
    auto at = [&](int r, int s) { return 1 + (r - 1) * columns + (withTexCoords ? s : s % segments); };
    for (int s = 0; s < segments; ++s) mesh.triangles.push_back({0, at(1, s), at(1, s + 1)});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) AddQuad(mesh, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    // The two ring corners are swapped compared with the north cap, because this cap is seen from
    // below.
    for (int s = 0; s < segments; ++s) mesh.triangles.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
    return mesh;
}

ImportedMesh TorusMesh(int rings, int segments, bool withTexCoords) {
    ImportedMesh mesh;
    mesh.name = "torus";
    // A torus closes in both directions, so with texture coordinates a row is repeated as well as
    // a column.
    const int rows = withTexCoords ? rings + 1 : rings;
    const int columns = withTexCoords ? segments + 1 : segments;
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < columns; ++s) {
            const double u = 2 * kPi * (r % rings) / rings, v = 2 * kPi * (s % segments) / segments;
            const double tube = 2.0 + 0.7 * std::cos(v);
            mesh.positions.push_back({static_cast<float>(tube * std::cos(u)), static_cast<float>(tube * std::sin(u)),
                                      static_cast<float>(0.7 * std::sin(v))});
            if (withTexCoords) mesh.texCoords.push_back({static_cast<float>(r) / rings, static_cast<float>(s) / segments});
        }
    auto at = [&](int r, int s) {
        return withTexCoords ? r * columns + s : (r % rings) * columns + (s % segments);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) AddQuad(mesh, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    return mesh;
}

// Needs n of at least 1, since the coordinates are divided by it. The result has (n + 1) * (n + 1)
// vertices, 2 * n * n triangles and an open border.
ImportedMesh GridMesh(int n, bool withTexCoords) {
    ImportedMesh mesh;
    mesh.name = "grid";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            const float fx = static_cast<float>(x) / n, fy = static_cast<float>(y) / n;
            mesh.positions.push_back({fx, fy, 0.1f * std::sin(3.0f * fx) * std::cos(2.0f * fy)});
            if (withTexCoords) mesh.texCoords.push_back({fx, fy});
        }
    auto at = [&](int x, int y) { return y * (n + 1) + x; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) AddQuad(mesh, at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1));
    return mesh;
}

ImportedMesh SpheresMesh(int count, int rings, int segments) {
    ImportedMesh mesh;
    mesh.name = "spheres";
    for (int i = 0; i < count; ++i) {
        // Radii grow by 0.25 while centres stay 3 apart, so up to five spheres are separate; the
        // fifth and sixth, with radii 1.5 and 1.75, would intersect.
        ImportedMesh sphere = SphereMesh(rings, segments, false, 0.5f + 0.25f * i);
        // Taken before this sphere's vertices are added, so that its triangles, numbered from 0,
        // point at its own vertices.
        const int32_t offset = static_cast<int32_t>(mesh.positions.size());
        for (Vec3 p : sphere.positions) mesh.positions.push_back(p + Vec3{3.0f * i, 0, 0});
        for (auto t : sphere.triangles) mesh.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    }
    return mesh;
}

} // namespace vistrel::testing
