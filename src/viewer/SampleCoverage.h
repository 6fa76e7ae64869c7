#pragma once
// Which triangles of a mesh GL would draw nothing of, found before they are sent. A
// triangle is rasterised at pixel centres only, so one that covers no pixel centre leaves
// no trace in the colour or depth buffer, and GL culls a back face before it rasterises
// it. A mesh of a million faces in an 800 x 600 frame has most of its triangles smaller
// than a pixel: sending only those that can cover a centre spares the software
// rasteriser most of its per-triangle work and gives the same picture.
//
// The test is conservative: a triangle is left out only when it misses every pixel
// centre by a margin far larger than the rounding of GL's own vertex transform and
// sub-pixel snapping, and a triangle with a corner outside the view volume (which GL
// clips) or of nearly no area is always sent.

#include "scene/Mesh.h"
#include "viewer/LinePixels.h"
#include "viewer/RecycledVector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vistrel {

class SampleCoverage {
public:
    // What a face is judged on: whether GL culls it (the outlines of the wireframe mode
    // are drawn for every face it keeps), or also whether its filled triangle covers a
    // pixel centre.
    enum class Test { Culling, Coverage };

    // Projects the object's present vertices with the modelview and projection matrices
    // and the viewport GL holds now, and judges every present face; a large mesh is
    // judged on a few threads (it is only read). `backFacesCulled`: GL culls back faces
    // this frame.
    SampleCoverage(const MeshObject& object, bool backFacesCulled, Test test = Test::Coverage);

    // False when GL would draw nothing of the present face in `faceSlot`.
    bool MayDraw(size_t faceSlot) const { return (*mayDraw_)[faceSlot] != 0; }
    // The vertex slots of its corners, in order, for a face that may be drawn: read once
    // while judging it, so the drawing loop need not read the face and its vertices again.
    // Kept for the coverage test only.
    const uint32_t* CornerSlots(size_t faceSlot) const { return (*corners_)[faceSlot].data(); }

    // The window position of a present vertex; x is NaN for one GL clips (behind the
    // eye, or, for the coverage test, outside the view volume).
    const WindowPoint& PointOf(size_t vertexSlot) const { return (*points_)[vertexSlot]; }

    // Where a present vertex lies against the view volume's six planes: a bit for each
    // plane it is clearly beyond, and kWellInside when it is clearly inside all of them.
    static constexpr uint8_t kWellInside = 0x80;
    uint8_t ViewSideOf(size_t vertexSlot) const { return (*viewSides_)[vertexSlot]; }
    // Whether a line between two present vertices lies wholly beyond one of the planes,
    // so that GL clips all of it away.
    bool LineOutsideView(size_t fromSlot, size_t toSlot) const {
        return (ViewSideOf(fromSlot) & ViewSideOf(toSlot) & ~kWellInside) != 0;
    }
    // GL's viewport this frame: x, y, width, height.
    const float* viewport() const { return viewport_; }

private:
    void ProjectVertices(const MeshObject& object, size_t begin, size_t end);
    void JudgeFaces(const MeshObject& object, size_t begin, size_t end);
    bool MayDraw(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c) const;
    bool CoversAPixelCentre(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c, float area) const;

    float clip_[16] = {};  // projection times modelview, column-major
    float viewport_[4] = {};
    bool backFacesCulled_;
    Test test_;
    RecycledVector<WindowPoint, struct WindowPointsTag> points_; // by vertex slot
    RecycledVector<uint8_t, struct ViewSidesTag> viewSides_;     // by vertex slot
    RecycledVector<uint8_t, struct MayDrawTag> mayDraw_;         // by face slot
    RecycledVector<std::array<uint32_t, 3>, struct CornerSlotsTag> corners_; // by face slot
};

} // namespace vistrel
