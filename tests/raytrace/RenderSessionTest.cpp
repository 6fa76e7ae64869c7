// The RayTrace dialog's renders on their worker thread: the picture handed over at the
// end, the Image View's picture under renderLock, the TGA file, cancels, coalesced
// reports, and a stress of cancels, Image View opening and closing and dialog closes at
// random moments (run under the thread sanitizer too).

#include "raytrace/RayScene.h"
#include "raytrace/RenderSession.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>

namespace vistrel {
namespace {

using namespace std::chrono_literals;

// The user-interface thread's side, played by the test thread: the worker's calls are
// queued, as posted events are, and handled when the test pumps them.
class QueuedEvents final : public RenderEvents {
public:
    // Runs on the worker's thread, so it only sets a flag and wakes the test thread, which takes
    // the reports in Pump.
    void ReportsWaiting() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Coalesced: never told twice before the reports were taken.
        if (reportsQueued_) ++doubleNotices;
        reportsQueued_ = true;
        wake_.notify_all();
    }
    // Also called by the worker. The render is moved into the queue, so the test thread becomes
    // the owner of its image when it pumps.
    void RenderDone(FinishedRender render) override {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.push_back(std::move(render));
        wake_.notify_all();
    }

    // Handles what has been posted: takes waiting reports; returns a finished render if
    // one came. Waits up to `wait` for something to come.
    std::optional<FinishedRender> Pump(RenderSession& session, std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked before waiting, so a notice posted between two pumps isn't
        // missed. When the time runs out with nothing posted, Pump returns nullopt.
        wake_.wait_for(lock, wait, [&] { return reportsQueued_ || !done_.empty(); });
        if (reportsQueued_) {
            // Cleared before the reports are taken: a notice that arrives during TakeReports then
            // sets the flag again. Cleared afterwards, that notice would be lost and counted as a
            // double. The mutex is released so that the worker can post meanwhile.
            reportsQueued_ = false;
            lock.unlock();
            lastReports = session.TakeReports();
            ++takes;
            lock.lock();
        }
        // Looked at after the reports, so when both are waiting, lastReports already holds the
        // final stage by the time the render is returned.
        if (done_.empty()) return std::nullopt;
        FinishedRender render = std::move(done_.front());
        done_.erase(done_.begin());
        lock.unlock();
        // Joined with the mutex free, as a worker still waiting for it could otherwise never
        // finish.
        session.Join();
        return render;
    }

    FinishedRender WaitForEnd(RenderSession& session) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // Pumps in short waits, so reports are still taken while the render runs. After 60 seconds
        // the test is marked as failed and gets an empty render instead of hanging.
        while (std::chrono::steady_clock::now() < deadline)
            if (auto render = Pump(session, 50ms)) return std::move(*render);
        ADD_FAILURE() << "the render did not end";
        return {};
    }

    // Written by the worker under the mutex, so tests read it only after the worker has been
    // joined or the session destroyed. The two fields after it are touched by the pumping thread
    // alone.
    int doubleNotices = 0;
    int takes = 0;
    RenderReports lastReports;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool reportsQueued_ = false;
    std::vector<FinishedRender> done_;
};

RenderSettings Settings(int width, int height, int antialiasDepth = 1) {
    RenderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.antialiasDepth = antialiasDepth;
    settings.threads = 2;
    return settings;
}

