#include "authoring/CollapseLegality.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

constexpr int32_t kMaxMovedFaces = 32767;        // the record's 16-bit count allows no more
constexpr double kMinNormalCosine = 0.2;         // cos(78 degrees): larger turns are folds
constexpr double kMinSineOfAngle = 1e-6;         // a face thinner than this is degenerate

struct Vec3d {
    double x, y, z;
};
Vec3d ToDouble(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3d Sub(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d CrossD(Vec3d a, Vec3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double DotD(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The non-normalised normal of a triangle.
Vec3d TriangleNormal(Vec3d a, Vec3d b, Vec3d c) { return CrossD(Sub(b, a), Sub(c, a)); }

// Whether a triangle is degenerate: its area is tiny against the product of two of its
// edge lengths (|ab x ac| <= k |ab| |ac|, compared squared).
bool IsDegenerate(Vec3d a, Vec3d b, Vec3d c, Vec3d normal) {
    const Vec3d ab = Sub(b, a), ac = Sub(c, a);
    return !(DotD(normal, normal) > kMinSineOfAngle * kMinSineOfAngle * DotD(ab, ab) * DotD(ac, ac));
}

// Every face around `moving` except the two that vanish keeps its orientation and stays
// a proper triangle when `moving` goes to `target`. Angles are compared through squares,
// with no square roots: this runs for every face of every fan a collapse would touch.
bool FanSurvivesMove(const CollapseMesh& mesh, int32_t moving, Vec3 target, int32_t leftFace, int32_t rightFace) {
    bool ok = true;
    ForEachCornerAround(mesh, moving, [&](int32_t face, int corner) {
        if (face == leftFace || face == rightFace) return true;
        Vec3d before[3], after[3];
        for (int k = 0; k < 3; ++k) before[k] = ToDouble(mesh.positions[mesh.corners[face][k]]);
        for (int k = 0; k < 3; ++k) after[k] = k == corner ? ToDouble(target) : before[k];
        const Vec3d n0 = TriangleNormal(before[0], before[1], before[2]);
        const Vec3d n1 = TriangleNormal(after[0], after[1], after[2]);
        // cos(turn) >= kMinNormalCosine, i.e. n0 . n1 >= c |n0| |n1| with c > 0.
        const double dot = DotD(n0, n1);
        const bool folds = !(dot > 0) || dot * dot < kMinNormalCosine * kMinNormalCosine * DotD(n0, n0) * DotD(n1, n1);
        if (folds || IsDegenerate(after[0], after[1], after[2], n1)) ok = false;
        return ok;
    });
    return ok;
}

// The face of the kept vertex's fan that holds the directed edge kept -> removed (the
// left face) and the one that holds removed -> kept (the right face).
bool FindEdgeFaces(const CollapseMesh& mesh, int32_t kept, int32_t removed, CollapseCandidate& c) {
    int32_t left = kNoFace, right = kNoFace;
    ForEachCornerAround(mesh, kept, [&](int32_t face, int k) {
        if (mesh.corners[face][(k + 1) % 3] == removed) left = face;
        if (mesh.corners[face][(k + 2) % 3] == removed) right = face;
        return left == kNoFace || right == kNoFace; // a closed fan holds each of them once
    });
    if (left == kNoFace || right == kNoFace || left == right) return false;
    c.leftFace = left;
    c.rightFace = right;
    c.leftCorner = mesh.CornerOf(left, kept);
    c.rightCorner = mesh.CornerOf(right, removed);
    c.leftVertex = mesh.corners[left][(c.leftCorner + 2) % 3];
    c.rightVertex = mesh.corners[right][(c.rightCorner + 2) % 3];
    // Left face: corner c+1 (removed) -> c+2 (leftVertex) is edge c+1; leftVertex -> kept is edge c+2.
    c.leftOuter[0] = mesh.neighbours[left][(c.leftCorner + 1) % 3];
    c.leftOuter[1] = mesh.neighbours[left][(c.leftCorner + 2) % 3];
    c.rightOuter[0] = mesh.neighbours[right][(c.rightCorner + 1) % 3];
    c.rightOuter[1] = mesh.neighbours[right][(c.rightCorner + 2) % 3];
    return true;
}

bool OuterFacesUsable(const CollapseCandidate& c) {
    const int32_t outer[4] = {c.leftOuter[0], c.leftOuter[1], c.rightOuter[0], c.rightOuter[1]};
    for (const int32_t face : outer)
        if (face == kNoFace || face == c.leftFace || face == c.rightFace) return false;
    return c.leftOuter[0] != c.leftOuter[1] && c.rightOuter[0] != c.rightOuter[1] && c.leftVertex != c.rightVertex;
}

// The link condition of Dey et al. as used by Hoppe: the vertices joined to both ends
// are exactly the two opposite corners, so the collapse keeps a manifold.
bool LinkConditionHolds(const CollapseMesh& mesh, const CollapseCandidate& c, LegalityScratch& scratch) {
    RingOf(mesh, c.kept, scratch.keptRing);
    RingOf(mesh, c.removed, scratch.removedRing);
    std::sort(scratch.removedRing.begin(), scratch.removedRing.end());
    int shared = 0;
    for (const int32_t w : scratch.keptRing) {
        if (!std::binary_search(scratch.removedRing.begin(), scratch.removedRing.end(), w)) continue;
        if (w != c.leftVertex && w != c.rightVertex) return false;
        ++shared;
    }
    return shared == 2;
}

} // namespace

bool CheckCollapse(const CollapseMesh& mesh, int32_t kept, int32_t removed, CollapseCandidate& c,
                   LegalityScratch& scratch) {
    return CheckCollapseTo(mesh, kept, removed, MergedPosition(mesh.positions[kept], mesh.positions[removed]), c,
                           scratch);
}

bool CheckCollapseTo(const CollapseMesh& mesh, int32_t kept, int32_t removed, Vec3 merged, CollapseCandidate& c,
                     LegalityScratch& scratch) {
    if (kept == removed) return false;
    if (!mesh.vertexAlive[kept] || !mesh.vertexAlive[removed]) return false;
    if (mesh.vertexFrozen[kept] || mesh.vertexFrozen[removed]) return false;
    if (mesh.valence[removed] - 2 > kMaxMovedFaces) return false;
    // Two vertices of valence 3 joined by an edge are half of a tetrahedron: collapsing
    // it would leave two faces back to back.
    if (mesh.valence[kept] == 3 && mesh.valence[removed] == 3) return false;
    c.kept = kept;
    c.removed = removed;
    if (!FindEdgeFaces(mesh, kept, removed, c)) return false;
    if (!OuterFacesUsable(c)) return false;
    c.merged = merged;
    // The fans first: they refuse far more collapses than the link condition does.
    return FanSurvivesMove(mesh, kept, c.merged, c.leftFace, c.rightFace) &&
           FanSurvivesMove(mesh, removed, c.merged, c.leftFace, c.rightFace) && LinkConditionHolds(mesh, c, scratch);
}

} // namespace vistrel
