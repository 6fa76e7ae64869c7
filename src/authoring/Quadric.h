#pragma once
// The error quadric of Garland and Heckbert ("Surface Simplification Using Quadric Error
// Metrics", SIGGRAPH 1997): the sum of squared distances of a point to a set of planes,
// kept as the ten distinct entries of a symmetric 4 x 4 matrix, in double precision;
// LocalQuadric keeps one in float, about a point of its own.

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

// A quadric stored in single precision about a point of its own, the position of the
// vertex it belongs to: half the memory of a Quadric, which the builder keeps for every
// vertex of the mesh, and two or three sets of them at once.
//
// About a far origin a quadric's terms are far larger than the error they sum to (the
// plane offsets are of the size of the coordinates, the errors of the size of the
// squared distance of a vertex from its planes), and float would lose the error in the
// cancellation. About the vertex itself, `c` is the vertex's own error and `b` half its
// gradient there: all of the size of what they add up to, so float keeps them to its
// relative precision. All arithmetic is in double; only the storage is float.
struct LocalQuadric {
    float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0; // the matrix A, as in Quadric
    float bx = 0, by = 0, bz = 0;                         // A o + b: half the gradient at the origin o
    float c = 0;                                          // the error at the origin

    // `q` stored about `origin`.
    static LocalQuadric About(const Quadric& q, Vec3 origin) {
        const double ox = origin.x, oy = origin.y, oz = origin.z;
        LocalQuadric l;
        l.xx = static_cast<float>(q.xx); l.xy = static_cast<float>(q.xy); l.xz = static_cast<float>(q.xz);
        l.yy = static_cast<float>(q.yy); l.yz = static_cast<float>(q.yz); l.zz = static_cast<float>(q.zz);
        l.bx = static_cast<float>(q.xx * ox + q.xy * oy + q.xz * oz + q.xw);
        l.by = static_cast<float>(q.xy * ox + q.yy * oy + q.yz * oz + q.yw);
        l.bz = static_cast<float>(q.xz * ox + q.yz * oy + q.zz * oz + q.zw);
        l.c = static_cast<float>(q.Error(origin));
        return l;
    }

    // The quadric in absolute coordinates, given the origin it is stored about.
    Quadric Absolute(Vec3 origin) const {
        const double ox = origin.x, oy = origin.y, oz = origin.z;
        Quadric q;
        q.xx = xx; q.xy = xy; q.xz = xz; q.yy = yy; q.yz = yz; q.zz = zz;
        // E(p) = (p - o)^T A (p - o) + 2 b' . (p - o) + c, expanded in p.
        const double aox = xx * ox + xy * oy + xz * oz, aoy = xy * ox + yy * oy + yz * oz,
                     aoz = xz * ox + yz * oy + zz * oz;
        q.xw = bx - aox;
        q.yw = by - aoy;
        q.zw = bz - aoz;
        q.ww = ox * aox + oy * aoy + oz * aoz - 2 * (double(bx) * ox + double(by) * oy + double(bz) * oz) + c;
        return q;
    }

    // The sum of `a` (stored about aOrigin) and `b` (about bOrigin), stored about `origin`:
    // each moved there (the gradient grows by A d over the move d, the error becomes the
    // error at the new origin), then added.
    static LocalQuadric Sum(const LocalQuadric& a, Vec3 aOrigin, const LocalQuadric& b, Vec3 bOrigin, Vec3 origin) {
        double gradient[3] = {0, 0, 0};
        a.AddGradientAt(aOrigin, origin, gradient);
        b.AddGradientAt(bOrigin, origin, gradient);
        LocalQuadric sum;
        sum.xx = a.xx + b.xx; sum.xy = a.xy + b.xy; sum.xz = a.xz + b.xz;
        sum.yy = a.yy + b.yy; sum.yz = a.yz + b.yz; sum.zz = a.zz + b.zz;
        sum.bx = static_cast<float>(gradient[0]);
        sum.by = static_cast<float>(gradient[1]);
        sum.bz = static_cast<float>(gradient[2]);
        sum.c = static_cast<float>(a.Error(aOrigin, origin) + b.Error(bOrigin, origin));
        return sum;
    }

    // The error at p of the quadric stored about `origin`; >= 0 up to rounding.
    double Error(Vec3 origin, Vec3 p) const {
        const double rx = double(p.x) - origin.x, ry = double(p.y) - origin.y, rz = double(p.z) - origin.z;
        const double e = rx * (xx * rx + 2 * (double(xy) * ry + double(xz) * rz + bx)) +
                         ry * (yy * ry + 2 * (double(yz) * rz + by)) + rz * (zz * rz + 2 * double(bz)) + c;
        return e > 0 ? e : 0;
    }

private:
    // Adds half the gradient at p of the quadric stored about `origin` (b' + A (p - o)).
    void AddGradientAt(Vec3 origin, Vec3 p, double gradient[3]) const {
        const double rx = double(p.x) - origin.x, ry = double(p.y) - origin.y, rz = double(p.z) - origin.z;
        gradient[0] += bx + xx * rx + xy * ry + xz * rz;
        gradient[1] += by + xy * rx + yy * ry + yz * rz;
        gradient[2] += bz + xz * rx + yz * ry + zz * rz;
    }
};
static_assert(sizeof(LocalQuadric) == 40);

} // namespace vistrel
