#pragma once
// The Qt host: posted messages are custom events on a QObject the host owns (so it works
// without a widget, as in `vistrel info`), repaints and events become signals, timers are
// QObject timers, and downloads run on QNetworkAccessManager.

#include "host/Host.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <map>
#include <vector>

class QNetworkAccessManager;

namespace vistrel {

class MemoryNetwork;

// The dialogs the control's methods open. The widget layer provides them; a host
// without a window (vistrel info, render) answers as a user who cancels.
class HostDialogs {
public:
    virtual ~HostDialogs() = default;
    virtual void showMessage(const std::string& text, MessageIcon icon) = 0;
    virtual std::optional<std::string> askSaveFileName(const std::string& filter, const std::string& defaultExtension) = 0;
    virtual void showAbout() = 0;
    virtual void runRaytraceDialog() {}
};

class QtHost final : public QObject, public Host {
    Q_OBJECT
public:
    explicit QtHost(QObject* parent = nullptr);
    ~QtHost() override;

    // Relative names resolve against this folder (the app: the current directory).
    void setBaseDirectory(const QString& directory) { baseDirectory_ = directory; }
    // Deliver downloaded bytes in notifications of at most this many bytes (0 = 64 KiB).
    void setMaxPieceBytes(std::size_t bytes) { maxPieceBytes_ = bytes; }

    // Timeouts and the most a download may keep (defaults: 30 s, 1 GiB).
    void setDownloadLimits(const DownloadLimits& limits) { limits_ = limits; }
    DownloadLimits downloadLimits() const override { return limits_; }

    // The URL a path or URL names: http:, https: and file: as they stand, a path without a
    // scheme as a local path ('/' and '\' both separate folders) relative to the base
    // directory. Any other scheme (ftp:, data:, ...) gives an invalid URL, and `refusal`
    // says why.
    QUrl ResolveLocation(const QString& path, std::string* refusal = nullptr) const;

    // Downloads of `path` (resolved as above) get these bytes instead of the file's: a
    // model converted in memory streams like a file.
    void serveFromMemory(const std::string& path, const std::vector<uint8_t>& bytes);

    void attach(HostClient* client) override { client_ = client; }
    std::unique_ptr<DownloadHandle> openDownload(const std::string& path, DownloadSink& sink) override;
    std::optional<std::string> localPathOf(const std::string& location) const override;
    void post(const PostedMessage& message) override;
    void invalidate() override { emit invalidated(); }
    void fire(ControlEvent event) override;
    void setModified() override { emit modified(); }
    void startTimer(int timerId, int intervalMs) override;
    void killTimer(int timerId) override;
    uint32_t tickCount() override;
    // Qt keeps delivering moves to a widget while a button is held, so capture needs nothing.
    void setCapture(bool) override {}
    void showStatus(const std::string& text) override { emit statusShown(QString::fromStdString(text)); }

    // A clock that moves only when told (for replayed input): timers then tick from
    // advanceClock, synchronously and in order, instead of from the event loop.
    void setManualClock(bool manual);
    void advanceClock(uint32_t ms);
    void reportError(const std::string& text) override { emit errorReported(QString::fromStdString(text)); }
    void showMessage(const std::string& text, MessageIcon icon) override;
    std::optional<std::string> askSaveFileName(const std::string& filter, const std::string& defaultExtension) override;
    void showAbout() override;
    void runRaytraceDialog() override;

    void setDialogs(HostDialogs* dialogs) { dialogs_ = dialogs; }
    // The answer of the next save dialog, given in advance (a script that names the file):
    // that dialog is not shown.
    void answerNextSaveDialog(const std::string& path) { nextSaveAnswer_ = path; }

signals:
    void invalidated();
    void staticDownloadEnd();
    void downloadEnd();
    void modified();
    void errorReported(const QString& text);
    void messageHandled(); // after each posted message has been handled
    void messageShown(const QString& text); // a message the control showed, with or without a window
    void statusShown(const QString& text);

protected:
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    HostClient* client_ = nullptr;
    HostDialogs* dialogs_ = nullptr;
    std::optional<std::string> nextSaveAnswer_;
    MemoryNetwork* network_;
    QString baseDirectory_;
    std::size_t maxPieceBytes_ = 0;
    DownloadLimits limits_;
    QElapsedTimer clock_;
    std::map<int, int> qtTimerOf_; // our timer id -> QObject timer id
    bool manualClock_ = false;
    uint32_t manualMs_ = 0;
    struct ManualTimer { int interval; uint32_t due; };
    std::map<int, ManualTimer> manualTimers_; // our timer id -> interval and next tick
};

} // namespace vistrel
