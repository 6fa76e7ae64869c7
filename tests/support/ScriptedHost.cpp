/*
 * Plays the host in memory, moving only when the test calls it: bytes arrive, timers tick and
 * messages are handled inside those calls. Each opened download keeps its record as long as the
 * host lives, so an index stays valid after the transfer ends. A record is live until its handle
 * is destroyed or its sink has been told of the stop, and the scripting calls check this again
 * after calling the sink, which may have dropped the handle meanwhile.
 */
#include "support/ScriptedHost.h"

#include "scene/Location.h"

#include <algorithm>
#include <stdexcept>

namespace vistrel::testing {

namespace {

class ScriptedHandle final : public DownloadHandle {
public:
    explicit ScriptedHandle(ScriptedHost::Download& download) : download_(download) {}
    ~ScriptedHandle() override { download_.cancelled = true; }

private:
    // Points at a record held through a unique_ptr, so it survives growth of the download list,
    // but the handle must be destroyed before the host.
    ScriptedHost::Download& download_;
};

} // namespace

std::unique_ptr<DownloadHandle> ScriptedHost::openDownload(const std::string& path, DownloadSink& sink) {
    downloads_.push_back(std::make_unique<Download>());
    downloads_.back()->path = path;
    downloads_.back()->sink = &sink;
    return std::make_unique<ScriptedHandle>(*downloads_.back());
}

std::optional<std::string> ScriptedHost::localPathOf(const std::string& location) const {
    const ParsedLocation parsed = ParseLocation(location);
    if (parsed.kind == LocationKind::FileUrl) return PercentDecode(parsed.path);
    if (parsed.kind != LocationKind::LocalPath) return std::nullopt;
    // With the default base directory, the local path "a/b.3dp" becomes "/base/a/b.3dp"; an
    // absolute one is returned unchanged.
    if (!location.empty() && location.front() == '/') return location;
    return baseDirectory + "/" + location;
}

void ScriptedHost::startTimer(int timerId, int intervalMs) {
    // Restarting replaces the old entry, so an id is listed at most once and killTimer can stop at
    // its first match.
    killTimer(timerId);
    timers.emplace_back(timerId, intervalMs);
    // An interval of 0 or less ticks every millisecond; without this floor the due time would not
    // advance and AdvanceClock would loop forever.
    timerDue.push_back(clockMs + static_cast<uint32_t>(std::max(intervalMs, 1)));
}

void ScriptedHost::killTimer(int timerId) {
    for (size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].first != timerId) continue;
        timers.erase(timers.begin() + static_cast<long>(i));
        // Both lists share one index per timer, so they must lose the same entry together.
        timerDue.erase(timerDue.begin() + static_cast<long>(i));
        return;
    }
}

// With timers of 30 and 50 ms started at 0, advancing by 100 ticks at 30, 50, 60, 90 and 100. On a
// tie the timer listed first goes first.
void ScriptedHost::AdvanceClock(uint32_t ms) {
    const uint32_t end = clockMs + ms;
    for (;;) {
        // The earliest tick due by the end; a handler may start or kill timers.
        size_t next = timers.size();
        for (size_t i = 0; i < timers.size(); ++i)
            if (timerDue[i] <= end && (next == timers.size() || timerDue[i] < timerDue[next])) next = i;
        if (next == timers.size()) break;
        clockMs = timerDue[next];
        // Rescheduled before the handler runs, since the handler may change the lists and leave
        // this index naming another timer or none.
        timerDue[next] += static_cast<uint32_t>(std::max(timers[next].second, 1));
        if (client_) client_->OnTimer(timers[next].first);
    }
    clockMs = end;
}

void ScriptedHost::Deliver(size_t index, std::span<const uint8_t> bytes) {
    Download& target = download(index);
    // Must precede the Live check: such a download is also stopped and would throw there.
    if (target.endedForSink) return; // the server's further bytes are never read
    if (!Live(target)) throw std::logic_error("delivery to a cancelled or stopped download");
    const uint32_t flags = target.delivered ? 0 : BSCF_FIRSTDATANOTIFICATION;
    target.delivered = true;
    target.sink->Deliver(bytes, flags);
    // As the Qt host does: a sink that has all it will use ends the transfer, completed.
    if (Live(target) && !target.sink->WantsMoreData()) {
        // Marked before the sink hears of the stop, so a later Finish or Fail does not report a
        // second one.
        target.stopped = target.endedForSink = true;
        target.sink->OnStopBinding(0, "");
    }
}

void ScriptedHost::DeliverInPieces(size_t index, std::span<const uint8_t> bytes, std::vector<size_t> pieceSizes) {
    size_t offset = 0, piece = 0;
    while (offset < bytes.size() && Live(download(index)) && !download(index).endedForSink) {
        // Sizes {3, 2} cut 8 bytes into 3, 2, 2 and 1. The list must not be empty, and its last
        // size must be above zero for the loop to advance.
        const size_t size = std::min(pieceSizes[std::min(piece, pieceSizes.size() - 1)], bytes.size() - offset);
        Deliver(index, bytes.subspan(offset, size));
        offset += size;
        ++piece;
    }
}

void ScriptedHost::Finish(size_t index) {
    Download& target = download(index);
    if (!Live(target)) return;
    // A download that never delivered gets both flags on this one empty notification.
    const uint32_t flags = BSCF_LASTDATANOTIFICATION | (target.delivered ? 0 : BSCF_FIRSTDATANOTIFICATION);
    target.delivered = true;
    target.sink->Deliver({}, flags);
    if (!Live(target)) return;
    target.stopped = true;
    target.sink->OnStopBinding(0, "");
}

void ScriptedHost::Fail(size_t index, const std::string& text) {
    Download& target = download(index);
    if (!Live(target)) return;
    target.stopped = true;
    target.sink->OnStopBinding(1, text);
}

int ScriptedHost::Pump() {
    int handled = 0;
    while (!queue_.empty()) {
        const PostedMessage message = queue_.front();
        // Taken off before handling, so messages the client posts meanwhile queue up behind and
        // are handled in this same call.
        queue_.pop_front();
        if (client_) client_->OnMessage(message);
        ++handled;
    }
    return handled;
}

std::optional<std::string> ScriptedHost::askSaveFileName(const std::string& filter, const std::string& defaultExtension) {
    saveDialogs.emplace_back(filter, defaultExtension);
    if (saveDialogAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = saveDialogAnswers.front();
    saveDialogAnswers.pop_front();
    return answer;
}

int ScriptedHost::CountEvents(ControlEvent event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

} // namespace vistrel::testing
