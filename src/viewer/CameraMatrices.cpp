/*
 * Builds each camera matrix locally and multiplies it onto whichever GL matrix is current, so the
 * caller selects the matrix mode first and the order of calls decides the result.
 */
#include "viewer/CameraMatrices.h"

#include "viewer/GlApi.h"

#include <cmath>
#include <numbers>

namespace vistrel {

namespace {

// The squares are summed in float, so a vector around 1e-23 long underflows to length 0 and stays
// unchanged.
void Normalize(GLfloat v[3]) {
    const GLfloat length = static_cast<GLfloat>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// `out` must not be `a` or `b`, whose elements are still read after out[0] is written.
void Cross(const GLfloat a[3], const GLfloat b[3], GLfloat out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

void MultiplyPerspective(GLdouble fovyDegrees, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double halfAngle = fovyDegrees / 2 * std::numbers::pi / 180;
    const double depthRange = zFar - zNear;
    const double sine = std::sin(halfAngle);
    if (depthRange == 0 || sine == 0 || aspect == 0) return;
    // For 90 degrees and aspect 2 the cotangent is 1, so x scales by 0.5 and y by 1.
    const double cotangent = std::cos(halfAngle) / sine;
    // Column-major, as GL reads it.
    const GLdouble matrix[16] = {
        cotangent / aspect, 0, 0, 0,
        0, cotangent, 0, 0,
        0, 0, -(zFar + zNear) / depthRange, -1,
        0, 0, -2 * zNear * zFar / depthRange, 0,
    };
    gl.MultMatrixd(matrix);
}

void MultiplyLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble targetX, GLdouble targetY,
                    GLdouble targetZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    // Subtracted in double before narrowing, which keeps small differences between large
    // coordinates.
    GLfloat forward[3] = {static_cast<GLfloat>(targetX - eyeX), static_cast<GLfloat>(targetY - eyeY),
                          static_cast<GLfloat>(targetZ - eyeZ)};
    GLfloat up[3] = {static_cast<GLfloat>(upX), static_cast<GLfloat>(upY), static_cast<GLfloat>(upZ)};
    GLfloat side[3];
    Normalize(forward);
    Cross(forward, up, side);
    Normalize(side);
    Cross(side, forward, up); // the true up, at right angles to the view
    // Column-major: the rows of the rotation are side, up and -forward.
    const GLfloat rotation[16] = {
        side[0], up[0], -forward[0], 0,
        side[1], up[1], -forward[1], 0,
        side[2], up[2], -forward[2], 0,
        0, 0, 0, 1,
    };
    gl.MultMatrixf(rotation);
    // Issued last, so it applies to points first: the eye moves to the origin, then the rotation
    // turns about it.
    gl.Translated(-eyeX, -eyeY, -eyeZ);
}

// Must come before MultiplyPerspective on the same matrix, since it acts on projected coordinates.
void MultiplyPickRegion(GLdouble x, GLdouble y, GLdouble width, GLdouble height, const GLint viewport[4]) {
    if (width <= 0 || height <= 0) return;
    // Move the region's centre to the middle of the clip volume, then widen the region to
    // fill it.
    gl.Translatef(static_cast<GLfloat>((viewport[2] - 2 * (x - viewport[0])) / width),
                  static_cast<GLfloat>((viewport[3] - 2 * (y - viewport[1])) / height), 0);
    // With an 800 wide viewport at 0, x 200 and width 4, clip position -0.5 scales by 200 to -100,
    // and the translation of 100 centres it.
    gl.Scalef(static_cast<GLfloat>(viewport[2] / width), static_cast<GLfloat>(viewport[3] / height), 1.0f);
}

} // namespace vistrel
