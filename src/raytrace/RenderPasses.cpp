// The passes on one thread, and on many: there each pixel's pass is known beforehand,
// so the threads go on with later passes while the caller reports the earlier ones, and
// no pass waits for the slowest thread of the one before.

#include "raytrace/RenderPasses.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace vistrel {

namespace {

std::vector<int32_t> GridColumns(const PassGrid& grid, int32_t width) {
    std::vector<int32_t> columns(static_cast<size_t>(grid.cols));
    for (int32_t c = 0; c < grid.cols; ++c) columns[static_cast<size_t>(c)] = GridPixel(c, grid.cols, width);
    return columns;
}

// After a cancel: each grid cell but those of the last grid row and column becomes the
// average of its traced pixels, stored in its grid pixel.
template <class Traced>
void FillCancelledGrid(Texture& image, const PassGrid& grid, Traced traced) {
    const int32_t w = image.width, h = image.height;
    for (int32_t i = 0; i + 1 < grid.rows; ++i) {
        const int32_t y0 = GridPixel(i, grid.rows, h), y1 = GridPixel(i + 1, grid.rows, h);
        for (int32_t j = 0; j + 1 < grid.cols; ++j) {
            const int32_t x0 = GridPixel(j, grid.cols, w), x1 = GridPixel(j + 1, grid.cols, w);
            uint64_t sum[3] = {0, 0, 0};
            uint64_t count = 0;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    if (!traced(static_cast<size_t>(y) * w + x)) continue;
                    const uint8_t* p = image.row(y) + 3 * static_cast<size_t>(x);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++count;
                }
            if (count == 0) continue;
            uint8_t* target = image.row(y0) + 3 * static_cast<size_t>(x0);
            for (int c = 0; c < 3; ++c) target[c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
}

// The position, preview and time after a finished pass.
void ReportPass(DriverProgress& progress, const Texture& image, const PassGrid& grid) {
    progress.reporter().SetProgressPosition(grid.rows);
    progress.reporter().ShowPreview(image, grid.cols, grid.rows);
    progress.ShowElapsed();
}

PassesOutcome Cancelled(PixelTracer& tracer, DriverProgress& progress, const PassGrid& grid, auto traced) {
    Texture& image = tracer.image();
    if (grid.cols < image.width || grid.rows < image.height) {
        FillCancelledGrid(image, grid, traced);
        progress.reporter().ShowPreview(image, grid.cols, grid.rows);
    }
    return {false, grid};
}

PassesOutcome RunPassesOnCaller(PixelTracer& tracer, DriverProgress& progress, const std::vector<PassGrid>& grids) {
    const int32_t w = tracer.width(), h = tracer.height();
    std::vector<uint8_t> traced(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (const PassGrid& grid : grids) {
        const std::vector<int32_t> columns = GridColumns(grid, w); // once per pass, not per grid pixel
        for (int32_t r = 0; r < grid.rows; ++r) {
            const int32_t y = GridPixel(r, grid.rows, h);
            uint8_t* rowTraced = traced.data() + static_cast<size_t>(y) * w;
            for (const int32_t x : columns) {
                if (rowTraced[x]) continue;
                tracer.RenderPixel(x, y);
                rowTraced[x] = 1;
            }
        }
        if (progress.reporter().CancelRequested())
            return Cancelled(tracer, progress, grid, [&](size_t pixel) { return traced[pixel] != 0; });
        ReportPass(progress, tracer.image(), grid);
    }
    return {true, grids.back()};
}

constexpr uint16_t kNoPass = std::numeric_limits<uint16_t>::max();

// Which pass first traces each pixel: the first whose grid holds it.
std::vector<uint16_t> FirstPassOfEachPixel(const std::vector<PassGrid>& grids,
                                           const std::vector<std::vector<int32_t>>& columns, int32_t w, int32_t h,
                                           RenderThreads& threads) {
    std::vector<std::vector<uint16_t>> passesOfRow(static_cast<size_t>(h));
    for (size_t p = 0; p < grids.size(); ++p)
        for (int32_t r = 0; r < grids[p].rows; ++r)
            passesOfRow[static_cast<size_t>(GridPixel(r, grids[p].rows, h))].push_back(static_cast<uint16_t>(p));
    std::vector<uint16_t> firstPass(static_cast<size_t>(w) * static_cast<size_t>(h), kNoPass);
    std::atomic<int32_t> nextRow{0};
    threads.Run([&] {
        for (int32_t y = nextRow.fetch_add(1, std::memory_order_relaxed); y < h;
             y = nextRow.fetch_add(1, std::memory_order_relaxed)) {
            uint16_t* row = firstPass.data() + static_cast<size_t>(y) * w;
            for (const uint16_t p : passesOfRow[static_cast<size_t>(y)])
                for (const int32_t x : columns[p])
                    if (row[x] == kNoPass) row[x] = p;
        }
    });
    return firstPass;
}

void WaitUntilZero(const std::atomic<int32_t>& counter) {
    for (int32_t seen = counter.load(std::memory_order_acquire); seen != 0;
         seen = counter.load(std::memory_order_acquire))
        counter.wait(seen, std::memory_order_acquire);
}

PassesOutcome RunPassesOnThreads(PixelTracer& tracer, DriverProgress& progress, const std::vector<PassGrid>& grids,
                                 RenderThreads& threads) {
    const int32_t w = tracer.width(), h = tracer.height();
    std::vector<std::vector<int32_t>> columns;
    columns.reserve(grids.size());
    for (const PassGrid& grid : grids) columns.push_back(GridColumns(grid, w));
    const std::vector<uint16_t> firstPass = FirstPassOfEachPixel(grids, columns, w, h, threads);

    // The work: every grid row of every pass, in pass order; a pass is done when its
    // rows are.
    std::vector<int64_t> firstItem(grids.size() + 1, 0);
    for (size_t p = 0; p < grids.size(); ++p) firstItem[p + 1] = firstItem[p] + grids[p].rows;
    std::vector<std::atomic<int32_t>> rowsLeft(grids.size());
    for (size_t p = 0; p < grids.size(); ++p) rowsLeft[p].store(grids[p].rows, std::memory_order_relaxed);
    std::atomic<int64_t> nextItem{0};
    std::atomic<bool> stop{false};
    threads.Start([&] {
        while (!stop.load(std::memory_order_acquire)) {
            const int64_t item = nextItem.fetch_add(1, std::memory_order_relaxed);
            if (item >= firstItem.back()) return;
            const size_t p = static_cast<size_t>(std::upper_bound(firstItem.begin(), firstItem.end(), item) - firstItem.begin() - 1);
            const int32_t y = GridPixel(static_cast<int32_t>(item - firstItem[p]), grids[p].rows, h);
            const uint16_t* rowPass = firstPass.data() + static_cast<size_t>(y) * w;
            for (const int32_t x : columns[p])
                if (rowPass[x] == p) tracer.RenderPixel(x, y);
            if (rowsLeft[p].fetch_sub(1, std::memory_order_acq_rel) == 1) rowsLeft[p].notify_all();
        }
    });
    for (size_t p = 0; p < grids.size(); ++p) {
        WaitUntilZero(rowsLeft[p]);
        if (progress.reporter().CancelRequested()) {
            stop.store(true, std::memory_order_release);
            threads.Wait();
            // What later passes traced meanwhile is taken back: the picture is the one
            // this pass left.
            Texture& image = tracer.image();
            for (size_t pixel = 0; pixel < firstPass.size(); ++pixel)
                if (firstPass[pixel] > p) std::fill_n(image.pixels.data() + 3 * pixel, 3, uint8_t{0});
            return Cancelled(tracer, progress, grids[p], [&](size_t pixel) { return firstPass[pixel] <= p; });
        }
        // Only this pass's grid pixels are read: threads may be tracing other pixels.
        ReportPass(progress, tracer.image(), grids[p]);
    }
    threads.Wait();
    return {true, grids.back()};
}

} // namespace

std::vector<PassGrid> PassGrids(int32_t width, int32_t height) {
    std::vector<PassGrid> grids;
    PassGrid grid{height < width ? 2 * width / height : 2 * height / width, 0};
    while (!(grid.cols >= width && grid.rows >= height)) {
        grid.cols = std::min(grid.cols + 4, width);
        grid.rows = static_cast<int32_t>(static_cast<int64_t>(height) * grid.cols / width);
        grids.push_back(grid);
    }
    return grids;
}

PassesOutcome RunPasses(PixelTracer& tracer, DriverProgress& progress, RenderThreads* threads) {
    const std::vector<PassGrid> grids = PassGrids(tracer.width(), tracer.height());
    if (threads == nullptr) return RunPassesOnCaller(tracer, progress, grids);
    return RunPassesOnThreads(tracer, progress, grids, *threads);
}

} // namespace vistrel
