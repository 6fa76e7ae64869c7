// The passes. Which pass first traces each pixel is worked out beforehand, row by row
// (a pass visits every pixel of its grid, most of them traced by earlier passes), so a
// pass traces only its own pixels, and on many threads the threads go on with later
// passes while the caller reports the earlier ones: no pass waits for the slowest
// thread of the one before.

#include "raytrace/RenderPasses.h"

#include <algorithm>
#include <atomic>
#include <new>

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

// Runs `task` on every thread, or once on the caller without threads.
template <class Task>
void RunEverywhere(RenderThreads* threads, Task task) {
    if (threads == nullptr) task();
    else threads->Run(task);
}

// For each pixel row, the pixels each of its passes traces first: the row's columns of
// that pass's grid that no earlier pass of the row holds, grouped by pass in pass order.
struct RowWork {
    std::vector<uint16_t> passes;      // the passes whose grids hold this row, in order
    std::vector<int32_t> groupStart;   // into columns, one per pass and one past the end
    std::vector<int32_t> columns;
};

std::vector<RowWork> PlanRows(const std::vector<PassGrid>& grids, const std::vector<std::vector<int32_t>>& columns,
                              int32_t w, int32_t h, RenderThreads* threads) {
    std::vector<RowWork> rows(static_cast<size_t>(h));
    for (size_t p = 0; p < grids.size(); ++p)
        for (int32_t r = 0; r < grids[p].rows; ++r)
            rows[static_cast<size_t>(GridPixel(r, grids[p].rows, h))].passes.push_back(static_cast<uint16_t>(p));
    std::atomic<int32_t> nextRow{0};
    std::atomic<bool> outOfMemory{false};
    RunEverywhere(threads, [&] {
        std::vector<uint8_t> taken(static_cast<size_t>(w));
        for (int32_t y = nextRow.fetch_add(1, std::memory_order_relaxed); y < h;
             y = nextRow.fetch_add(1, std::memory_order_relaxed)) {
            RowWork& row = rows[static_cast<size_t>(y)];
            std::fill(taken.begin(), taken.end(), uint8_t{0});
            try {
                row.groupStart.reserve(row.passes.size() + 1);
                for (const uint16_t p : row.passes) {
                    row.groupStart.push_back(static_cast<int32_t>(row.columns.size()));
                    for (const int32_t x : columns[p])
                        if (!taken[static_cast<size_t>(x)]) {
                            taken[static_cast<size_t>(x)] = 1;
                            row.columns.push_back(x);
                        }
                }
                row.groupStart.push_back(static_cast<int32_t>(row.columns.size()));
            } catch (const std::bad_alloc&) {
                outOfMemory.store(true);
                return;
            }
        }
    });
    if (outOfMemory.load()) throw std::bad_alloc();
    return rows;
}

void WaitUntilZero(const std::atomic<int32_t>& counter) {
    for (int32_t seen = counter.load(std::memory_order_acquire); seen != 0;
         seen = counter.load(std::memory_order_acquire))
        counter.wait(seen, std::memory_order_acquire);
}

// Pixel by pixel, whether the passes up to `pass` trace it.
std::vector<uint8_t> TracedBy(const std::vector<RowWork>& rows, size_t pass, int32_t w) {
    std::vector<uint8_t> traced(rows.size() * static_cast<size_t>(w), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t g = 0; g < rows[y].passes.size() && rows[y].passes[g] <= pass; ++g)
            for (int32_t i = rows[y].groupStart[g]; i < rows[y].groupStart[g + 1]; ++i)
                traced[y * static_cast<size_t>(w) + static_cast<size_t>(rows[y].columns[static_cast<size_t>(i)])] = 1;
    return traced;
}

// Traces one grid row of one pass: the pixels of that row that pass traces first.
void TraceRowOfPass(PixelTracer& tracer, const std::vector<RowWork>& rows, size_t pass, int32_t y) {
    const RowWork& row = rows[static_cast<size_t>(y)];
    const size_t g = static_cast<size_t>(std::lower_bound(row.passes.begin(), row.passes.end(), pass) - row.passes.begin());
    for (int32_t i = row.groupStart[g]; i < row.groupStart[g + 1]; ++i) tracer.RenderPixel(row.columns[static_cast<size_t>(i)], y);
}

// After a cancel at the end of `pass`: the picture that pass left (what later passes
// traced meanwhile taken back), its grid's cells condensed.
PassesOutcome CancelAfter(PixelTracer& tracer, DriverProgress& progress, const std::vector<PassGrid>& grids,
                          const std::vector<RowWork>& rows, size_t pass) {
    const std::vector<uint8_t> traced = TracedBy(rows, pass, tracer.width());
    Texture& image = tracer.image();
    for (size_t pixel = 0; pixel < traced.size(); ++pixel)
        if (!traced[pixel]) std::fill_n(image.pixels.data() + 3 * pixel, 3, uint8_t{0});
    return Cancelled(tracer, progress, grids[pass], [&](size_t pixel) { return traced[pixel] != 0; });
}

PassesOutcome RunPassesOnCaller(PixelTracer& tracer, DriverProgress& progress, const std::vector<PassGrid>& grids,
                                const std::vector<RowWork>& rows) {
    for (size_t p = 0; p < grids.size(); ++p) {
        for (int32_t r = 0; r < grids[p].rows; ++r) TraceRowOfPass(tracer, rows, p, GridPixel(r, grids[p].rows, tracer.height()));
        if (progress.reporter().CancelRequested()) return CancelAfter(tracer, progress, grids, rows, p);
        ReportPass(progress, tracer.image(), grids[p]);
    }
    return {true, grids.back()};
}

// The threads take the grid rows of all passes in pass order; the caller waits for each
// pass to be done, then reports it while the threads go on.
PassesOutcome RunPassesOnThreads(PixelTracer& tracer, DriverProgress& progress, const std::vector<PassGrid>& grids,
                                 const std::vector<RowWork>& rows, RenderThreads& threads) {
    const int32_t h = tracer.height();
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
            const size_t p =
                static_cast<size_t>(std::upper_bound(firstItem.begin(), firstItem.end(), item) - firstItem.begin() - 1);
            TraceRowOfPass(tracer, rows, p, GridPixel(static_cast<int32_t>(item - firstItem[p]), grids[p].rows, h));
            if (rowsLeft[p].fetch_sub(1, std::memory_order_acq_rel) == 1) rowsLeft[p].notify_all();
        }
    });
    for (size_t p = 0; p < grids.size(); ++p) {
        WaitUntilZero(rowsLeft[p]);
        if (progress.reporter().CancelRequested()) {
            stop.store(true, std::memory_order_release);
            threads.Wait();
            return CancelAfter(tracer, progress, grids, rows, p);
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
    const int32_t w = tracer.width(), h = tracer.height();
    const std::vector<PassGrid> grids = PassGrids(w, h);
    std::vector<std::vector<int32_t>> columns;
    columns.reserve(grids.size());
    for (const PassGrid& grid : grids) columns.push_back(GridColumns(grid, w));
    const std::vector<RowWork> rows = PlanRows(grids, columns, w, h, threads);
    if (threads == nullptr) return RunPassesOnCaller(tracer, progress, grids, rows);
    return RunPassesOnThreads(tracer, progress, grids, rows, *threads);
}

} // namespace vistrel
