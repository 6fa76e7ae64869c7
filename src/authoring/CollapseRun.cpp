#include "authoring/CollapseRun.h"

#include "authoring/CollapseStep.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

constexpr double kPriorityFloor = 1e-30; // keeps the priority of a flat-region collapse above 0

// Each vertex's quadric: the planes of the faces around it, each weighted by its area so
// the sum does not depend on how finely a region happens to be triangulated. A vertex
// lies on the planes of its own faces, so about it the quadric has no error and no
// gradient: only the matrix is summed.
std::vector<LocalQuadric> FaceQuadrics(const CollapseMesh& mesh) {
    std::vector<LocalQuadric> quadrics(static_cast<size_t>(mesh.vertexCount()));
    for (int32_t f = 0; f < mesh.faceCount(); ++f) {
        if (!mesh.faceAlive[f]) continue;
        const auto& c = mesh.corners[f];
        const Vec3 p0 = mesh.positions[c[0]], p1 = mesh.positions[c[1]], p2 = mesh.positions[c[2]];
        const double ux = double(p1.x) - p0.x, uy = double(p1.y) - p0.y, uz = double(p1.z) - p0.z;
        const double vx = double(p2.x) - p0.x, vy = double(p2.y) - p0.y, vz = double(p2.z) - p0.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double twiceArea = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (twiceArea == 0) continue; // a degenerate face has no plane
        nx /= twiceArea;
        ny /= twiceArea;
        nz /= twiceArea;
        const Quadric plane = Quadric::FromPlane(nx, ny, nz, 0, 0.5 * twiceArea); // through the origin
        for (const int32_t v : c) {
            LocalQuadric& q = quadrics[v];
            q.xx += static_cast<float>(plane.xx);
            q.xy += static_cast<float>(plane.xy);
            q.xz += static_cast<float>(plane.xz);
            q.yy += static_cast<float>(plane.yy);
            q.yz += static_cast<float>(plane.yz);
            q.zz += static_cast<float>(plane.zz);
        }
    }
    return quadrics;
}

// Room for every split a group can get, each collapse taking two of its faces: the
// records of a million-face mesh take 55 MB, and grown by doubling they would be copied
// about as often again. Pages are only taken as records fill them.
void ReserveSplits(const CollapseMesh& mesh, CollapseHistory& history) {
    std::vector<size_t> faces(static_cast<size_t>(mesh.groupCount), 0);
    for (int32_t f = 0; f < mesh.faceCount(); ++f)
        if (mesh.faceAlive[f]) faces[mesh.faceGroup[f]] += 1;
    history.splitsOfGroup.resize(faces.size());
    for (size_t g = 0; g < faces.size(); ++g) history.splitsOfGroup[g].reserve(faces[g] / 2);
}

} // namespace

CollapseRun::CollapseRun(CollapseMesh& mesh, const std::vector<uint16_t>* faceMaterial)
    : mesh_(mesh), faceMaterial_(faceMaterial), quadrics_(FaceQuadrics(mesh)),
      stamps_(static_cast<size_t>(mesh.vertexCount()), 0) {
    if (faceMaterial_ != nullptr) {
        ReserveSplits(mesh, history_);
        runningMax_.assign(static_cast<size_t>(mesh.groupCount), 0.0);
    } else {
        mergedInto_.assign(static_cast<size_t>(mesh.vertexCount()), -1);
    }
}

CollapseRun::CollapseRun(CollapseMesh& mesh, const std::vector<uint16_t>* faceMaterial, std::vector<LocalQuadric> quadrics,
                         const std::vector<double>& runningMax)
    : mesh_(mesh), faceMaterial_(faceMaterial), quadrics_(std::move(quadrics)),
      stamps_(static_cast<size_t>(mesh.vertexCount()), 0) {
    if (faceMaterial_ != nullptr) {
        ReserveSplits(mesh, history_);
        runningMax_ = runningMax;
    } else {
        mergedInto_.assign(static_cast<size_t>(mesh.vertexCount()), -1);
    }
}

void CollapseRun::Collapse(const CollapseCandidate& candidate, double cost) {
    const Vec3 keptWas = mesh_.positions[candidate.kept], removedWas = mesh_.positions[candidate.removed];
    if (faceMaterial_ != nullptr) {
        const uint16_t group = mesh_.faceGroup[candidate.leftFace];
        VertexSplit split = CollapseEdge(mesh_, candidate, *faceMaterial_, movedScratch_);
        double& runningMax = runningMax_[group];
        runningMax = std::max(runningMax, cost);
        split.priority = static_cast<float>(runningMax + kPriorityFloor);
        if (!(split.priority > 0.0f)) split.priority = 1e-30f; // a cost too small for a float
        history_.splitsOfGroup[group].push_back(std::move(split));
        history_.collapseCount += 1;
    } else {
        CollapseEdgeUnrecorded(mesh_, candidate, movedScratch_);
        mergedInto_[candidate.removed] = candidate.kept;
    }
    collapseCount_ += 1;
    quadrics_[candidate.kept] = LocalQuadric::Sum(quadrics_[candidate.kept], keptWas, quadrics_[candidate.removed],
                                                  removedWas, mesh_.positions[candidate.kept]);
    stamps_[candidate.kept] += 1;
    stamps_[candidate.removed] += 1;
}

} // namespace vistrel
