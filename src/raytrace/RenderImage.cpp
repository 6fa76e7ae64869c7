// The render driver (see RenderImage.h): the image, the octree, the passes, the
// antialiasing, the threads, and the outcome.

#include "raytrace/RenderImage.h"

#include "image/TextureOps.h"
#include "raytrace/EdgeAntialiasing.h"
#include "raytrace/FaceIntersection.h"
#include "raytrace/Octree.h"
#include "raytrace/PixelTracer.h"
#include "raytrace/RenderPasses.h"
#include "raytrace/RenderThreads.h"
#include "scene/UsableCpus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace vistrel {

namespace {

// Unless asked for a number, as many threads as the CPUs the process may use: more only
// take turns on the same cores.
int ThreadCount(int requested) {
    // A positive request is taken as it stands, even above the CPU count; 0 or less means
    // automatic.
    if (requested > 0) return requested;
    return static_cast<int>(ReadUsableCpus());
}

// The render's own threads, or none (null) for a render on the caller alone.
std::unique_ptr<RenderThreads> StartThreads(int requested) {
    const int count = ThreadCount(requested);
    // One thread would only do what the caller can do itself, so the result is null and the work
    // runs on the caller.
    if (count < 2) return nullptr;
    auto threads = std::make_unique<RenderThreads>(count);
    // A set that ended up without threads is reported as null too, so callers have a single case
    // to test.
    if (threads->count() == 0) return nullptr;
    return threads;
}

// The antialiasing pass; on one thread when there is no memory for the many-thread form
// (the same bytes either way).
bool Antialias(PixelTracer& tracer, DriverProgress& progress, RenderThreads* threads) {
    if (threads != nullptr) {
        try {
            // Smoothing overwrites pixels in place, so the second attempt below matches a single
            // run only if bad_alloc comes before the first pixel is replaced.
            return AntialiasEdges(tracer, progress, threads);
        } catch (const std::bad_alloc&) {
        }
    }
    return AntialiasEdges(tracer, progress, nullptr);
}

} // namespace

bool NeedsAntialiasing(const Texture& image, int32_t x, int32_t y, int32_t factor) {
    // Must come first: the code below reads one pixel to each side and one row above and below.
    if (x <= 0 || y <= 0 || x >= image.width - 1 || y >= image.height - 1) return false;
    const uint8_t* centre = image.row(y) + 3 * static_cast<size_t>(x);
    const uint8_t* up = image.row(y - 1) + 3 * static_cast<size_t>(x);
    const uint8_t* down = image.row(y + 1) + 3 * static_cast<size_t>(x);
    for (int c = 0; c < 3; ++c) {
        // The bytes are promoted to int, so the sum may go negative. An offset of 3 reaches the
        // same channel of the neighbouring pixel. With a centre of 100 and four neighbours of 90
        // it is 400 - 360 = 40, an edge at factor 32 but not at 40.
        const int laplacian = 4 * centre[c] - centre[c - 3] - centre[c + 3] - up[c] - down[c];
        if (std::abs(laplacian) > factor) return true;
    }
    return false;
}

Texture SampleGrid(const Texture& image, int32_t cols, int32_t rows) {
    // Grid positions are spaced by (side - 1) / (count - 1), so a count of 1 would divide by zero.
    cols = std::max(cols, 2);
    rows = std::max(rows, 2);
    Texture grid;
    if (!HasCompleteRows(image) || !Allocate(grid, cols, rows)) return grid;
    for (int32_t i = 0; i < rows; ++i) {
        // The first and last grid rows fall on the image's first and last rows; 3 rows over a
        // height of 9 pick rows 0, 4 and 8.
        const uint8_t* source = image.row(GridPixel(i, rows, image.height));
        uint8_t* target = grid.row(i);
        for (int32_t k = 0; k < cols; ++k)
            std::copy_n(source + 3 * static_cast<size_t>(GridPixel(k, cols, image.width)), 3, target + 3 * k);
    }
    return grid;
}

