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

class QNetworkAccessManager;

namespace vistrel {

class QtHost final : public QObject, public Host {
    Q_OBJECT
public:
    explicit QtHost(QObject* parent = nullptr);
    ~QtHost() override;

    // Relative names resolve against this folder (the app: the current directory).
    void setBaseDirectory(const QString& directory) { baseDirectory_ = directory; }
    // Deliver downloaded bytes in notifications of at most this many bytes (0 = as they come).
    void setMaxPieceBytes(std::size_t bytes) { maxPieceBytes_ = bytes; }

    // The URL a path or URL names: http:, https: and file: as they stand, anything else a
    // local path ('/' and '\' both separate folders) relative to the base directory.
    QUrl ResolveLocation(const QString& path) const;

    void attach(HostClient* client) override { client_ = client; }
    std::unique_ptr<DownloadHandle> openDownload(const std::string& path, DownloadSink& sink) override;
    void post(const PostedMessage& message) override;
    void invalidate() override { emit invalidated(); }
    void fire(ControlEvent event) override;
    void setModified() override { emit modified(); }
    void startTimer(int timerId, int intervalMs) override;
    void killTimer(int timerId) override;
    uint32_t tickCount() override { return static_cast<uint32_t>(clock_.elapsed()); }
    void reportError(const std::string& text) override { emit errorReported(QString::fromStdString(text)); }

signals:
    void invalidated();
    void staticDownloadEnd();
    void downloadEnd();
    void modified();
    void errorReported(const QString& text);
    void messageHandled(); // after each posted message has been handled

protected:
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    HostClient* client_ = nullptr;
    QNetworkAccessManager* network_;
    QString baseDirectory_;
    std::size_t maxPieceBytes_ = 0;
    QElapsedTimer clock_;
    std::map<int, int> qtTimerOf_; // our timer id -> QObject timer id
};

} // namespace vistrel
