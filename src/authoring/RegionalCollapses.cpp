#include "authoring/RegionalCollapses.h"

#include "scene/UsableCpus.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace vistrel {
namespace {

constexpr int64_t kFacesPerRegion = 50000; // below twice this, the whole mesh is one region
// More regions than threads: only the regions being worked on hold copies, so a 1M-face
// grid in 16 regions peaks at about 370 MB where 8 regions took 430 MB, as fast.
constexpr int kMaxRegions = 16;
// Regions worked on at once. Each holds a copy of its part of the mesh, so every thread
// adds memory; measured on a 1M-face grid on a busy 15-core machine, 8 threads took as
// long as 4 with 16 % more peak memory (463 against 399 MB).
constexpr unsigned kMaxThreads = 4;

using Region = PackedRun; // one region cut out of the whole mesh

// Which region each present vertex and face falls in (-1: a face across a cut, or
// absent), and its number there.
struct Cut {
    std::vector<int32_t> regionOfFace;
    std::vector<int32_t> localNumber; // per whole-mesh face, its number in its region
    std::vector<int32_t> localVertex; // per whole-mesh vertex, its number in its region
    std::vector<std::vector<int32_t>> vertices; // per region, its present vertices
    std::vector<std::vector<int32_t>> faces;    // per region, its faces
};

Cut CutIntoRegions(const CollapseMesh& whole, int regionCount) {
    Cut cut;
    const int64_t vertexCount = whole.vertexCount();
    auto regionOf = [&](int32_t v) { return static_cast<int32_t>(int64_t{v} * regionCount / vertexCount); };
    cut.vertices.resize(static_cast<size_t>(regionCount));
    cut.faces.resize(static_cast<size_t>(regionCount));
    cut.localVertex.assign(static_cast<size_t>(vertexCount), -1);
    for (int32_t v = 0; v < whole.vertexCount(); ++v) {
        if (!whole.vertexAlive[v]) continue;
        std::vector<int32_t>& list = cut.vertices[static_cast<size_t>(regionOf(v))];
        cut.localVertex[v] = static_cast<int32_t>(list.size());
        list.push_back(v);
    }
    cut.regionOfFace.assign(static_cast<size_t>(whole.faceCount()), -1);
    cut.localNumber.assign(static_cast<size_t>(whole.faceCount()), -1);
    for (int32_t f = 0; f < whole.faceCount(); ++f) {
        if (!whole.faceAlive[f]) continue;
        const auto& c = whole.corners[f];
        const int32_t r = regionOf(c[0]);
        if (regionOf(c[1]) != r || regionOf(c[2]) != r) continue;
        std::vector<int32_t>& list = cut.faces[static_cast<size_t>(r)];
        cut.regionOfFace[f] = r;
        cut.localNumber[f] = static_cast<int32_t>(list.size());
        list.push_back(f);
    }
    return cut;
}

} // namespace

// Builds the regions' runs from the whole run and carries their results back; a friend
// of CollapseRun.
class RegionMerge {
public:
    // `runningMax` is the whole run's, as it was before any region ran.
    // A recorded run over the region when the whole run is one and `asTrial` is false.
    static void Build(const CollapseRun& whole, const Cut& cut, int32_t r, const std::vector<double>& runningMax,
                      Region& region, bool asTrial = false) {
        const bool recorded = whole.faceMaterial_ != nullptr && !asTrial;
        const CollapseMesh& w = whole.mesh_;
        CollapseMesh& m = region.mesh;
        region.vertexOf = cut.vertices[static_cast<size_t>(r)];
        region.faceOf = cut.faces[static_cast<size_t>(r)];
        const size_t vertexCount = region.vertexOf.size(), faceCount = region.faceOf.size();
        m.positions.resize(vertexCount);
        if (w.hasTexCoords()) m.texCoords.resize(vertexCount);
        std::vector<LocalQuadric> quadrics(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            const int32_t v = region.vertexOf[i];
            m.positions[i] = w.positions[v];
            if (w.hasTexCoords()) m.texCoords[i] = w.texCoords[v];
            quadrics[i] = whole.quadrics_[v];
        }
        m.corners.resize(faceCount);
        m.neighbours.resize(faceCount);
        m.faceGroup.resize(faceCount);
        m.faceAlive.assign(faceCount, 1);
        m.vertexAlive.assign(vertexCount, 1);
        m.vertexFrozen.assign(vertexCount, 0);
        m.vertexFace.assign(vertexCount, kNoFace);
        m.valence.assign(vertexCount, 0);
        if (recorded) region.faceMaterial.resize(faceCount);
        for (size_t j = 0; j < faceCount; ++j) {
            const int32_t f = region.faceOf[j];
            for (int k = 0; k < 3; ++k) {
                const int32_t corner = cut.localVertex[w.corners[f][k]];
                m.corners[j][k] = corner;
                m.valence[corner] += 1;
                m.vertexFace[corner] = static_cast<int32_t>(j);
                const int32_t n = w.neighbours[f][k];
                m.neighbours[j][k] = n != kNoFace && cut.regionOfFace[n] == r ? cut.localNumber[n] : kNoFace;
            }
            m.faceGroup[j] = w.faceGroup[f];
            if (recorded) region.faceMaterial[j] = (*whole.faceMaterial_)[f];
        }
        m.groupCount = w.groupCount;
        m.aliveFaces = static_cast<int32_t>(faceCount);
        m.aliveVertices = static_cast<int32_t>(vertexCount);
        // A vertex with a face across the cut has an open fan here: frozen, as is one
        // the whole mesh keeps frozen.
        FreezeVertices(m);
        for (size_t i = 0; i < vertexCount; ++i) m.vertexFrozen[i] |= w.vertexFrozen[region.vertexOf[i]];
        region.startValence = m.valence;
        region.run = std::make_unique<CollapseRun>(m, recorded ? &region.faceMaterial : nullptr, std::move(quadrics),
                                                   runningMax);
    }

