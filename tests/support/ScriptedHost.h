#pragma once
// A host for tests: downloads deliver exactly the pieces a test chooses, posted messages
// wait in a queue until the test pumps them, and events, repaints, timers and error
// reports are recorded.

#include "host/Host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vistrel::testing {

class ScriptedHost final : public Host {
public:
    struct Download {
        std::string path;
        DownloadSink* sink = nullptr;
        bool cancelled = false; // the handle was destroyed
        bool delivered = false; // a first piece went out
        bool stopped = false;
        bool endedForSink = false; // stopped by the host because the sink wanted no more
    };

    void attach(HostClient* client) override { client_ = client; }
    std::unique_ptr<DownloadHandle> openDownload(const std::string& path, DownloadSink& sink) override;
    DownloadLimits downloadLimits() const override { return limits; }
    // A plain path (relative ones against `baseDirectory`) or a file: URL's path.
    std::optional<std::string> localPathOf(const std::string& location) const override;
    void post(const PostedMessage& message) override { queue_.push_back(message); }
    void invalidate() override {
        ++invalidations;
        if (onInvalidate) onInvalidate();
    }
    void fire(ControlEvent event) override { events.push_back(event); }
    void setModified() override { ++modifications; }
    void startTimer(int timerId, int intervalMs) override;
    void killTimer(int timerId) override;
    // Each reading of the clock moves it on by `tickStepMs` afterwards, so that work between
    // two readings (a paint) seems to take that long.
    uint32_t tickCount() override { return std::exchange(clockMs, clockMs + tickStepMs); }
    void setCapture(bool captured) override { this->captured = captured; }
    void showStatus(const std::string& text) override { statusLines.push_back(text); }
    // Moves the clock on by `ms`, delivering every timer tick that falls due, in order.
    void AdvanceClock(uint32_t ms);
    void reportError(const std::string& text) override { errors.push_back(text); }
    void showMessage(const std::string& text, MessageIcon icon) override { messages.emplace_back(text, icon); }
    void runRaytraceDialog() override { ++raytraceDialogs; }
    std::optional<std::string> askSaveFileName(const std::string& filter, const std::string& defaultExtension) override;
    void showAbout() override { ++aboutBoxes; }

    // Download scripting. `index` counts downloads in the order they were opened.
    Download& download(size_t index) { return *downloads_.at(index); }
    size_t downloadCount() const { return downloads_.size(); }
    // One notification with these bytes (the first carries the first-data flag).
    void Deliver(size_t index, std::span<const uint8_t> bytes);
    // The bytes in pieces of the given sizes (the last size repeats until all are out).
    void DeliverInPieces(size_t index, std::span<const uint8_t> bytes, std::vector<size_t> pieceSizes);
    // A successful end: a last-data notification, then the stop.
    void Finish(size_t index);
    // A failed end: only the stop, with an error.
    void Fail(size_t index, const std::string& text);

    // Handles queued messages in posting order, including those posted meanwhile.
    // Returns how many were handled.
    int Pump();
    size_t pendingMessages() const { return queue_.size(); }

    int invalidations = 0;
    std::function<void()> onInvalidate; // called at every repaint request, when set
    int modifications = 0;
    std::vector<ControlEvent> events;
    std::vector<std::string> errors;
    std::vector<std::pair<int, int>> timers; // running timers: id, interval
    std::vector<uint32_t> timerDue;          // when each running timer ticks next
    std::vector<std::pair<std::string, MessageIcon>> messages;
    int raytraceDialogs = 0; // RayTrace dialogs run
    int aboutBoxes = 0;
    bool captured = false;
    std::vector<std::string> statusLines;
    // What the next save dialogs answer, in order (nullopt = cancel); none left = cancel.
    std::deque<std::optional<std::string>> saveDialogAnswers;
    // What the save dialogs were asked: filter and default extension.
    std::vector<std::pair<std::string, std::string>> saveDialogs;
    uint32_t clockMs = 0;
    uint32_t tickStepMs = 0;
    DownloadLimits limits;
    std::string baseDirectory = "/base"; // what relative local paths resolve against

    int CountEvents(ControlEvent event) const;

private:
    bool Live(const Download& download) const { return !download.cancelled && !download.stopped; }

    HostClient* client_ = nullptr;
    std::deque<PostedMessage> queue_;
    std::vector<std::unique_ptr<Download>> downloads_;
};

} // namespace vistrel::testing
