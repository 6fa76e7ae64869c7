#include "qt/QtDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <span>

namespace vistrel {

QtDownload::QtDownload(QNetworkAccessManager& network, const QUrl& url, DownloadSink& sink,
                       std::size_t maxPieceBytes)
    : sink_(sink), maxPieceBytes_(maxPieceBytes) {
    QNetworkRequest request(url);
    reply_ = network.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &QtDownload::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &QtDownload::OnFinished);
}

QtDownload::~QtDownload() {
    if (!reply_) return;
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
}

void QtDownload::DeliverPieces(const QByteArray& bytes, uint32_t lastFlags) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const std::size_t total = static_cast<std::size_t>(bytes.size());
    const std::size_t piece = maxPieceBytes_ == 0 ? std::max<std::size_t>(total, 1) : maxPieceBytes_;
    std::size_t offset = 0;
    do {
        const std::size_t size = std::min(piece, total - offset);
        const bool last = offset + size == total;
        uint32_t flags = delivered_ ? 0 : BSCF_FIRSTDATANOTIFICATION;
        if (last) flags |= lastFlags;
        delivered_ = true;
        sink_.Deliver(std::span<const uint8_t>(data + offset, size), flags);
        offset += size;
    } while (offset < total);
}

void QtDownload::OnReadyRead() {
    const QByteArray bytes = reply_->readAll();
    if (!bytes.isEmpty()) DeliverPieces(bytes, 0);
}

void QtDownload::OnFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        sink_.OnStopBinding(1, reply->errorString().toStdString());
        return;
    }
    DeliverPieces(reply->readAll(), BSCF_LASTDATANOTIFICATION);
    sink_.OnStopBinding(0, "");
}

} // namespace vistrel
