#pragma once
// The renders of one RayTrace dialog: at most one worker thread at a time, the cancel
// request it polls, and what the worker shares with the user-interface thread, guarded by
// one lock (renderLock): whether an Image View is open, that view's picture, and the
// picture kept while no view is open.
//
// Threads. Everything here but the worker runs on the user-interface thread. The worker
// only fills the shared state and tells the RenderEvents, whose methods must post to the
// user-interface thread and return (never block, never touch a widget). The worker holds
// renderLock only while it rebuilds the view's picture and never waits for the
// user-interface thread; that thread never waits for the worker while holding renderLock
// (Join takes no lock). So no order of cancel, Image View open or close, dialog close and
// render end can deadlock.
//
// Reports are coalesced: the worker keeps only the latest status, progress, elapsed time
// and picture, and calls ReportsWaiting once until the user-interface thread has taken
// them, so a fast render cannot flood the event loop.

#include "raytrace/ImageBitmap.h"
#include "raytrace/RenderImage.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vistrel {

// The latest of what the running render reported.
struct RenderReports {
    std::optional<RenderStage> stage; // none before the first status
    int progressMinimum = 0;
    int progressMaximum = 100;
    int progressPosition = 0;
    std::string elapsed; // "hh:mm:ss"; empty before the first
    bool pictureChanged = false; // the Image View's picture was rebuilt since the last take
};

// A render that has ended (finished, cancelled, or without an image).
struct FinishedRender {
    RenderOutcome outcome = RenderOutcome::Finished;
    RenderShortage shortage = RenderShortage::None; // what was missing, when out of memory
    // The picture, when no Image View was open as the render ended: the dialog opens one to
    // show it. Empty when a view was open (it already shows the picture) or there is none.
    Texture image;
    int32_t cols = 0; // the last sample grid
    int32_t rows = 0;
    bool outputWritten = false; // the TGA file named by the output path was written
};

class RenderEvents {
public:
    virtual ~RenderEvents() = default;
    // New reports wait for TakeReports; not called again before they have been taken.
    virtual void ReportsWaiting() = 0;
    // The worker's last call: the render has ended. The user-interface thread then calls
    // Join before anything else of the session.
    virtual void RenderDone(FinishedRender render) = 0;
};

class RenderSession {
public:
    explicit RenderSession(RenderEvents& events) : events_(events) {}
    // Cancels a running render and waits for its end (see Shutdown).
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Starts a render of `view` (copied: the view may move meanwhile) on a new worker
    // thread, with the scene's castShadows set first. The scene must not change until
    // RenderDone. The Image View's picture and the kept one are dropped. False, doing
    // nothing, while a render runs.
    bool Start(Scene& scene, const Camera& view, const RenderSettings& settings, bool castShadows);
    // True from Start until Join.
    bool running() const { return worker_.joinable(); }
    // Asks the running render to stop at the end of its pass or row. False when no render
    // runs or it has already been asked.
    bool RequestCancel();
    bool cancelRequested() const { return cancel_.load(); }
    // Waits for the worker's end, once it has called RenderDone. Nothing then runs.
    void Join();
    // Cancels a running render and waits for it; its RenderDone may still come first.
    // The owner of the RenderEvents calls this before they go away.
    void Shutdown();

    // The TGA file written after every render that gives a picture; empty = none. It may
    // change during a render and is read as the render ends.
    void SetOutputPath(const std::string& path);
    std::string outputPath() const;

    // What the worker reported since the last take.
    RenderReports TakeReports();

    // The Image View ---------------------------------------------------------------------
    // Opening gives the view the kept picture; closing hands its picture back.
    void OpenImageView();
    void CloseImageView();
    bool imageViewOpen() const;
    // Shows the grid of `image` in the open view (false when none is open).
    bool ShowImage(const Texture& image, int32_t cols, int32_t rows);
    // Drops the view's picture (a new render begins).
    void ClearImageView();
    // Calls `use` with the open view's picture (empty when none is open) under renderLock.
    // `use` must not wait for the worker.
    template <typename Use>
    auto WithViewPicture(Use&& use) const {
        std::lock_guard<std::mutex> lock(renderLock_);
        return use(static_cast<const ImageBitmap&>(viewOpen_ ? viewPicture_ : noPicture_));
    }
    // Counts the rebuilds of the view's picture, so a view can tell whether it changed.
    uint64_t pictureGeneration() const;
    bool hasKeptImage() const;

private:
    class WorkerReporter;
    void RunWorker(Scene& scene, Camera view, RenderSettings settings);
    void NotifyReports();
    // The worker's preview: rebuilds the open view's picture unless the last one has not
    // been taken yet. True when it was rebuilt.
    bool RebuildPreview(const Texture& image, int32_t cols, int32_t rows);
    FinishedRender EndRender(RenderResult result);

    RenderEvents& events_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> reportsWaiting_{false};

    mutable std::mutex reportLock_; // the reports alone; never held with renderLock
    RenderReports reports_;

    mutable std::mutex renderLock_;
    bool viewOpen_ = false;
    ImageBitmap viewPicture_;
    ImageBitmap keptPicture_;
    const ImageBitmap noPicture_;
    uint64_t pictureGeneration_ = 0;
    // The view's last picture has not been taken (painted) yet; a preview meanwhile is
    // skipped, and the render's end brings the view up to date.
    std::atomic<bool> pictureWaiting_{false};
    bool previewSkipped_ = false;
    std::string outputPath_;
};

} // namespace vistrel
