// Frame time (paint to copied picture) at 800 x 600 for the bundled sample scene, in each
// drawing mode, through the control as the widget paints it: RenderScene, glFinish and
// the copy of the rows top-down.

#include "control/VistrelCtrl.h"
#include "support/ScriptedHost.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace vistrel {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sample streamed whole, its texture included.
struct StreamedSample {
    testing::ScriptedHost host;
    CVistrelCtrl control{host};

    StreamedSample() {
        const std::string scene = VISTREL_SAMPLE_SCENE;
        control.setFilename(scene);
        host.Deliver(0, ReadFile(scene));
        host.Finish(0);
        host.Pump();
        const std::string texture = std::filesystem::path(scene).parent_path() / "tiles.wlm";
        for (size_t i = 1; i < host.downloadCount(); ++i) {
            host.Deliver(i, ReadFile(texture));
            host.Finish(i);
            host.Pump();
        }
    }
};

void BM_SampleFrame(benchmark::State& state) {
    static StreamedSample sample;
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