    static const std::vector<double>& RunningMax(const CollapseRun& whole) { return whole.runningMax_; }

    // The region's vertices and faces back into the whole mesh, with their quadrics,
    // stamps and merges; its split records, renumbered, into `splits` (per group, in the
    // order they were made). Touches only the region's own vertices and faces of the
    // whole mesh, and the whole run's counters.
    static void Absorb(CollapseRun& whole, Region& region, std::vector<std::vector<VertexSplit>>& splits) {
        CollapseMesh& w = whole.mesh_;
        const CollapseMesh& m = region.mesh;
        CollapseRun& run = *region.run;
        for (size_t i = 0; i < region.vertexOf.size(); ++i) {
            const int32_t v = region.vertexOf[i];
            w.positions[v] = m.positions[i];
            if (w.hasTexCoords()) w.texCoords[v] = m.texCoords[i];
            whole.quadrics_[v] = run.quadrics_[i];
            whole.stamps_[v] += run.stamps_[i];
            if (!m.vertexAlive[i]) {
                w.vertexAlive[v] = 0;
                w.valence[v] = 0;
                w.vertexFace[v] = kNoFace;
                w.aliveVertices -= 1;
                if (!whole.mergedInto_.empty()) whole.mergedInto_[v] = region.vertexOf[run.mergedInto_[i]];
                continue;
            }
            w.valence[v] += m.valence[i] - region.startValence[i];
            if (m.valence[i] > 0) w.vertexFace[v] = region.faceOf[m.vertexFace[i]];
        }
        for (size_t j = 0; j < region.faceOf.size(); ++j) {
            const int32_t f = region.faceOf[j];
            if (!m.faceAlive[j]) {
                w.faceAlive[f] = 0;
                w.aliveFaces -= 1;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                w.corners[f][k] = region.vertexOf[m.corners[j][k]];
                // A side left open here lies on the cut (or on the mesh's boundary): its
                // corners are frozen, so it still has the neighbour it had.
                const int32_t n = m.neighbours[j][k];
                if (n != kNoFace) w.neighbours[f][k] = region.faceOf[n];
            }
        }
        whole.collapseCount_ += run.collapseCount_;
        if (whole.faceMaterial_ == nullptr) return;
        whole.history_.collapseCount += run.history_.collapseCount;
        for (size_t g = 0; g < run.history_.splitsOfGroup.size(); ++g) {
            whole.runningMax_[g] = std::max(whole.runningMax_[g], run.runningMax_[g]);
            for (VertexSplit& split : run.history_.splitsOfGroup[g]) Renumber(split, region);
        }
        splits = std::move(run.history_.splitsOfGroup);
    }

    // Each group's records of all regions after the ones it had: the regions' collapses
    // touch nothing in common, so any order that keeps each region's own is one they
    // could have been made in. Merged by priority (the earlier region first among equal
    // ones), the priorities still never fall.
    static void AppendInPriorityOrder(CollapseRun& whole, std::vector<std::vector<std::vector<VertexSplit>>>& ofRegion) {
        if (whole.faceMaterial_ == nullptr) return; // a trial run keeps no records
        for (size_t g = 0; g < whole.history_.splitsOfGroup.size(); ++g) {
            std::vector<VertexSplit>& history = whole.history_.splitsOfGroup[g];
            std::vector<std::vector<VertexSplit>*> sources;
            size_t total = history.size();
            for (auto& region : ofRegion)
                if (g < region.size() && !region[g].empty()) {
                    sources.push_back(&region[g]);
                    total += region[g].size();
                }
            history.reserve(total);
            std::vector<size_t> at(sources.size(), 0);
            for (;;) {
                int best = -1;
                for (int k = 0; k < static_cast<int>(sources.size()); ++k)
                    if (at[k] < sources[k]->size() &&
                        (best < 0 || (*sources[k])[at[k]].priority < (*sources[best])[at[best]].priority))
                        best = k;
                if (best < 0) break;
                history.push_back(std::move((*sources[best])[at[best]++]));
            }
            for (std::vector<VertexSplit>* source : sources) std::vector<VertexSplit>().swap(*source);
        }
    }

private:
    static void Renumber(VertexSplit& split, const Region& region) {
        const auto vertex = [&](int32_t& v) { v = region.vertexOf[v]; };
        const auto face = [&](int32_t& f) { f = region.faceOf[f]; };
        vertex(split.splitVertex);
        vertex(split.newVertex);
        vertex(split.leftVertex);
        vertex(split.rightVertex);
        face(split.leftFace);
        face(split.rightFace);
        for (int k = 0; k < 2; ++k) {
            face(split.leftOuter[k]);
            face(split.rightOuter[k]);
        }
        for (int32_t& moved : split.movedFaces) face(moved);
    }
};

