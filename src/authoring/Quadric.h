#pragma once
// The error quadric of Garland and Heckbert ("Surface Simplification Using Quadric Error
// Metrics", SIGGRAPH 1997): the sum of squared distances of a point to a set of planes,
// kept as the ten distinct entries of a symmetric 4 x 4 matrix, in double precision.

#include "scene/Vec3.h"

namespace vistrel {

struct Quadric {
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
