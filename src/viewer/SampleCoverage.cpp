#include "viewer/SampleCoverage.h"

#include "viewer/GlApi.h"
#include "viewer/InParts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace vistrel {

namespace {

// In pixels: how far a pixel centre may lie outside a triangle and still count as
// covered, beside a part that grows for short edges. GL's snapping to 1/256 pixel and
// its float transform move an edge by far less.
constexpr float kMarginPixels = 0.05f;
// In square pixels (twice the area): below this a triangle's orientation and coverage
// are left to GL.
constexpr float kTinyDoubleArea = 1e-3f;
// A triangle whose box holds more pixel centres than this is sent without a closer look.
constexpr int kMostCentresTested = 4;

struct Matrix {
    GLfloat m[16]; // column-major
    float Row(int row, const Vec3& p) const { return m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row]; }
};

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    return out;
}

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Plain comparisons: std::fmin and std::fmax honour NaN and are library calls here, and
// no NaN reaches these.
float Min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
float Max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }

// Without SSE 4.1 std::floor and std::ceil are library calls too.
int FloorToInt(float x) {
    const int truncated = static_cast<int>(x);
    return truncated - (x < static_cast<float>(truncated) ? 1 : 0);
}
int CeilToInt(float x) { return -FloorToInt(-x); }

// Below this many faces a mesh is judged on the drawing thread alone.
constexpr size_t kFacesPerThread = 65536;

} // namespace

SampleCoverage::SampleCoverage(const MeshObject& object, bool backFacesCulled, Test test)
    : backFacesCulled_(backFacesCulled), test_(test) {
    Matrix modelview{}, projection{};
    GLint viewport[4] = {0, 0, 0, 0};
    gl.GetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    gl.GetFloatv(GL_PROJECTION_MATRIX, projection.m);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    const Matrix clip = Product(projection, modelview);
    std::copy(std::begin(clip.m), std::end(clip.m), clip_);
    for (int k = 0; k < 4; ++k) viewport_[k] = static_cast<float>(viewport[k]);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    points_->assign(object.vertices.size(), WindowPoint{nan, nan});
    viewSides_->assign(object.vertices.size(), 0);
    mayDraw_->assign(object.faces.size(), 0);
    // Written for every face that may be drawn; the outlines read their faces anyway.
    if (test_ == Test::Coverage) corners_->resize(object.faces.size());
    InParts(points_->size(), kFacesPerThread, [&](size_t begin, size_t end) { ProjectVertices(object, begin, end); });
    InParts(mayDraw_->size(), kFacesPerThread, [&](size_t begin, size_t end) { JudgeFaces(object, begin, end); });
}

void SampleCoverage::ProjectVertices(const MeshObject& object, size_t begin, size_t end) {
    Matrix clip{};
    std::copy(std::begin(clip_), std::end(clip_), clip.m);
    const float halfWidth = 0.5f * viewport_[2], halfHeight = 0.5f * viewport_[3];
    const SlotArray<Vertex>& vertices = object.vertices;
    for (size_t slot = vertices.NextPresent(begin); slot < end; slot = vertices.NextPresent(slot + 1)) {
        const Vec3& p = vertices[slot]->position;
        const float w = clip.Row(3, p);
        const float x = clip.Row(0, p), y = clip.Row(1, p), z = clip.Row(2, p);
        if (!(w > 0.0f)) continue;
        // For coverage, inside the view volume with room to spare: GL clips the rest, so
        // it decides. The orientation of a face in front of the eye is known anyway.
        const float inside = 0.999f * w, beyond = 1.001f * w;
        const bool wellInside = std::fabs(x) <= inside && std::fabs(y) <= inside && std::fabs(z) <= inside;
        (*viewSides_)[slot] = static_cast<uint8_t>((wellInside ? kWellInside : 0) | (x < -beyond ? 1 : 0) |
                                                   (x > beyond ? 2 : 0) | (y < -beyond ? 4 : 0) |
                                                   (y > beyond ? 8 : 0) | (z < -beyond ? 16 : 0) | (z > beyond ? 32 : 0));
        if (test_ == Test::Coverage && !wellInside) continue;
        (*points_)[slot] = {viewport_[0] + (x / w + 1.0f) * halfWidth, viewport_[1] + (y / w + 1.0f) * halfHeight};
    }
}

void SampleCoverage::JudgeFaces(const MeshObject& object, size_t begin, size_t end) {
    const SlotArray<Face>& faces = object.faces;
    for (size_t slot = faces.NextPresent(begin); slot < end; slot = faces.NextPresent(slot + 1)) {
        const Face& face = *faces[slot];
        std::array<uint32_t, 3> corners;
        for (int k = 0; k < 3; ++k) corners[static_cast<size_t>(k)] = static_cast<uint32_t>(face.vertices[k]->index);
        if (test_ == Test::Coverage) (*corners_)[slot] = corners;
        const std::vector<WindowPoint>& points = *points_;
        (*mayDraw_)[slot] = MayDraw(points[corners[0]], points[corners[1]], points[corners[2]]) ? 1 : 0;
    }
}

bool SampleCoverage::MayDraw(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c) const {
    if (a.x != a.x || b.x != b.x || c.x != c.x) return true; // NaN: a corner GL clips
    const float area = Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y); // > 0: counter-clockwise, a front face
    if (test_ == Test::Culling) return !backFacesCulled_ || area > 0.0f;
    if (std::fabs(area) < kTinyDoubleArea) return true;
    if (backFacesCulled_ && area < 0.0f) return false;
    return CoversAPixelCentre(a, b, c, area);
}

// Pixel centres sit at (i + 0.5, j + 0.5). The triangle may cover one when a centre in
// its (widened) box lies inside all three (widened) edges.
bool SampleCoverage::CoversAPixelCentre(const WindowPoint& a, const WindowPoint& b, const WindowPoint& c,
                                        float area) const {
    const int firstColumn = CeilToInt(Min3(a.x, b.x, c.x) - kMarginPixels - 0.5f);
    const int lastColumn = FloorToInt(Max3(a.x, b.x, c.x) + kMarginPixels - 0.5f);
    if (firstColumn > lastColumn) return false;
    const int firstRow = CeilToInt(Min3(a.y, b.y, c.y) - kMarginPixels - 0.5f);
    const int lastRow = FloorToInt(Max3(a.y, b.y, c.y) + kMarginPixels - 0.5f);
    if (firstRow > lastRow) return false;
    if ((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1) > kMostCentresTested) return true;

    const float sign = area > 0.0f ? 1.0f : -1.0f;
    const WindowPoint corners[3] = {a, b, c};
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const float px = static_cast<float>(column) + 0.5f, py = static_cast<float>(row) + 0.5f;
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                const WindowPoint& from = corners[k];
                const WindowPoint& to = corners[k == 2 ? 0 : k + 1];
                const float ex = to.x - from.x, ey = to.y - from.y;
                // The edge function is the edge's length times the centre's distance from
                // its line: the margin is a distance, so it is scaled by the length too.
                const float slack = kMarginPixels * ((ex < 0 ? -ex : ex) + (ey < 0 ? -ey : ey) + 1.0f);
                inside = sign * Cross(ex, ey, px - from.x, py - from.y) >= -slack;
            }
            if (inside) return true;
        }
    }
    return false;
}

} // namespace vistrel
