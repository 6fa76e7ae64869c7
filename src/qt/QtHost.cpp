/*
 * Connects a HostClient to Qt's event loop. Messages passed to post come back to the client
 * through customEvent and timer ticks through timerEvent, while requests without a Qt object of
 * their own become signals or go to the dialogs, if any are set. Downloads and in-memory files
 * share ResolveLocation, so both reach the same URL for the same name. With the manual clock on,
 * new timers live in a map that only advanceClock drives.
 */
#include "qt/QtHost.h"

#include "qt/MemoryNetwork.h"
#include "qt/QtDownload.h"

#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/Location.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace vistrel {

namespace {

// A posted private message, handled in posting order on the host's thread.
class PostedMessageEvent final : public QEvent {
public:
    // The number is registered on the first call and kept, so the sender in post and the check in
    // customEvent compare the same type.
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit PostedMessageEvent(const PostedMessage& message) : QEvent(EventType()), message(message) {}
    const PostedMessage message;
};

} // namespace

QtHost::QtHost(QObject* parent)
    : QObject(parent), network_(new MemoryNetwork(this)), baseDirectory_(QDir::currentPath()) {
    clock_.start();
}

QtHost::~QtHost() = default;

QUrl QtHost::ResolveLocation(const QString& path, std::string* refusal) const {
    const std::string text = path.toStdString();
    if (const std::optional<std::string> scheme = LocationScheme(text)) {
        if (*scheme == "http" || *scheme == "https" || *scheme == "file") return QUrl(path);
        // Never opened as a relative path: "ftp://host/x" is not a folder named "ftp:".
        if (refusal != nullptr) *refusal = resources::FormatString(kStringUnsupportedScheme, {*scheme});
        return QUrl();
    }
    // Only names without a scheme get here. An absolute path stays as it is; with the base
    // directory /models, "a\b.x" becomes /models/a/b.x.
    QString local = path;
    local.replace('\\', '/');
    return QUrl::fromLocalFile(QDir(baseDirectory_).absoluteFilePath(local));
}

void QtHost::serveFromMemory(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The byte array makes its own copy, so the caller's vector may go once this returns.
    network_->serve(ResolveLocation(QString::fromStdString(path)),
                    QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

std::unique_ptr<DownloadHandle> QtHost::openDownload(const std::string& path, DownloadSink& sink) {
    std::string refusal;
    const QUrl url = ResolveLocation(QString::fromStdString(path), &refusal);
    // A refused location still gets a handle: the invalid URL makes the download report `refusal`
    // to the sink from the event loop, not inside this call.
    return std::make_unique<QtDownload>(*network_, url, sink, maxPieceBytes_, limits_.timeoutSeconds, refusal);
}

std::optional<std::string> QtHost::localPathOf(const std::string& location) const {
    const QUrl url = ResolveLocation(QString::fromStdString(location));
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return url.toLocalFile().toStdString();
}

void QtHost::post(const PostedMessage& message) {
    // Qt owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(this, new PostedMessageEvent(message));
}

void QtHost::fire(ControlEvent event) {
    if (event == ControlEvent::StaticDownloadEnd) emit staticDownloadEnd();
    else emit downloadEnd();
}

void QtHost::showMessage(const std::string& text, MessageIcon icon) {
    emit messageShown(QString::fromStdString(text));
    if (dialogs_) dialogs_->showMessage(text, icon);
}

std::optional<std::string> QtHost::askSaveFileName(const std::string& filter, const std::string& defaultExtension) {
    // The prepared answer is cleared as it is returned, so it serves one question only.
    if (nextSaveAnswer_) return std::exchange(nextSaveAnswer_, std::nullopt);
    if (!dialogs_) return std::nullopt;
    return dialogs_->askSaveFileName(filter, defaultExtension);
}

void QtHost::showAbout() {
    if (dialogs_) dialogs_->showAbout();
}

void QtHost::runRaytraceDialog() {
    if (dialogs_) dialogs_->runRaytraceDialog();
}

void QtHost::customEvent(QEvent* event) {
    if (event->type() != PostedMessageEvent::EventType()) return;
    if (client_) client_->OnMessage(static_cast<PostedMessageEvent*>(event)->message);
    emit messageHandled();
}

uint32_t QtHost::tickCount() { return manualClock_ ? manualMs_ : static_cast<uint32_t>(clock_.elapsed()); }

void QtHost::setManualClock(bool manual) {
    // Manual time goes on from the real elapsed time, so tickCount does not jump back when the
    // manual clock is turned on.
    manualMs_ = static_cast<uint32_t>(clock_.elapsed());
    manualClock_ = manual;
}

// Runs the ticks due in the next `ms` milliseconds in order of time. A 30 ms timer started at 0
// ticks at 30, 60 and 90 during advanceClock(100); the clock then stands at 100 and the next tick
// is due at 120.
void QtHost::advanceClock(uint32_t ms) {
    const uint32_t end = manualMs_ + ms;
    for (;;) {
        // The search starts afresh after each tick because the client may have changed the map. Of
        // timers due at the same moment, the lowest id goes first.
        auto next = manualTimers_.end();
        for (auto timer = manualTimers_.begin(); timer != manualTimers_.end(); ++timer)
            if (timer->second.due <= end && (next == manualTimers_.end() || timer->second.due < next->second.due))
                next = timer;
        if (next == manualTimers_.end()) break;
        const int timerId = next->first;
        manualMs_ = next->second.due;
        // Set before the callback, so that a kill or restart made there has the last word. The
        // minimum of 1 ms keeps a zero interval from looping here for ever.
        next->second.due += static_cast<uint32_t>(std::max(next->second.interval, 1));
        if (client_) client_->OnTimer(timerId); // may start or kill timers
    }
    manualMs_ = end;
}

void QtHost::startTimer(int timerId, int intervalMs) {
    killTimer(timerId);
    if (manualClock_) {
        manualTimers_[timerId] = ManualTimer{intervalMs, manualMs_ + static_cast<uint32_t>(std::max(intervalMs, 1))};
        return;
    }
    qtTimerOf_[timerId] = QObject::startTimer(intervalMs);
}

void QtHost::killTimer(int timerId) {
    // Both maps are cleared of the id, since the timer may have been started under either clock.
    manualTimers_.erase(timerId);
    const auto found = qtTimerOf_.find(timerId);
    if (found == qtTimerOf_.end()) return;
    QObject::killTimer(found->second);
    qtTimerOf_.erase(found);
}

void QtHost::timerEvent(QTimerEvent* event) {
    for (const auto& [ourId, qtId] : qtTimerOf_) {
        if (qtId == event->timerId()) {
            if (client_) client_->OnTimer(ourId);
            // Leave at once: the client may have changed the map in OnTimer, and the loop's
            // iterator may no longer be valid.
            return;
        }
    }
}

} // namespace vistrel