std::unique_ptr<PackedRun> PackForTrial(const CollapseRun& run) {
    auto packed = std::make_unique<PackedRun>();
    const Cut cut = CutIntoRegions(run.mesh(), 1);
    RegionMerge::Build(run, cut, 0, RegionMerge::RunningMax(run), *packed, true);
    // A trial is never absorbed back: what only absorbing reads goes now, before the
    // trial's regions take their copies, when the conversion holds the most.
    std::vector<int32_t>().swap(packed->faceOf);
    std::vector<int32_t>().swap(packed->startValence);
    return packed;
}

void CollapseCompacted(CollapseRun& run, int32_t targetFaces, const RegionPhase& phase) {
    if (run.mesh().aliveFaces == 0) return;
    // With half the arrays or more still present, a packed copy would cost more memory
    // and time than it saves.
    if (int64_t{run.mesh().aliveFaces} * 2 > run.mesh().faceCount()) {
        std::vector<int32_t> identity(static_cast<size_t>(run.mesh().vertexCount()));
        std::iota(identity.begin(), identity.end(), 0);
        phase(run, targetFaces, identity);
        return;
    }
    const Cut cut = CutIntoRegions(run.mesh(), 1);
    std::vector<std::vector<std::vector<VertexSplit>>> splits(1);
    {
        Region region;
        RegionMerge::Build(run, cut, 0, RegionMerge::RunningMax(run), region);
        phase(*region.run, targetFaces, region.vertexOf);
        RegionMerge::Absorb(run, region, splits.front());
    }
    RegionMerge::AppendInPriorityOrder(run, splits);
}

int RegionCountFor(int64_t faces) {
    if (faces < 2 * kFacesPerRegion) return 1;
    return static_cast<int>(std::min<int64_t>(kMaxRegions, faces / kFacesPerRegion));
}

void CollapseInRegions(CollapseRun& run, int regionCount, int32_t targetFaces, const RegionPhase& phase,
                       const ProgressCallback& progress, double progressFrom, double progressTo) {
    if (regionCount < 2 || run.mesh().aliveFaces == 0) return;
    const Cut cut = CutIntoRegions(run.mesh(), regionCount);
    const double share = std::min(1.0, static_cast<double>(targetFaces) / run.mesh().aliveFaces);
    const std::vector<double> runningMax = RegionMerge::RunningMax(run);
    // Each region goes back into the whole mesh as soon as it is done, so only the
    // regions being worked on take memory; a region reads and writes only its own part
    // of the whole mesh, the lock guards the run's counters.
    std::vector<std::vector<std::vector<VertexSplit>>> splitsOfRegion(static_cast<size_t>(regionCount));
    std::mutex absorbing;
    std::exception_ptr failure; // the first region that failed (out of memory), under the lock
    std::atomic<int> next{0}, done{0};
    // `reporting`: this thread, the only one that reports progress, after each region it
    // finishes.
    const auto work = [&](bool reporting) {
        try {
            for (int r = next++; r < regionCount; r = next++) {
                Region region;
                RegionMerge::Build(run, cut, r, runningMax, region);
                phase(*region.run, static_cast<int32_t>(share * region.mesh.aliveFaces), region.vertexOf);
                {
                    const std::lock_guard<std::mutex> lock(absorbing);
                    RegionMerge::Absorb(run, region, splitsOfRegion[static_cast<size_t>(r)]);
                }
                const int finished = ++done;
                if (reporting && progress) progress(progressFrom + (progressTo - progressFrom) * finished / regionCount);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(absorbing);
            if (!failure) failure = std::current_exception();
            next = regionCount; // the others take no further region
        }
    };
    const unsigned threads = std::min<unsigned>({ReadUsableCpus(), static_cast<unsigned>(regionCount), kMaxThreads});
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, false);
    work(true);
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    if (progress) progress(progressTo);

    RegionMerge::AppendInPriorityOrder(run, splitsOfRegion);
    // The regions' memory was taken on the helper threads, from heaps of their own that
    // the allocator keeps once freed; handed back now, it is not counted twice while the
    // rest of the build allocates on this thread.
    malloc_trim(0);
}

} // namespace vistrel
