/*
 * Measures how far one triangle mesh lies from another. MeasureSurfaceError draws area-weighted
 * random points on the full mesh and asks a TriangleGrid, built once per call over the simplified
 * mesh, for the squared distance from each point to its nearest triangle. The grid narrows the
 * candidates and leaves the exact geometry to PointTriangleDistance2. Distances stay squared until
 * the end, where the mean and the largest are rooted and scaled.
 */
#include "BaseMeshError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace vistrel::bench {
namespace {

struct D3 {
    double x, y, z;
};
D3 ToD(Vec3 v) { return {v.x, v.y, v.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(double s, D3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 CrossD(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Squared distance from p to the triangle abc (Ericson, Real-Time Collision Detection, 5.1.5).
double PointTriangleDistance2(D3 p, D3 a, D3 b, D3 c) {
    const D3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    // The signs of these dot products tell which feature is nearest: corner a, corner b, edge ab,
    // corner c, edge ac, edge bc, and the inside last. Later tests rely on the earlier ones having
    // failed, so their order matters.
    if (d1 <= 0 && d2 <= 0) return Dot(ap, ap);
    const D3 bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return Dot(bp, bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // d1 - d3 is the squared length of ab. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and p =
        // (0.5,-1,0), d1 = 0.5 and d3 = -0.5 give q = (0.5,0,0) and a squared distance of 1.
        const D3 q = a + (d1 / (d1 - d3)) * ab;
        return Dot(p - q, p - q);
    }
    const D3 cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return Dot(cp, cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const D3 q = a + (d2 / (d2 - d6)) * ac;
        return Dot(p - q, p - q);
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const D3 q = b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
        return Dot(p - q, p - q);
    }
    // va, vb and vc are in proportion to the weights of a, b and c at the projected point;
    // dividing by their sum makes the weights add up to 1.
    const double denom = 1.0 / (va + vb + vc);
    const D3 q = a + (vb * denom) * ab + (vc * denom) * ac;
    return Dot(p - q, p - q);
}

// Triangles binned by their bounding boxes into a cubic grid; a query searches shells of
// cells outwards until no closer triangle can lie beyond.
class TriangleGrid {
public:
    TriangleGrid(const std::vector<Vec3>& positions, const Triangles& triangles) : positions_(positions), triangles_(triangles) {
        low_ = {1e300, 1e300, 1e300};
        D3 high{-1e300, -1e300, -1e300};
        for (const Vec3 v : positions) {
            low_ = {std::min(low_.x, double(v.x)), std::min(low_.y, double(v.y)), std::min(low_.z, double(v.z))};
            high = {std::max(high.x, double(v.x)), std::max(high.y, double(v.y)), std::max(high.z, double(v.z))};
        }
        const D3 extent = high - low_;
        // The floor of 1e-30 keeps cell_ above zero when all points coincide or there are none.
        const double longest = std::max({extent.x, extent.y, extent.z, 1e-30});
        // 10,000 triangles give 21.5 * 2, cut to 43 cells a side; the cap of 128 limits the grid
        // to about 2.1 million cells.
        resolution_ = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(triangles.size())) * 2), 1, 128);
        cell_ = longest / resolution_ * 1.0001;
        cells_.resize(static_cast<size_t>(resolution_) * resolution_ * resolution_);
        for (uint32_t t = 0; t < triangles.size(); ++t) {
            int lo[3] = {resolution_, resolution_, resolution_}, hi[3] = {-1, -1, -1};
            for (const uint32_t v : triangles[t]) {
                const int c[3] = {CellOf(positions[v].x, low_.x), CellOf(positions[v].y, low_.y), CellOf(positions[v].z, low_.z)};
                for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
            }
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int z = lo[2]; z <= hi[2]; ++z) cells_[Index(x, y, z)].push_back(t);
        }
        stamp_.assign(triangles.size(), 0);
    }

    double Distance2(D3 p) {
        // Counted up before use, so that the initial stamps of 0 do not match the first query. The
        // stamps keep a triangle listed in several cells from being measured twice.
        ++query_;
        // A point outside the grid takes the nearest border cell as home. That only adds to its
        // distance from the other cells, so the bound that ends the search still holds.
        const int c[3] = {CellOf(p.x, low_.x), CellOf(p.y, low_.y), CellOf(p.z, low_.z)};
        double best = std::numeric_limits<double>::infinity();
        // With cells 0.5 wide and a best squared distance of 0.2, shell 1 is still searched but
        // shell 2 is not, as (1 * 0.5)^2 = 0.25 is larger. Without triangles the result stays
        // infinity.
        for (int shell = 0; shell <= resolution_; ++shell) {
            // Everything within `shell` cells has been searched: no triangle outside is
            // closer than (shell) cells minus the offset inside the home cell.
            if (shell > 0 && (shell - 1) * cell_ > 0 && ((shell - 1) * cell_) * ((shell - 1) * cell_) > best) break;
            for (int x = c[0] - shell; x <= c[0] + shell; ++x)
                for (int y = c[1] - shell; y <= c[1] + shell; ++y)
                    for (int z = c[2] - shell; z <= c[2] + shell; ++z) {
                        if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != shell) continue;
                        if (x < 0 || y < 0 || z < 0 || x >= resolution_ || y >= resolution_ || z >= resolution_) continue;
                        for (const uint32_t t : cells_[Index(x, y, z)]) {
                            if (stamp_[t] == query_) continue;
                            stamp_[t] = query_;
                            const auto& tri = triangles_[t];
                            best = std::min(best, PointTriangleDistance2(p, ToD(positions_[tri[0]]), ToD(positions_[tri[1]]),
                                                                         ToD(positions_[tri[2]])));
                        }
                    }
        }
        return best;
    }

private:
    int CellOf(double value, double low) const {
        return std::clamp(static_cast<int>((value - low) / cell_), 0, resolution_ - 1);
    }
    size_t Index(int x, int y, int z) const { return (static_cast<size_t>(x) * resolution_ + y) * resolution_ + z; }

