// The antialiasing pass on one thread, and as a wavefront on many: a row goes on with a
// pixel only once the row above has finished it, which is what the row-by-row order
// lets each pixel's edge test see (its left and upper neighbours smoothed, the others
// not yet), so every thread count gives the same bytes.

#include "raytrace/EdgeAntialiasing.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vistrel {

namespace {

// After each row: the progress step, every fourth row (and the last) a preview, the
// time; false when a cancel was asked for.
bool ReportRow(DriverProgress& progress, const Texture& shown, int32_t y) {
    if (progress.reporter().CancelRequested()) return false;
    progress.reporter().StepProgress();
    if (y % 4 == 0 || y == shown.height - 1) progress.reporter().ShowPreview(shown, shown.width, shown.height);
    progress.ShowElapsed();
    return true;
}

bool AntialiasOnCaller(PixelTracer& tracer, DriverProgress& progress) {
    for (int32_t y = 0; y < tracer.height(); ++y) {
        for (int32_t x = 0; x < tracer.width(); ++x) tracer.AntialiasIfEdge(x, y);
        if (!ReportRow(progress, tracer.image(), y)) return false;
    }
    return true;
}

// Waits until `counter` holds at least `target`.
void WaitAtLeast(const std::atomic<int32_t>& counter, int32_t target) {
    for (int32_t seen = counter.load(std::memory_order_acquire); seen < target;
         seen = counter.load(std::memory_order_acquire))
        counter.wait(seen, std::memory_order_acquire);
}

// Each thread takes the next row and goes along it as far as the row above has
// finished. The caller reports the rows in order, from a copy of the finished ones
// (the image's other rows are being written). A cancel lets the rows begun finish.
bool AntialiasOnThreads(PixelTracer& tracer, DriverProgress& progress, RenderThreads& threads) {
    const int32_t w = tracer.width(), h = tracer.height();
    Texture& image = tracer.image();
    Texture shown = image; // may throw std::bad_alloc before anything has changed
    std::vector<std::atomic<int32_t>> finishedPixels(static_cast<size_t>(h));
    constexpr int32_t kNotifyEvery = 16; // pixels between wake-ups of the row below
    std::atomic<int32_t> nextRow{0};
    std::atomic<bool> stop{false};
    threads.Start([&] {
        while (!stop.load(std::memory_order_acquire)) {
            const int32_t y = nextRow.fetch_add(1, std::memory_order_acq_rel);
            if (y >= h) return;
            std::atomic<int32_t>& done = finishedPixels[static_cast<size_t>(y)];
            for (int32_t x = 0; x < w; ++x) {
                if (y > 0) WaitAtLeast(finishedPixels[static_cast<size_t>(y) - 1], x + 1);
                tracer.AntialiasIfEdge(x, y);
                done.store(x + 1, std::memory_order_release);
                if ((x + 1) % kNotifyEvery == 0 || x + 1 == w) done.notify_all();
            }
        }
    });
    const size_t rowBytes = 3 * static_cast<size_t>(w);
    for (int32_t y = 0; y < h; ++y) {
        WaitAtLeast(finishedPixels[static_cast<size_t>(y)], w);
        std::copy_n(image.row(y), rowBytes, shown.row(y));
        if (!ReportRow(progress, shown, y)) {
            stop.store(true, std::memory_order_release);
            threads.Wait();
            progress.reporter().ShowPreview(image, w, h); // with the rows begun before the cancel
            return false;
        }
    }
    threads.Wait();
    return true;
}

} // namespace

bool AntialiasEdges(PixelTracer& tracer, DriverProgress& progress, RenderThreads* threads) {
    if (threads == nullptr) return AntialiasOnCaller(tracer, progress);
    return AntialiasOnThreads(tracer, progress, *threads);
}

} // namespace vistrel