TEST(RenderSession, WithoutAViewThePictureIsHandedOverAndWritten) {
    Scene scene;
    testing::BuildShowcase(scene);
    // Declared before the session, so it is destroyed after it and the worker never calls a dead
    // object.
    QueuedEvents events;
    RenderSession session(events);
    const testing::ScratchFolder scratch("session");
    const auto path = scratch / "whole.tga";
    session.SetOutputPath(path.string());
    ASSERT_TRUE(session.Start(scene, scene.view, Settings(32, 24), false));
    EXPECT_EQ(scene.castShadows, 0); // the dialog's setting goes to the scene
    EXPECT_FALSE(session.Start(scene, scene.view, Settings(32, 24), true)) << "one render at a time";
    const FinishedRender render = events.WaitForEnd(session);
    EXPECT_FALSE(session.running());
    EXPECT_EQ(render.outcome, RenderOutcome::Finished);
    EXPECT_EQ(render.image.width, 32);
    EXPECT_EQ(render.cols, 32);
    EXPECT_EQ(render.rows, 24);
    EXPECT_TRUE(render.outputWritten);
    // An 18-byte TGA header and 3 bytes a pixel without compression: 18 + 2304 = 2322 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 18u + 32 * 24 * 3);
    EXPECT_EQ(events.doubleNotices, 0);
    EXPECT_EQ(events.lastReports.stage, RenderStage::Finished);

    // The dialog opens a view and shows it.
    session.OpenImageView();
    EXPECT_TRUE(session.ShowImage(render.image, render.cols, render.rows));
    session.WithViewPicture([](const ImageBitmap& picture) {
        EXPECT_EQ(picture.width, 32);
        EXPECT_EQ(picture.height, 24);
    });
    // Closing hands the picture back; reopening shows the same one.
    session.CloseImageView();
    // The picture has one place at a time: closing moves it from the view to the session, and
    // opening moves it back, which is why hasKeptImage is false again below.
    EXPECT_TRUE(session.hasKeptImage());
    session.WithViewPicture([](const ImageBitmap& picture) { EXPECT_TRUE(picture.empty()); });
    session.OpenImageView();
    EXPECT_FALSE(session.hasKeptImage());
    session.WithViewPicture([](const ImageBitmap& picture) { EXPECT_EQ(picture.width, 32); });
}

TEST(RenderSession, AnOctreeWithoutMemoryEndsTheRenderSayingSoAndTheNextOneRenders) {
    Scene scene;
    testing::BuildShowcase(scene);
    QueuedEvents events;
    RenderSession session(events);
    RenderSettings starved = Settings(16, 16);
    // Far too little for the showcase's tree, so the render ends before it has an image.
    starved.octreeMemoryLimit = 1'000;
    ASSERT_TRUE(session.Start(scene, scene.view, starved, true));
    const FinishedRender failed = events.WaitForEnd(session);
    EXPECT_EQ(failed.outcome, RenderOutcome::OutOfMemory);
    EXPECT_EQ(failed.shortage, RenderShortage::Octree); // the dialog words it as the octree's
    EXPECT_FALSE(failed.image.hasRows());

    // The same session must be able to start again after a failure, and with the default limit the
    // tree gets built.
    ASSERT_TRUE(session.Start(scene, scene.view, Settings(16, 16), true));
    const FinishedRender rendered = events.WaitForEnd(session);
    EXPECT_EQ(rendered.outcome, RenderOutcome::Finished);
    EXPECT_EQ(rendered.shortage, RenderShortage::None);
}

TEST(RenderSession, AnOpenViewGrowsWithThePassesAndKeepsTheEnd) {
    Scene scene;
    testing::BuildShowcase(scene);
    QueuedEvents events;
    RenderSession session(events);
    session.OpenImageView();
    ASSERT_TRUE(session.Start(scene, scene.view, Settings(48, 32), true));
    const FinishedRender render = events.WaitForEnd(session);
    EXPECT_EQ(render.outcome, RenderOutcome::Finished);
    EXPECT_FALSE(render.image.hasRows()) << "the open view already shows it";
    EXPECT_FALSE(render.outputWritten) << "no file name, no file";
    EXPECT_GT(events.takes, 0);
    session.WithViewPicture([](const ImageBitmap& picture) {
        EXPECT_EQ(picture.width, 48);
        EXPECT_EQ(picture.height, 32);
    });
    // A new render starts with a blank view.
    ASSERT_TRUE(session.Start(scene, scene.view, Settings(48, 32), true));
    // The outcome isn't checked, since so small a render may finish before the cancel is seen.
    session.RequestCancel();
    events.WaitForEnd(session);
}