std::string FormatElapsed(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    // Hours are not wrapped at 24 and may take more than two digits: 3725 gives 01:02:05, 360000
    // gives 100:00:00.
    std::snprintf(text, sizeof text, "%02i:%02i:%02i", static_cast<int>(seconds / 3600),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return text;
}

RenderResult RenderImage(Scene& scene, const Camera& view, const RenderSettings& settings, RenderReporter& reporter) {
    RenderResult result;
    DriverProgress progress(reporter);
    const int32_t w = settings.width, h = settings.height;
    reporter.SetProgressRange(0, h);
    reporter.SetProgressPosition(0);
    reporter.SetProgressStep(1);
    reporter.ShowElapsed(FormatElapsed(0));
    reporter.ShowStatus(RenderStage::AllocatingImage);
    // The exit for outcomes without an image: it drops whatever was allocated and still reports
    // the Finished stage. A cancel does not come through here, because its image is kept.
    auto fail = [&](RenderOutcome outcome, RenderShortage shortage = RenderShortage::None) {
        result.outcome = outcome;
        result.shortage = shortage;
        Release(result.image);
        reporter.ShowStatus(RenderStage::Finished);
        // The lambda holds result by reference, so without the move this would copy it.
        return std::move(result);
    };
    if (w < kMinRenderSide || h < kMinRenderSide || w > kMaxRenderSide || h > kMaxRenderSide)
        return fail(RenderOutcome::BadSize);
    if (!Allocate(result.image, w, h)) return fail(RenderOutcome::OutOfMemory, RenderShortage::Image);
    Fill(result.image, 0);

    // The tree limits in the settings count only here; a tree the scene already has is reused,
    // whatever limits it was built with.
    if (OctreeOf(scene) == nullptr) {
        reporter.ShowStatus(RenderStage::BuildingOctree);
        if (!BuildOctree(scene, settings.leafCapacity, settings.maxTreeDepth, settings.octreeMemoryLimit))
            return fail(RenderOutcome::OutOfMemory, RenderShortage::Octree);
    }
    reporter.ShowStatus(RenderStage::Raytracing);
    // Set before the context below reads it, so the headlight sits at this view's eye.
    scene.headlightPosition = view.eye;
    const TraceContext context{scene,
                               *OctreeOf(scene),
                               cullBackFaces.load() ? BackFaces::Culled : BackFaces::Visible,
                               scene.castShadows != 0,
                               scene.headlight != 0,
                               scene.textureInterpolation != 0,
                               scene.headlightPosition};
    try {
        PixelTracer tracer(context, view, settings, result.image);
        // Declared after the tracer and so destroyed before it, also when an exception leaves the
        // block.
        const std::unique_ptr<RenderThreads> threads = StartThreads(settings.threads);
        const PassesOutcome passes = RunPasses(tracer, progress, threads.get());
        // Stored before the outcome is decided, since a cancelled result needs the grid size for
        // SampleGrid to pick out its pixels.
        result.cols = passes.last.cols;
        result.rows = passes.last.rows;
        // With an antialiasing depth of 0 a cancel after the last pass is not asked about: the
        // picture is already complete and stays Finished.
        if (!passes.complete) {
            result.outcome = RenderOutcome::Cancelled;
        } else if (settings.antialiasDepth > 0 && reporter.CancelRequested()) {
            result.outcome = RenderOutcome::Cancelled; // after the last pass: no antialiasing
        } else if (settings.antialiasDepth > 0) {
            reporter.ShowStatus(RenderStage::Antialiasing);
            reporter.SetProgressPosition(0);
            // A cancel here leaves cols and rows at the full size; only the smoothing is
            // incomplete.
            if (!Antialias(tracer, progress, threads.get())) result.outcome = RenderOutcome::Cancelled;
        }
    } catch (const std::bad_alloc&) {
        return fail(RenderOutcome::OutOfMemory, RenderShortage::Image); // the mask, before anything was traced
    }
    // Shown after a cancel as well; result.outcome tells the two apart.
    reporter.ShowStatus(RenderStage::Finished);
    return result;
}

} // namespace vistrel
