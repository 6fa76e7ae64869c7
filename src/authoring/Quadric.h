#pragma once
// The error quadric of Garland and Heckbert ("Surface Simplification Using Quadric Error
// Metrics", SIGGRAPH 1997): the sum of squared distances of a point to a set of planes,
// kept as the ten distinct entries of a symmetric 4 x 4 matrix, in double precision.

#include "scene/Vec3.h"

#include <cmath>

namespace vistrel {

struct Quadric {
    static constexpr double kSingularRatio = 1e-9; // det / trace^3 below this: no single minimizer

    // Rows of the symmetric matrix [a b c d] (x) [a b c d] summed over the planes.
    double xx = 0, xy = 0, xz = 0, xw = 0;
    double yy = 0, yz = 0, yw = 0;
    double zz = 0, zw = 0;
    double ww = 0;

    // The plane n . p + d = 0 (n unit), weighted (by the face area, so the sum does not
    // depend on how finely a flat region happens to be triangulated).
    static Quadric FromPlane(double nx, double ny, double nz, double d, double weight) {
        Quadric q;
        q.xx = weight * nx * nx; q.xy = weight * nx * ny; q.xz = weight * nx * nz; q.xw = weight * nx * d;
        q.yy = weight * ny * ny; q.yz = weight * ny * nz; q.yw = weight * ny * d;
        q.zz = weight * nz * nz; q.zw = weight * nz * d;
        q.ww = weight * d * d;
        return q;
    }

    Quadric& operator+=(const Quadric& o) {
        xx += o.xx; xy += o.xy; xz += o.xz; xw += o.xw;
        yy += o.yy; yz += o.yz; yw += o.yw;
        zz += o.zz; zw += o.zw;
        ww += o.ww;
        return *this;
    }

    // The point of least error, when the planes pin one down: the solution of the 3 x 3
    // system A p = -b (Cramer's rule). False, leaving `out` as it is, when A is close to
    // singular (all planes nearly parallel, or along one line), as on a flat or a
    // cylindrical patch, where the least error is reached along a plane or a line.
    bool Minimizer(Vec3& out) const {
        const double cofactorX = yy * zz - yz * yz, cofactorY = yz * xz - xy * zz, cofactorZ = xy * yz - yy * xz;
        const double det = xx * cofactorX + xy * cofactorY + xz * cofactorZ;
        const double trace = xx + yy + zz;
        // The determinant is the product of the three eigenvalues: against trace^3 it
        // measures how far the smallest is from 0.
        if (!(std::fabs(det) > kSingularRatio * trace * trace * trace)) return false;
        // A^-1 = adj(A) / det; adj(A) is symmetric for a symmetric A.
        const double adjXY = cofactorY, adjXZ = cofactorZ;
        const double adjYY = xx * zz - xz * xz, adjYZ = xy * xz - xx * yz, adjZZ = xx * yy - xy * xy;
        const double bx = -xw, by = -yw, bz = -zw;
        out = Vec3{static_cast<float>((cofactorX * bx + adjXY * by + adjXZ * bz) / det),
                   static_cast<float>((adjXY * bx + adjYY * by + adjYZ * bz) / det),
                   static_cast<float>((adjXZ * bx + adjYZ * by + adjZZ * bz) / det)};
        return true;
    }

    // The weighted sum of squared plane distances of p; >= 0 up to rounding.
    double Error(Vec3 p) const {
        const double x = p.x, y = p.y, z = p.z;
        const double e = x * (xx * x + 2 * (xy * y + xz * z + xw)) + y * (yy * y + 2 * (yz * z + yw)) +
                         z * (zz * z + 2 * zw) + ww;
        return e > 0 ? e : 0;
    }
};

inline Quadric operator+(Quadric a, const Quadric& b) { return a += b; }

} // namespace vistrel
