// The render driver (see RenderImage.h): passes, cancel fill, antialiasing, threads.

#include "raytrace/RenderImage.h"

#include "image/TextureOps.h"
#include "raytrace/FaceIntersection.h"
#include "raytrace/Octree.h"
#include "raytrace/RenderThreads.h"
#include "raytrace/Shading.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace vistrel {

namespace {

using Clock = std::chrono::steady_clock;

// A colour channel as a byte: truncated, kept within 0..255 (NaN gives 0).
uint8_t ChannelByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

double FocalLength(const Camera& view, int32_t height) {
    return (height / 2.0) / std::tan(view.fov / 2.0 * kDegreesToRadians);
}

// The sine and cosine of a primary ray's angle on one image axis.
struct RayAngle {
    double sine;
    double cosine;
};

RayAngle AngleThrough(double offset, double focal) {
    const double angle = std::atan(offset / focal);
    return {std::sin(angle), std::cos(angle)};
}

Vec3 DirectionFromAngles(const Camera& view, RayAngle x, RayAngle y) {
    const Vec3 cameraDirection{static_cast<float>(x.sine * y.cosine), static_cast<float>(-y.sine * x.cosine),
                               static_cast<float>(x.cosine * y.cosine)};
    Vec3 direction = TransformPoint(view.cameraToWorld, cameraDirection); // a rotation: no translation
    Normalize(direction);
    return direction;
}

Vec3 DirectionThrough(const Camera& view, double focal, int32_t width, int32_t height, double px, double py) {
    return DirectionFromAngles(view, AngleThrough(px - width / 2.0, focal), AngleThrough(py - height / 2.0, focal));
}

// Grid column or row `index` of `count` over `size` pixels.
int32_t GridPixel(int32_t index, int32_t count, int32_t size) {
    return count < 2 ? 0 : static_cast<int32_t>(static_cast<int64_t>(index) * (size - 1) / (count - 1));
}

// One render's fixed inputs and its image.
class Renderer {
public:
    Renderer(const TraceContext& context, const Camera& view, const RenderSettings& settings, Texture& image)
        : context_(context), view_(view), settings_(settings), image_(image), width_(settings.width),
          height_(settings.height),
          focal_(FocalLength(view, settings.height)) {
        columnAngles_.reserve(static_cast<size_t>(width_));
        rowAngles_.reserve(static_cast<size_t>(height_));
        for (int32_t x = 0; x < width_; ++x) columnAngles_.push_back(AngleThrough(x + 0.5 - width_ / 2.0, focal_));
        for (int32_t y = 0; y < height_; ++y) rowAngles_.push_back(AngleThrough(y + 0.5 - height_ / 2.0, focal_));
    }

    // The colour seen through the image point (px, py) (see PrimaryRayDirection).
    Vec3 TracePrimary(double px, double py) const {
        return TraceDirection(DirectionThrough(view_, focal_, width_, height_, px, py));
    }

    Vec3 TraceDirection(Vec3 direction) const {
        Ray ray;
        ray.depth = settings_.maxRayDepth;
        ray.origin = view_.eye;
        ray.direction = direction;
        Vec3 colour;
        TraceRay(context_, ray, colour);
        return colour;
    }

    // A pixel's centre ray: its angles come from tables made once per render (the same
    // values TracePrimary would compute).
    void RenderPixel(int32_t x, int32_t y) {
        const Vec3 colour = TraceDirection(DirectionFromAngles(view_, columnAngles_[static_cast<size_t>(x)],
                                                               rowAngles_[static_cast<size_t>(y)]));
        uint8_t* pixel = image_.row(y) + 3 * static_cast<size_t>(x);
        pixel[0] = ChannelByte(colour.x);
        pixel[1] = ChannelByte(colour.y);
        pixel[2] = ChannelByte(colour.z);
    }

    // Replaces an edge pixel by the mean of itself and the supersamples around it.
    void AntialiasPixel(int32_t x, int32_t y) {
        const int32_t d = settings_.antialiasDepth;
        const int32_t n = 2 * d + 1;
        const double step = 1.0 / n;
        uint8_t* pixel = image_.row(y) + 3 * static_cast<size_t>(x);
        Vec3 sum{pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f};
        for (int32_t a = -d; a <= d; ++a)
            for (int32_t b = -d; b <= d; ++b)
                if (a != 0 || b != 0) sum += TracePrimary(x + 0.5 + b * step, y + 0.5 + a * step);
        const float samples = static_cast<float>(n * n);
        pixel[0] = ChannelByte(sum.x / samples);
        pixel[1] = ChannelByte(sum.y / samples);
        pixel[2] = ChannelByte(sum.z / samples);
    }

