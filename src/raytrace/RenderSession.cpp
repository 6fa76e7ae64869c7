/*
 * Runs a render on one worker thread and carries its state over to the user-interface thread.
 * Start resets the shared state and launches RunWorker, which renders through a WorkerReporter;
 * reports are stored under reportLock_, and ReportsWaiting is raised once until TakeReports
 * collects them. Pictures go separately under renderLock_, and the two locks are taken one after
 * the other, not nested. When the render ends, EndRender writes the output file and hands over the
 * image or refreshes the open view, then RenderDone is called. Join must follow before Start
 * accepts another render.
 */
#include "raytrace/RenderSession.h"

#include "image/TextureWriters.h"

#include <utility>

namespace vistrel {

// The render driver's reports, kept for the user-interface thread. Runs on the worker.
class RenderSession::WorkerReporter final : public RenderReporter {
public:
    explicit WorkerReporter(RenderSession& session) : session_(session) {}

    void ShowStatus(RenderStage stage) override {
        Update([&](RenderReports& reports) { reports.stage = stage; });
    }
    void SetProgressRange(int minimum, int maximum) override {
        Update([&](RenderReports& reports) {
            reports.progressMinimum = minimum;
            reports.progressMaximum = maximum;
        });
    }
    void SetProgressPosition(int position) override {
        Update([&](RenderReports& reports) { reports.progressPosition = position; });
    }
    // Touched by the worker alone, so it needs no lock.
    void SetProgressStep(int step) override { step_ = step; }
    void StepProgress() override {
        // Steps add up in the stored position, so none is lost when several fall between two
        // takes.
        Update([&](RenderReports& reports) { reports.progressPosition += step_; });
    }
    void ShowElapsed(const std::string& text) override {
        Update([&](RenderReports& reports) { reports.elapsed = text; });
    }
    void ShowPreview(const Texture& image, int cols, int rows) override {
        // RebuildPreview has released renderLock_ by the time Update takes reportLock_.
        if (session_.RebuildPreview(image, cols, rows))
            Update([](RenderReports& reports) { reports.pictureChanged = true; });
    }
    bool CancelRequested() override { return session_.cancel_.load(); }

private:
    template <typename Change>
    void Update(Change&& change) {
        {
            std::lock_guard<std::mutex> lock(session_.reportLock_);
            change(session_.reports_);
        }
        // Outside the lock, so that a handler which takes the reports at once does not lock
        // reportLock_ twice.
        session_.NotifyReports();
    }

    RenderSession& session_;
    int step_ = 1;
};

RenderSession::~RenderSession() { Shutdown(); }

bool RenderSession::Start(Scene& scene, const Camera& view, const RenderSettings& settings, bool castShadows) {
    if (running()) return false;
    {
        std::lock_guard<std::mutex> lock(renderLock_);
        viewPicture_ = ImageBitmap();
        keptPicture_ = ImageBitmap();
        ++pictureGeneration_;
        previewSkipped_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(reportLock_);
        reports_ = RenderReports();
        reports_.pictureChanged = true; // the view is blank now
    }
    // Left true from the last render, this would make RebuildPreview skip the new render's first
    // preview.
    pictureWaiting_ = false;
    cancel_ = false;
    scene.castShadows = castShadows ? 1 : 0; // before the worker reads it
    // The scene goes by reference, the view and settings as copies; everything above must be set
    // before the thread exists.
    worker_ = std::thread(&RenderSession::RunWorker, this, std::ref(scene), view, settings);
    return true;
}

bool RenderSession::RequestCancel() {
    if (!running()) return false;
    // The old value tells a first request (true) from a repeated one (false).
    return !cancel_.exchange(true);
}

void RenderSession::Join() {
    if (worker_.joinable()) worker_.join();
}

void RenderSession::Shutdown() {
    cancel_ = true;
    Join();
}

void RenderSession::SetOutputPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(renderLock_);
    outputPath_ = path;
}

std::string RenderSession::outputPath() const {
    std::lock_guard<std::mutex> lock(renderLock_);
    return outputPath_;
}

