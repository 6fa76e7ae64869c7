// Frame time (ms per frame) at 800 x 600 of a 40,000-face textured mesh whose texture's
// GL copy is 2048 x 2048 (12 MB of RGB): what a frame costs when the image is large,
// beside the 64 x 64 copies the texture chain makes.
#include "FrameRepetitions.h"
#include "GeneratedMesh.h"

#include "image/TextureOps.h"
#include "viewer/DisplaySettings.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vistrel::bench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTextureSide = 2048;

// Replaces the grid's texture by a side x side gradient; its GL copy keeps that size.
void UseLargeTexture(Scene& scene, int side) {
    Texture& texture = scene.textures.front();
    if (!Allocate(texture, side, side)) return;
    for (int y = 0; y < side; ++y) {
        uint8_t* row = texture.row(y);
        for (int x = 0; x < side; ++x) {
            row[x * 3 + 0] = static_cast<uint8_t>(x);
            row[x * 3 + 1] = static_cast<uint8_t>(y);
            row[x * 3 + 2] = static_cast<uint8_t>((x ^ y) & 0xff);
        }
    }
    Resample(texture, side, side);
}

void BM_LargeTextureFrame(benchmark::State& state) {
    Scene scene;
    ViewState viewState;
    BuildWavyGrid(scene, viewState, 200, 100);
    UseLargeTexture(scene, kTextureSide);
    DisplaySettings settings;
    settings.polymode = kPolyTextured;
    OffscreenSurface surface;
    std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * OffscreenSurface::kBytesPerPixel);
    for (auto _ : state) {
        if (!surface.MakeCurrent(kWidth, kHeight)) {
            state.SkipWithError(surface.error().c_str());
            break;
        }
        RenderScene(scene, viewState, settings, surface.aspect());
        surface.Finish();
        surface.CopyRowsTopDown(rows.data(), static_cast<size_t>(kWidth) * OffscreenSurface::kBytesPerPixel);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["texture_side"] = scene.textures.front().glWidth;
}


BENCHMARK(BM_LargeTextureFrame)->Apply(RepeatAsFrames);

} // namespace
} // namespace vistrel::bench

BENCHMARK_MAIN();
