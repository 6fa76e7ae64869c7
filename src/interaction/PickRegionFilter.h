#pragma once
// A cheap CPU test that leaves out of the selection pass the faces that cannot touch the
// pick region. Selection reports a face only when some part of it survives clipping to
// the pick frustum; a triangle whose three corners all lie beyond the same one of the
// six clip planes is clipped away whole, so leaving it out changes no result. The test
// is conservative: corners within a small margin of a plane count as inside, so float
// rounding in GL never makes it drop a face GL would report.

#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

class PickRegionFilter {
public:
    // `clipFromObject`: the column-major product projection x modelview that takes a
    // position to clip coordinates (the pick projection included).
    explicit PickRegionFilter(const double clipFromObject[16]);

    // Bit k set: the point lies beyond clip plane k (x < -w, x > w, y < -w, y > w,
    // z < -w, z > w).
    uint8_t OutsideBits(Vec3 position) const;

    // False only when the face lies wholly beyond one clip plane.
    bool MayTouch(const Face& face) const {
        return (OutsideBits(face.vertices[0]->position) & OutsideBits(face.vertices[1]->position) &
                OutsideBits(face.vertices[2]->position)) == 0;
    }

private:
    double m_[16];
};

} // namespace vistrel
