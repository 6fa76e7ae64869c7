#pragma once
// One transfer on QNetworkAccessManager (file:, http:, https:), feeding a DownloadSink:
// readyRead appends and notifies (the first notification carries the first-data flag);
// a successful finish sends one last-data notification and then the stop; a failed one
// only the stop, with Qt's error text. Destroying it aborts the transfer silently.

#include "host/Host.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <cstddef>

class QNetworkAccessManager;
class QNetworkReply;

namespace vistrel {

class QtDownload final : public QObject, public DownloadHandle {
    Q_OBJECT
public:
    QtDownload(QNetworkAccessManager& network, const QUrl& url, DownloadSink& sink, std::size_t maxPieceBytes);
    ~QtDownload() override;

private:
    void OnReadyRead();
    void OnFinished();
    void DeliverPieces(const QByteArray& bytes, uint32_t lastFlags);

    DownloadSink& sink_;
    QPointer<QNetworkReply> reply_;
    std::size_t maxPieceBytes_;
    bool delivered_ = false;
};

} // namespace vistrel
