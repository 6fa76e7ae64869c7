// Frame time (paint to copied picture) at 800 x 600 for the bundled sample scene, in each
// drawing mode, through the control as the widget paints it: RenderScene, glFinish and
// the copy of the rows top-down.

#include "StreamedSample.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace vistrel {
namespace {

void BM_SampleFrame(benchmark::State& state) {
    static bench::StreamedSample sample(VISTREL_SAMPLE_SCENE);
    CVistrelCtrl& control = sample.control;
    control.setPolymode(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> picture(800 * 600 * 4);
    for (auto _ : state) {
        if (!control.OnDraw(800, 600)) {
            state.SkipWithError(control.surface().error().c_str());
            return;
        }
        control.surface().CopyRowsTopDown(picture.data(), 800 * 4);
        benchmark::DoNotOptimize(picture.data());
    }
    int32_t faces = 0;
    for (const auto& object : control.scene().objects) faces += object->activeFaces;
    state.counters["faces"] = faces;
    state.counters["textures"] = control.scene().textureCount();
}
BENCHMARK(BM_SampleFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
} // namespace vistrel

BENCHMARK_MAIN();
