#pragma once
// The camera's matrices, multiplied onto GL's current matrix through the drawing table
// (`gl`) with the numbers, precision and order of calls of the classic GLU helpers
// (gluPerspective, gluLookAt, gluPickMatrix), so frames and picks come out as they
// always have without linking GLU, which would bring glvnd's libGL into every program.
// Each needs a current GL context.

#include <GL/gl.h>

namespace vistrel {

// A perspective projection: `fovyDegrees` the vertical field of view, `aspect` width over
// height, the visible depths zNear .. zFar in front of the eye:
//     f = cot(fovy / 2)
//     | f/aspect  0  0                    0                   |
//     | 0         f  0                    0                   |
//     | 0         0  (zF+zN)/(zN-zF)      2 zF zN / (zN-zF)   |
//     | 0         0  -1                   0                   |
// A request that names no projection (zNear == zFar, aspect 0, a field of view whose
// half has a sine of exactly 0) leaves the matrix as it was.
void MultiplyPerspective(GLdouble fovyDegrees, GLdouble aspect, GLdouble zNear, GLdouble zFar);

// The view from `eye` towards `target` with `up` (any length, not along the view)
// towards the top of the picture: the rows of the rotation are side = forward x up,
// up' = side x forward and -forward (all unit length, computed in single precision),
// followed by a translation by -eye.
void MultiplyLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble targetX, GLdouble targetY,
                    GLdouble targetZ, GLdouble upX, GLdouble upY, GLdouble upZ);

// Narrows the projection to a width x height pixel region centred on (x, y), window
// coordinates with y up, of `viewport` (x, y, width, height): what falls outside the
// region falls outside the clip volume. A region without size leaves the matrix as it was.
void MultiplyPickRegion(GLdouble x, GLdouble y, GLdouble width, GLdouble height, const GLint viewport[4]);

} // namespace vistrel
