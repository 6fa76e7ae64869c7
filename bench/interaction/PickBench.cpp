// One pick on a 1,000,000-face height field seen from the front, at the centre of the
// image (on the mesh) and in a corner (the background). Prints milliseconds per pick.

#include "GeneratedMesh.h"

#include "interaction/SelectionPick.h"
#include "scene/Scene.h"
#include "scene/ViewPlacement.h"
#include "viewer/DisplaySettings.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace vistrel::bench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct PickScene {
    Scene scene;
    ViewState viewState;
    OffscreenSurface surface;
    bool ready = false;

    PickScene() {
        BuildWavyGrid(scene, viewState, 1000, 500); // 2 x 1000 x 500 faces
        ready = surface.MakeCurrent(kWidth, kHeight);
        if (!ready) return;
        RenderScene(scene, viewState, DisplaySettings{}, surface.aspect()); // the pick's camera
        surface.Finish();
    }
};

PickScene& Shared() {
    static auto shared = std::make_unique<PickScene>();
    return *shared;
}

void Pick(benchmark::State& state, int x, int y) {
    PickScene& pick = Shared();
    if (!pick.ready) {
        state.SkipWithError(pick.surface.error().c_str());
        return;
    }
    pick.surface.MakeCurrent(kWidth, kHeight);
    const PickSettings settings{pick.surface.aspect(), true};
    for (auto _ : state) {
        const bool hit = PickFace(pick.scene, pick.viewState, settings, x, y).has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["faces"] = static_cast<double>(pick.scene.objects.front()->activeFaces);
}

void BM_PickAtTheCentre(benchmark::State& state) { Pick(state, kWidth / 2, kHeight / 2); }
void BM_PickOnTheBackground(benchmark::State& state) { Pick(state, 1, 1); }

BENCHMARK(BM_PickAtTheCentre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickOnTheBackground)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vistrel::bench

BENCHMARK_MAIN();