RenderReports RenderSession::TakeReports() {
    // Cleared before the copy: a report stored in between is either in this copy or raises a new
    // notification. Clearing afterwards could swallow one.
    reportsWaiting_ = false; // reports from now on are told again
    pictureWaiting_ = false;
    std::lock_guard<std::mutex> lock(reportLock_);
    RenderReports taken = reports_;
    // The other values stay, so a later take still gives the latest stage and position.
    reports_.pictureChanged = false;
    return taken;
}

void RenderSession::NotifyReports() {
    if (!reportsWaiting_.exchange(true)) events_.ReportsWaiting();
}

void RenderSession::OpenImageView() {
    std::lock_guard<std::mutex> lock(renderLock_);
    // A second open would replace the shown picture with the emptied kept one.
    if (viewOpen_) return;
    viewOpen_ = true;
    viewPicture_ = std::move(keptPicture_);
    keptPicture_ = ImageBitmap();
    ++pictureGeneration_;
}

void RenderSession::CloseImageView() {
    std::lock_guard<std::mutex> lock(renderLock_);
    if (!viewOpen_) return;
    viewOpen_ = false;
    keptPicture_ = std::move(viewPicture_);
    viewPicture_ = ImageBitmap();
}

bool RenderSession::imageViewOpen() const {
    std::lock_guard<std::mutex> lock(renderLock_);
    return viewOpen_;
}

bool RenderSession::hasKeptImage() const {
    std::lock_guard<std::mutex> lock(renderLock_);
    return !keptPicture_.empty();
}

uint64_t RenderSession::pictureGeneration() const {
    std::lock_guard<std::mutex> lock(renderLock_);
    return pictureGeneration_;
}

bool RenderSession::ShowImage(const Texture& image, int32_t cols, int32_t rows) {
    std::lock_guard<std::mutex> lock(renderLock_);
    if (!viewOpen_) return false;
    BuildImageBitmap(image, cols, rows, viewPicture_);
    ++pictureGeneration_;
    return true;
}

void RenderSession::ClearImageView() {
    std::lock_guard<std::mutex> lock(renderLock_);
    viewPicture_ = ImageBitmap();
    ++pictureGeneration_;
}

bool RenderSession::RebuildPreview(const Texture& image, int32_t cols, int32_t rows) {
    std::lock_guard<std::mutex> lock(renderLock_);
    // Tested before pictureWaiting_ is set: with no view open nothing is built, and the flag must
    // not claim otherwise.
    if (!viewOpen_) return false;
    if (pictureWaiting_.exchange(true)) {
        previewSkipped_ = true; // the view has not painted the last one yet
        return false;
    }
    BuildImageBitmap(image, cols, rows, viewPicture_);
    ++pictureGeneration_;
    previewSkipped_ = false;
    return true;
}

void RenderSession::RunWorker(Scene& scene, Camera view, RenderSettings settings) {
    WorkerReporter reporter(*this);
    FinishedRender finished = EndRender(RenderImage(scene, view, settings, reporter));
    events_.RenderDone(std::move(finished));
}

FinishedRender RenderSession::EndRender(RenderResult result) {
    FinishedRender finished;
    finished.outcome = result.outcome;
    finished.shortage = result.shortage;
    finished.cols = result.cols;
    finished.rows = result.rows;
    if (!result.image.hasRows()) return finished; // out of memory or a bad size: no picture
    // outputPath() locks renderLock_ itself, so it is called before the lock below; the file is
    // also written unlocked, so the user-interface thread need not wait for the disk.
    const std::string path = outputPath();
    if (!path.empty()) {
        // The picture the view shows: the grid reached, every pixel of it traced.
        const bool whole = result.cols == result.image.width && result.rows == result.image.height;
        // A 640 x 480 image cancelled at a 100 x 75 grid is written as 100 x 75 pixels.
        finished.outputWritten = whole ? WriteTga(result.image, path)
                                       : WriteTga(SampleGrid(result.image, result.cols, result.rows), path);
    }
    // Held to the end, so the view cannot open or close between the test and the hand-over.
    std::lock_guard<std::mutex> lock(renderLock_);
    if (!viewOpen_) {
        finished.image = std::move(result.image); // the dialog opens a view to show it
    } else if (previewSkipped_) {
        // The view shows an older preview than the last one: bring it up to date.
        BuildImageBitmap(result.image, result.cols, result.rows, viewPicture_);
        ++pictureGeneration_;
        previewSkipped_ = false;
    }
    return finished;
}

} // namespace vistrel
