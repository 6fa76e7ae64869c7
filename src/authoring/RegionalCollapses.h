#pragma once
// Running a phase of collapses on several regions of the mesh at once, one thread each.
//
// The vertices are cut into regions by number (they are in Z-order, so a range of numbers
// is a compact patch of the surface). Each region becomes a mesh of its own: the faces
// whose three corners lie in it. A vertex with a face outside its region has an open fan
// there, so it is frozen for the region's run, and every collapse a region makes touches
// only faces and vertices of that region: the runs cannot meet, and what each did is
// carried back into the whole mesh as if they had been made one after another. The
// vertices along the cuts are left for the phase's run over the whole mesh, which
// follows and finishes the phase.
//
// The regions depend on the mesh alone, never on the number of threads, so a
// conversion gives the same file on every machine.

#include "authoring/CollapseRun.h"
#include "authoring/ProgressiveMeshBuilder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vistrel {

// A packed copy of a run's present mesh (or of one region of it), renumbered in the
// same order, with the numbers that lead back, and a run over it.
struct PackedRun {
    CollapseMesh mesh;
    std::vector<int32_t> vertexOf;      // packed vertex -> the whole mesh's vertex
    std::vector<int32_t> faceOf;        // packed face -> the whole mesh's face
    std::vector<int32_t> startValence;  // per packed vertex, before the run
    std::vector<uint16_t> faceMaterial; // per packed face, recorded runs
    std::unique_ptr<CollapseRun> run;
};

// A trial run over a packed copy of `run`'s present mesh that starts from its quadrics:
// a trial needs no copy of the faces and vertices the run has already removed. Only
// `vertexOf` is kept of the numbering back (`faceOf` and `startValence` are empty).
std::unique_ptr<PackedRun> PackForTrial(const CollapseRun& run);

// What a phase does to one region: collapse the region run's mesh down to
// `targetFaces` faces (or as far as it can). Called on several threads at once, each
// with its own run; it must touch nothing shared.
using RegionPhase = std::function<void(CollapseRun& region, int32_t targetFaces, const std::vector<int32_t>& vertexOf)>;

// The number of regions a mesh of `faces` faces is cut into: 1 (no cutting) below
// 100,000 faces, then one per 50,000 faces, at most 16.
int RegionCountFor(int64_t faces);

// Runs `phase` on `regionCount` regions of the run's mesh, on up to four threads (no
// more than there are usable CPUs or regions), and carries the results back into `run`:
// positions, faces, quadrics, stamps, split records (each group's merged by priority,
// so priorities still never fall) or, in a trial run, which vertex each removed vertex
// went into. Each region is taken towards `targetFaces` times its share of the mesh's
// present faces. The phase's run over the whole mesh should have some way left to go
// after that: the vertices along the cuts are still as dense as before, and were the
// regions taken to the phase's own target, the whole run would find them fresh beside
// coarse neighbours and merge them along the cuts into long thin patches. `vertexOf` maps a region's vertex numbers back to the whole mesh's, for
// phases that look things up by vertex. Progress goes from `progressFrom` to
// `progressTo` as regions finish, reported on the calling thread. Does nothing when
// regionCount < 2.
void CollapseInRegions(CollapseRun& run, int regionCount, int32_t targetFaces, const RegionPhase& phase,
                       const ProgressCallback& progress, double progressFrom, double progressTo);

// Runs `phase` once over a compact copy of the run's present mesh, renumbered in the
// same order, and carries the result back as CollapseInRegions does. Once the regions
// have coarsened the mesh, what is left of it lies scattered over arrays sized for the
// input; packed, the phase's neighbourhood walks stay in cache. While half the faces or
// more are present, the phase runs on the run itself (`vertexOf` the identity). The phase makes the
// same collapses as on the whole run (nothing is frozen that was not; numbers keep
// their order, so ties fall the same way), with `vertexOf` leading back to the run's
// vertex numbers.
void CollapseCompacted(CollapseRun& run, int32_t targetFaces, const RegionPhase& phase);

} // namespace vistrel
