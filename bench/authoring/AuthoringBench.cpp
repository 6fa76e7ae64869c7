// Converting a 1,000,000-face mesh (and a 270,000-face one, and a 100,000-face torus)
// into a progressive mesh: collapses per second, and the geometric error of the base
// mesh both ways, beside meshopt_simplify reducing the same mesh to the same face count
// in the same run. This times the build step alone; the whole `vistrel convert` command
// beside a meshoptimizer program is in process_bench.

#include "BaseMeshError.h"
#include "BumpyTorus.h"
#include "authoring/SceneAssembly.h"
#include "refine/Refinement.h"

#if VISTREL_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>
#include <cstdio>

namespace vistrel::bench {
namespace {

constexpr double kBaseRatio = 0.01; // 10,000 base faces from 1,000,000
constexpr int kErrorSamples = 200000;

// A closed, bumpy ball made from a cube whose six sides are n x n grids pushed out to a
// sphere (no poles of high valence, like a scanned surface), with bumps at several
// scales: 12 n^2 faces.
ImportedMesh BumpyCubeSphere(int n) {
    ImportedMesh mesh;
    mesh.name = "bumpy";
    auto displaced = [](double x, double y, double z) {
        const double length = std::sqrt(x * x + y * y + z * z);
        x /= length, y /= length, z /= length;
        const double theta = std::acos(std::clamp(z, -1.0, 1.0)), phi = std::atan2(y, x);
        const double r = 1.0 + 0.08 * std::sin(5 * theta) * std::cos(7 * phi) + 0.02 * std::sin(23 * theta + 3 * phi) +
                         0.005 * std::cos(61 * phi) * std::sin(47 * theta);
        return Vec3{static_cast<float>(r * x), static_cast<float>(r * y), static_cast<float>(r * z)};
    };
    // Vertices are shared along cube edges through a map from lattice points.
    std::map<std::array<int, 3>, int32_t> vertexOf;
    auto vertex = [&](std::array<int, 3> lattice) {
        const auto [it, added] = vertexOf.emplace(lattice, static_cast<int32_t>(mesh.positions.size()));
        if (added) mesh.positions.push_back(displaced(lattice[0] * 2.0 / n - 1, lattice[1] * 2.0 / n - 1, lattice[2] * 2.0 / n - 1));
        return it->second;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    auto corner = [&](int di, int dj) {
                        std::array<int, 3> p{};
                        p[axis] = side * n;
                        p[u] = i + di;
                        p[v] = j + dj;
                        return vertex(p);
                    };
                    const int32_t a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
                    // Outward winding: u x v points along +axis; flip on the low side.
                    if (side == 1) {
                        mesh.triangles.push_back({a, b, c});
                        mesh.triangles.push_back({a, c, d});
                    } else {
                        mesh.triangles.push_back({a, c, b});
                        mesh.triangles.push_back({a, d, c});
                    }
                }
        }
    return mesh;
}

const ImportedMesh& MillionFaces() {
    static const ImportedMesh mesh = BumpyCubeSphere(289); // 1,002,252 faces
    return mesh;
}

// The same ball at a quarter of the faces, to a base of 2,700: edges about twice as long
// against the bumps.
const ImportedMesh& QuarterMillionFaces() {
    static const ImportedMesh mesh = BumpyCubeSphere(150); // 270,000 faces
    return mesh;
}

Triangles ToTriangles(const ImportedMesh& mesh) {
    Triangles out;
    out.reserve(mesh.triangles.size());
    for (const auto& t : mesh.triangles) out.push_back({uint32_t(t[0]), uint32_t(t[1]), uint32_t(t[2])});
    return out;
}

// The base mesh of a built object, reached the way the writer reaches it: every chain undone.
void BaseOf(MeshObject& object, std::vector<Vec3>& positions, Triangles& triangles) {
    for (int32_t g = 0; g < object.groupCount(); ++g)
        while (UndoSplit(object, g)) {
        }
    positions.assign(object.vertices.size(), Vec3{});
    triangles.clear();
    for (const auto& v : object.vertices)
        if (v) positions[v->index] = v->position;
    for (const auto& f : object.faces)
        if (f) triangles.push_back({uint32_t(f->vertices[0]->index), uint32_t(f->vertices[1]->index), uint32_t(f->vertices[2]->index)});
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One run of each, timed by hand so both land in the same report line with their ratio.
// Ours is timed as the converter turns an imported scene into progressive meshes
// (AssembleScene: each mesh put in Z-order, built, its base numbered first); reading the
// input and writing the file are not in it.
void ConvertBesideMeshopt(benchmark::State& state, const ImportedMesh& mesh) {
    const Triangles fullTriangles = ToTriangles(mesh);
    ImportedScene imported;
    imported.meshes.push_back(mesh);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Scene scene;
        AssemblyReport built;
        AuthoringReport error;
        // The builder reports 0.95 of the only mesh when the collapses are done and the
        // chains are applied next: collapse_seconds counts from the start, sort included.
        double collapseSeconds = 0;
        const ProgressCallback phases = [&](double fraction) {
            if (collapseSeconds == 0 && fraction >= 0.95) collapseSeconds = Seconds(start);
        };
        if (!AssembleScene(imported, BaseSize{0, kBaseRatio}, phases, scene, built, error)) {
            const std::string why = "the builder refused the mesh (problem " +
                                    std::to_string(static_cast<int>(error.problem)) + ")";
            state.SkipWithError(why.c_str());
            return;
        }
        const double ours = Seconds(start);
        state.counters["faces"] = static_cast<double>(mesh.triangles.size());
        state.counters["base_faces"] = static_cast<double>(built.baseFaces);
        state.counters["seconds"] = ours;
        state.counters["collapse_seconds"] = collapseSeconds;
        state.counters["collapses_per_s"] = static_cast<double>(built.splitCount) / ours;

        std::vector<Vec3> basePositions;
        Triangles baseTriangles;
        BaseOf(*scene.objects.front(), basePositions, baseTriangles);
        // Both ways: how far the full surface lies from the base (what the base leaves
        // out), and how far the base lies from the full surface (what it adds).
        const SurfaceError ourError = MeasureSurfaceError(mesh.positions, fullTriangles, basePositions, baseTriangles, kErrorSamples);
        const SurfaceError ourBack = MeasureSurfaceError(basePositions, baseTriangles, mesh.positions, fullTriangles, kErrorSamples);
        state.counters["rms_error"] = ourError.rms;
        state.counters["max_error"] = ourError.maximum;
        state.counters["rms_error_back"] = ourBack.rms;

#if VISTREL_HAVE_MESHOPT
        std::vector<unsigned> indices;
        indices.reserve(fullTriangles.size() * 3);
        for (const auto& t : fullTriangles) indices.insert(indices.end(), t.begin(), t.end());
        std::vector<unsigned> simplified(indices.size());
        start = std::chrono::steady_clock::now();
        const size_t count = meshopt_simplify(simplified.data(), indices.data(), indices.size(), &mesh.positions[0].x,
                                              mesh.positions.size(), sizeof(Vec3), size_t(built.baseFaces) * 3, 1.0f);
        const double peer = Seconds(start);
        const double peerCollapses = (double(mesh.triangles.size()) - count / 3.0) / 2.0;
        Triangles peerTriangles;
        for (size_t i = 0; i + 2 < count; i += 3) peerTriangles.push_back({simplified[i], simplified[i + 1], simplified[i + 2]});
        const SurfaceError peerError = MeasureSurfaceError(mesh.positions, fullTriangles, mesh.positions, peerTriangles, kErrorSamples);
        const SurfaceError peerBack = MeasureSurfaceError(mesh.positions, peerTriangles, mesh.positions, fullTriangles, kErrorSamples);
        state.counters["meshopt_seconds"] = peer;
        state.counters["meshopt_base_faces"] = double(count / 3);
        state.counters["meshopt_collapses_per_s"] = peerCollapses / peer;
        state.counters["speed_ratio"] = (static_cast<double>(built.splitCount) / ours) / (peerCollapses / peer);
        state.counters["meshopt_rms_error"] = peerError.rms;
        state.counters["meshopt_max_error"] = peerError.maximum;
        state.counters["rms_ratio"] = ourError.rms / peerError.rms;
        state.counters["rms_ratio_back"] = ourBack.rms / peerBack.rms;
        std::printf("%s: %zu faces to %lld (meshoptimizer %zu): base RMS error full->base %.3g vs %.3g (%.2fx), "
                    "base->full %.3g vs %.3g (%.2fx); build %.2f s vs %.2f s\n",
                    mesh.name.c_str(), mesh.triangles.size(), static_cast<long long>(built.baseFaces), count / 3, ourError.rms, peerError.rms,
                    ourError.rms / peerError.rms, ourBack.rms, peerBack.rms, ourBack.rms / peerBack.rms, ours, peer);
#endif
    }
}
void BM_ConvertMillionFaces(benchmark::State& state) { ConvertBesideMeshopt(state, MillionFaces()); }
// A torus of 100k faces to a base of 1,000: another shape, and a base ten times coarser
// against its bumps.
void BM_ConvertTorus100kFaces(benchmark::State& state) {
    static const ImportedMesh torus = BumpyTorus(316, 158); // 99,856 faces
    ConvertBesideMeshopt(state, torus);
}
void BM_ConvertQuarterMillionFaces(benchmark::State& state) { ConvertBesideMeshopt(state, QuarterMillionFaces()); }
BENCHMARK(BM_ConvertMillionFaces)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertQuarterMillionFaces)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTorus100kFaces)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vistrel::bench

BENCHMARK_MAIN();
