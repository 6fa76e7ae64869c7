// Frame time (the Time column, ms per frame) at 800 x 600 for a 1,000,000-face mesh in
// each drawing mode: render, wait for GL, and copy the rows out top-down as a widget
// paint does. The whole `vistrel render` command beside f3d is in process_bench.
#include "FrameRepetitions.h"
#include "GeneratedMesh.h"

#include "viewer/DisplaySettings.h"
#include "viewer/FrameMemory.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include <vector>

namespace vistrel::bench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCellsU = 1000; // 1000 x 500 cells x 2 = 1,000,000 faces
constexpr int kCellsV = 500;

struct FrameScene {
    Scene scene;
    ViewState viewState;
};

FrameScene& SharedScene() {
    static FrameScene* shared = [] {
        auto* built = new FrameScene;
        BuildWavyGrid(built->scene, built->viewState, kCellsU, kCellsV);
        return built;
    }();
    return *shared;
}

bool PaintOnce(OffscreenSurface& surface, const Scene& scene, const ViewState& viewState,
               const DisplaySettings& settings, std::vector<uint8_t>& rows) {
    if (!surface.MakeCurrent(kWidth, kHeight)) return false;
    RenderScene(scene, viewState, settings, surface.aspect());
    surface.Finish();
    surface.CopyRowsTopDown(rows.data(), static_cast<size_t>(kWidth) * OffscreenSurface::kBytesPerPixel);
    return true;
}

void BM_Frame(benchmark::State& state) {
    FrameScene& frame = SharedScene();
    DisplaySettings settings;
    settings.polymode = static_cast<int32_t>(state.range(0));
    OffscreenSurface surface;
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * OffscreenSurface::kBytesPerPixel);
    for (auto _ : state) {
        if (!PaintOnce(surface, frame.scene, frame.viewState, settings, rows)) {
            state.SkipWithError(surface.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    static const char* const kModeNames[] = {"points", "wireframe", "shaded", "textured"};
    state.SetLabel(kModeNames[state.range(0)]);
    state.counters["faces"] = static_cast<double>(frame.scene.objects.front()->faceSlots());
}

// Five repetitions of each mode, reported as min / median / max; ./bench.sh runs them
// interleaved (--benchmark_enable_random_interleaving), so a busy stretch of a shared
// machine falls on every mode alike.
BENCHMARK(BM_Frame)->DenseRange(kPolyPoints, kPolyTextured)->Apply(RepeatAsFrames);

} // namespace
} // namespace vistrel::bench

int main(int argc, char** argv) {
    vistrel::KeepFreedHeapForFrames(); // as the viewer's program does
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