    // Held by reference, so both lists must outlive the grid and stay unchanged.
    const std::vector<Vec3>& positions_;
    const Triangles& triangles_;
    D3 low_{};
    int resolution_ = 1;
    double cell_ = 1;
    std::vector<std::vector<uint32_t>> cells_;
    std::vector<uint32_t> stamp_;
    uint32_t query_ = 0;
};

} // namespace

// Needs at least one full triangle and a sampleCount above 0: the pick below indexes the list, and
// the mean divides by the count.
SurfaceError MeasureSurfaceError(const std::vector<Vec3>& fullPositions, const Triangles& fullTriangles,
                                 const std::vector<Vec3>& simplePositions, const Triangles& simpleTriangles,
                                 int sampleCount, uint32_t seed) {
    // Cumulative areas pick triangles in proportion to their area.
    std::vector<double> cumulative(fullTriangles.size());
    double total = 0;
    for (size_t t = 0; t < fullTriangles.size(); ++t) {
        const auto& tri = fullTriangles[t];
        const D3 n = CrossD(ToD(fullPositions[tri[1]]) - ToD(fullPositions[tri[0]]),
                            ToD(fullPositions[tri[2]]) - ToD(fullPositions[tri[0]]));
        // This is twice the area, but the factor cancels because draws are scaled by the total.
        // Lengths 1 and 3 give sums 1 and 4; a draw of 0.5 becomes 2 and picks the second
        // triangle.
        total += std::sqrt(Dot(n, n));
        cumulative[t] = total;
    }
    D3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    for (const Vec3 v : fullPositions) {
        low = {std::min(low.x, double(v.x)), std::min(low.y, double(v.y)), std::min(low.z, double(v.z))};
        high = {std::max(high.x, double(v.x)), std::max(high.y, double(v.y)), std::max(high.z, double(v.z))};
    }
    const double diagonal = std::sqrt(Dot(high - low, high - low));

    TriangleGrid grid(simplePositions, simpleTriangles);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double sum2 = 0, max2 = 0;
    for (int i = 0; i < sampleCount; ++i) {
        const size_t t = std::lower_bound(cumulative.begin(), cumulative.end(), unit(random) * total) - cumulative.begin();
        const auto& tri = fullTriangles[std::min(t, fullTriangles.size() - 1)];
        double r1 = unit(random), r2 = unit(random);
        // Folds the far half of the parallelogram back onto the triangle, which keeps the points
        // uniform: 0.9 and 0.6 become 0.1 and 0.4.
        if (r1 + r2 > 1) r1 = 1 - r1, r2 = 1 - r2;
        const D3 a = ToD(fullPositions[tri[0]]);
        const D3 p = a + r1 * (ToD(fullPositions[tri[1]]) - a) + r2 * (ToD(fullPositions[tri[2]]) - a);
        const double d2 = grid.Distance2(p);
        sum2 += d2;
        max2 = std::max(max2, d2);
    }
    return {std::sqrt(sum2 / sampleCount) / diagonal, std::sqrt(max2) / diagonal};
}

} // namespace vistrel::bench