    void AntialiasRowPixel(int32_t x, int32_t y) {
        if (NeedsAntialiasing(image_, x, y, settings_.antialiasFactor)) AntialiasPixel(x, y);
    }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    const TraceContext& context_;
    const Camera& view_;
    const RenderSettings& settings_;
    Texture& image_;
    int32_t width_;
    int32_t height_;
    double focal_;
    std::vector<RayAngle> columnAngles_;
    std::vector<RayAngle> rowAngles_;
};

// The driver's progress, elapsed time and previews.
class Progress {
public:
    explicit Progress(RenderReporter& reporter) : reporter_(reporter), start_(Clock::now()) {}
    RenderReporter& reporter() { return reporter_; }
    void ShowElapsed() {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count();
        reporter_.ShowElapsed(FormatElapsed(seconds));
    }

private:
    RenderReporter& reporter_;
    Clock::time_point start_;
};

// Traces the pixels of one grid that no earlier pass traced, on all threads.
void TraceGrid(Renderer& renderer, std::vector<uint8_t>& mask, int32_t cols, int32_t rows, RenderThreads* threads) {
    const int32_t w = renderer.width(), h = renderer.height();
    // The grid's pixel columns, once per pass rather than once per grid pixel: a pass
    // visits every pixel of its grid, most of them traced already.
    std::vector<int32_t> columns(static_cast<size_t>(cols));
    for (int32_t c = 0; c < cols; ++c) columns[static_cast<size_t>(c)] = GridPixel(c, cols, w);
    auto traceRow = [&](int32_t r) {
        const int32_t y = GridPixel(r, rows, h);
        uint8_t* rowMask = mask.data() + static_cast<size_t>(y) * w;
        for (const int32_t x : columns) {
            if (rowMask[x]) continue;
            renderer.RenderPixel(x, y);
            rowMask[x] = 1;
        }
    };
    if (threads == nullptr) {
        for (int32_t r = 0; r < rows; ++r) traceRow(r);
        return;
    }
    std::atomic<int32_t> nextRow{0};
    threads->Run([&] {
        for (int32_t r = nextRow.fetch_add(1, std::memory_order_relaxed); r < rows;
             r = nextRow.fetch_add(1, std::memory_order_relaxed))
            traceRow(r);
    });
}

// The passes; false when a cancel ended them. cols and rows hold the last grid.
bool RunPasses(Renderer& renderer, std::vector<uint8_t>& mask, Texture& image, Progress& progress,
               RenderThreads* threads, int32_t& cols, int32_t& rows) {
    const int32_t w = renderer.width(), h = renderer.height();
    cols = h < w ? 2 * w / h : 2 * h / w;
    rows = 0;
    while (!(cols >= w && rows >= h)) {
        cols = std::min(cols + 4, w);
        rows = static_cast<int32_t>(static_cast<int64_t>(h) * cols / w);
        TraceGrid(renderer, mask, cols, rows, threads);
        if (progress.reporter().CancelRequested()) return false;
        progress.reporter().SetProgressPosition(rows);
        progress.reporter().ShowPreview(image, cols, rows);
        progress.ShowElapsed();
    }
    return true;
}

// After a cancel: each grid cell but those of the last grid row and column becomes the
// average of its traced pixels, stored in its grid pixel.
void FillCancelledGrid(Texture& image, const std::vector<uint8_t>& mask, int32_t cols, int32_t rows) {
    const int32_t w = image.width, h = image.height;
    for (int32_t i = 0; i + 1 < rows; ++i) {
        const int32_t y0 = GridPixel(i, rows, h), y1 = GridPixel(i + 1, rows, h);
        for (int32_t j = 0; j + 1 < cols; ++j) {
            const int32_t x0 = GridPixel(j, cols, w), x1 = GridPixel(j + 1, cols, w);
            uint64_t sum[3] = {0, 0, 0};
            uint64_t count = 0;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    if (!mask[static_cast<size_t>(y) * w + x]) continue;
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

// After each row: the progress step, every fourth row (and the last) a preview, and a
// cancel check. False when cancelled.
bool ReportAntialiasRow(Progress& progress, const Texture& shown, int32_t y, int32_t h) {
    if (progress.reporter().CancelRequested()) return false;
    progress.reporter().StepProgress();
    if (y % 4 == 0 || y == h - 1) progress.reporter().ShowPreview(shown, shown.width, shown.height);
    progress.ShowElapsed();
    return true;
}

// Both forms return false when a cancel stopped them.
bool AntialiasOnOneThread(Renderer& renderer, Texture& image, Progress& progress) {
    const int32_t w = renderer.width(), h = renderer.height();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) renderer.AntialiasRowPixel(x, y);
        if (!ReportAntialiasRow(progress, image, y, h)) return false;
    }
    return true;
}

// Waits until `counter` holds at least `target`.
void WaitAtLeast(const std::atomic<int32_t>& counter, int32_t target) {
    for (int32_t seen = counter.load(std::memory_order_acquire); seen < target;
         seen = counter.load(std::memory_order_acquire))
        counter.wait(seen, std::memory_order_acquire);
}

// The wavefront: each worker takes the next row and goes along it as far as the row
// above has finished; the caller reports each finished row in order, from a copy of
// the finished rows (the image's other rows are being written).
bool AntialiasOnThreads(Renderer& renderer, Texture& image, Texture& shown, Progress& progress, RenderThreads& threads) {
    const int32_t w = renderer.width(), h = renderer.height();
    constexpr int32_t kNotifyEvery = 16; // pixels between wake-ups of the row below
    std::vector<std::atomic<int32_t>> finishedPixels(static_cast<size_t>(h));
    std::atomic<int32_t> nextRow{0};
    std::atomic<bool> stop{false};
    auto antialiasRow = [&](int32_t y) {
        std::atomic<int32_t>& done = finishedPixels[static_cast<size_t>(y)];
        for (int32_t x = 0; x < w; ++x) {
            if (y > 0) WaitAtLeast(finishedPixels[static_cast<size_t>(y) - 1], x + 1);
            renderer.AntialiasRowPixel(x, y);
            done.store(x + 1, std::memory_order_release);
            if ((x + 1) % kNotifyEvery == 0 || x + 1 == w) done.notify_all();
        }
    };
    threads.Start([&] {
        while (!stop.load(std::memory_order_acquire)) {
            const int32_t y = nextRow.fetch_add(1, std::memory_order_acq_rel);
            if (y >= h) return;
            antialiasRow(y);
        }
    });
    const size_t rowBytes = 3 * static_cast<size_t>(w);
    int32_t y = 0;
    for (; y < h; ++y) {
        WaitAtLeast(finishedPixels[static_cast<size_t>(y)], w);
        std::copy_n(image.row(y), rowBytes, shown.row(y));
        if (!ReportAntialiasRow(progress, shown, y, h)) {
            stop.store(true, std::memory_order_release);
            break;
        }
    }
    threads.Wait();
    if (y == h) return true;
    progress.reporter().ShowPreview(image, w, h); // the rows begun before the cancel, finished
    return false;
}

int ThreadCount(int requested) {
    if (requested > 0) return requested;
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : static_cast<int>(hardware);
}

} // namespace

bool NeedsAntialiasing(const Texture& image, int32_t x, int32_t y, int32_t factor) {
    if (x <= 0 || y <= 0 || x >= image.width - 1 || y >= image.height - 1) return false;
    const uint8_t* centre = image.row(y) + 3 * static_cast<size_t>(x);
    const uint8_t* up = image.row(y - 1) + 3 * static_cast<size_t>(x);
    const uint8_t* down = image.row(y + 1) + 3 * static_cast<size_t>(x);
    for (int c = 0; c < 3; ++c) {
        const int laplacian = 4 * centre[c] - centre[c - 3] - centre[c + 3] - up[c] - down[c];
        if (std::abs(laplacian) > factor) return true;
    }
    return false;
}

Texture SampleGrid(const Texture& image, int32_t cols, int32_t rows) {
    cols = std::max(cols, 2);
    rows = std::max(rows, 2);
    Texture grid;
    if (!HasCompleteRows(image) || !Allocate(grid, cols, rows)) return grid;
    for (int32_t i = 0; i < rows; ++i) {
        const uint8_t* source = image.row(GridPixel(i, rows, image.height));
        uint8_t* target = grid.row(i);
        for (int32_t k = 0; k < cols; ++k)
            std::copy_n(source + 3 * static_cast<size_t>(GridPixel(k, cols, image.width)), 3, target + 3 * k);
    }
    return grid;
}

Vec3 PrimaryRayDirection(const Camera& view, int32_t width, int32_t height, double px, double py) {
    return DirectionThrough(view, FocalLength(view, height), width, height, px, py);
}

std::string FormatElapsed(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02i:%02i:%02i", static_cast<int>(seconds / 3600),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return text;
}

RenderResult RenderImage(Scene& scene, const Camera& view, const RenderSettings& settings, RenderReporter& reporter) {
    RenderResult result;
    Progress progress(reporter);
    const int32_t w = settings.width, h = settings.height;
    reporter.SetProgressRange(0, h);
    reporter.SetProgressPosition(0);
    reporter.SetProgressStep(1);
    reporter.ShowElapsed(FormatElapsed(0));
    reporter.ShowStatus(RenderStage::AllocatingImage);
    auto fail = [&](RenderOutcome outcome) {
        result.outcome = outcome;
        Release(result.image);
        reporter.ShowStatus(RenderStage::Finished);
        return std::move(result);
    };
    if (w < kMinRenderSide || h < kMinRenderSide || w > kMaxRenderSide || h > kMaxRenderSide)
        return fail(RenderOutcome::BadSize);
    if (!Allocate(result.image, w, h)) return fail(RenderOutcome::OutOfMemory);
    Fill(result.image, 0);

    if (OctreeOf(scene) == nullptr) {
        reporter.ShowStatus(RenderStage::BuildingOctree);
        if (!BuildOctree(scene, settings.leafCapacity, settings.maxTreeDepth)) return fail(RenderOutcome::OutOfMemory);
    }
    reporter.ShowStatus(RenderStage::Raytracing);
    scene.headlightPosition = view.eye;
    const TraceContext context{scene,
                               *OctreeOf(scene),
                               cullBackFaces.load() ? BackFaces::Culled : BackFaces::Visible,
                               scene.castShadows != 0,
                               scene.headlight != 0,
                               scene.textureInterpolation != 0,
                               scene.headlightPosition};
    Renderer renderer(context, view, settings, result.image);

    std::vector<uint8_t> mask;
    try {
        mask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    } catch (const std::bad_alloc&) {
        return fail(RenderOutcome::OutOfMemory);
    }
    const int threadCount = ThreadCount(settings.threads);
    std::unique_ptr<RenderThreads> threads;
    if (threadCount > 1) {
        threads = std::make_unique<RenderThreads>(threadCount);
        if (threads->count() == 0) threads.reset();
    }

    const bool complete = RunPasses(renderer, mask, result.image, progress, threads.get(), result.cols, result.rows);
    if (!complete) {
        result.outcome = RenderOutcome::Cancelled;
        if (result.cols < w || result.rows < h) {
            FillCancelledGrid(result.image, mask, result.cols, result.rows);
            reporter.ShowPreview(result.image, result.cols, result.rows);
        }
    }
    std::vector<uint8_t>().swap(mask);

    if (complete && settings.antialiasDepth > 0 && reporter.CancelRequested()) {
        result.outcome = RenderOutcome::Cancelled; // after the last pass: no antialiasing
    } else if (complete && settings.antialiasDepth > 0) {
        reporter.ShowStatus(RenderStage::Antialiasing);
        reporter.SetProgressPosition(0);
        Texture shown;
        bool threaded = false;
        if (threads) {
            try {
                shown = result.image;
                threaded = true;
            } catch (const std::bad_alloc&) {
                // No room for the preview copy: antialias on this thread alone, same bytes.
            }
        }
        const bool antialiased = threaded ? AntialiasOnThreads(renderer, result.image, shown, progress, *threads)
                                          : AntialiasOnOneThread(renderer, result.image, progress);
        if (!antialiased) result.outcome = RenderOutcome::Cancelled;
    }
    reporter.ShowStatus(RenderStage::Finished);
    return result;
}

} // namespace vistrel