TEST(RenderSession, ACancelEndsWithTheGridReachedAndWritesIt) {
    Scene scene;
    testing::BuildShowcase(scene);
    QueuedEvents events;
    RenderSession session(events);
    const testing::ScratchFolder scratch("session");
    const auto path = scratch / "cancelled.tga";
    session.SetOutputPath(path.string());
    EXPECT_FALSE(session.RequestCancel()) << "nothing runs";
    // At this size the columns go 6, 10, 14 and so on for 400 passes, so a cancel asked for right
    // away comes long before the last one.
    ASSERT_TRUE(session.Start(scene, scene.view, Settings(1600, 1200, 0), true));
    EXPECT_TRUE(session.RequestCancel());
    EXPECT_FALSE(session.RequestCancel()) << "asked once";
    const FinishedRender render = events.WaitForEnd(session);
    EXPECT_EQ(render.outcome, RenderOutcome::Cancelled);
    ASSERT_LT(render.cols, 1600);
    EXPECT_EQ(render.image.width, 1600) << "the whole image; the view shows its grid";
    EXPECT_TRUE(render.outputWritten);
    // The file holds just the grid, unlike the image handed over. A cancel in the first pass, at 6
    // x 4, would give 18 + 72 = 90 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 18u + 3u * render.cols * render.rows);
}

TEST(RenderSession, ManyRendersWithCancelsViewChangesAndClosesAtRandomMoments) {
    Scene scene;
    testing::BuildShowcase(scene);
    // The fixed seed repeats the same sequence of choices in each run; how they fall against the
    // worker's progress still varies.
    std::mt19937 random(24);
    const testing::ScratchFolder scratch("session");
    const auto path = scratch / "stress.tga";
    int ended = 0;
    for (int dialog = 0; dialog < 6; ++dialog) {
        QueuedEvents events;
        auto session = std::make_unique<RenderSession>(events);
        if (dialog % 2 == 1) session->SetOutputPath(path.string());
        for (int render = 0; render < 6; ++render) {
            // Varies width, antialiasing depth and shadows from render to render. Each Start must
            // succeed, because the loop below ends only after Pump has joined the previous worker.
            ASSERT_TRUE(session->Start(scene, scene.view, Settings(40 + render * 8, 30, render % 3), render % 2 == 0));
            bool cancelled = false;
            for (;;) {
                switch (random() % 6) {
                case 0: session->OpenImageView(); break;
                case 1: session->CloseImageView(); break;
                case 2:
                    // Asks in about one turn of 24, so many renders reach their end. The request
                    // stands first in the condition so that it is made each time, and an earlier
                    // success is kept.
                    if (random() % 4 == 0) cancelled = session->RequestCancel() || cancelled;
                    break;
                // Reads the picture while the worker may be changing it, which gives the thread
                // sanitizer something to watch.
                case 3: session->WithViewPicture([](const ImageBitmap& picture) { (void)picture.bits.size(); }); break;
                default: break;
                }
                if (auto end = events.Pump(*session, std::chrono::milliseconds(random() % 3))) {
                    ++ended;
                    // A cancelled render may end either way, as the request can arrive after the
                    // last check.
                    if (!cancelled) {
                        EXPECT_EQ(end->outcome, RenderOutcome::Finished);
                    }
                    // Rows are handed over when no view was open at the end; the test then does
                    // what the dialog does and shows them.
                    if (end->image.hasRows()) {
                        session->OpenImageView();
                        session->ShowImage(end->image, end->cols, end->rows);
                    }
                    break;
                }
            }
        }
        // The last render of some dialogs is still running when the dialog goes.
        if (dialog % 3 == 0) session->Start(scene, scene.view, Settings(200, 150), true);
        // For dialogs 0 and 3 this destroys the session in the middle of a render, so the worker
        // must be finished with events before the count below is read.
        session.reset();
        EXPECT_EQ(events.doubleNotices, 0);
    }
    // Six dialogs of six renders. Those started just before a close are never pumped and so don't
    // count.
    EXPECT_EQ(ended, 36);
}

} // namespace
} // namespace vistrel
