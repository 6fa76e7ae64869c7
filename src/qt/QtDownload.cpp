/*
 * Moves the bytes of a network reply into a queue and hands them to the sink in pieces from
 * zero-delay timers. Arrival and delivery are separate: OnReadyRead() and OnFinished() fill the
 * queue and schedule a turn, and DeliverQueued() empties it within a time budget, scheduling
 * another turn if bytes remain. A successful stop is sent from the delivery side, after the last
 * piece, while a failure is reported at once.
 */
#include "qt/QtDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <span>

namespace vistrel {

QtDownload::QtDownload(QNetworkAccessManager& network, const QUrl& url, DownloadSink& sink,
                       std::size_t maxPieceBytes)
    : sink_(sink), pieceBytes_(maxPieceBytes == 0 ? kDefaultPieceBytes : maxPieceBytes) {
    QNetworkRequest request(url);
    reply_ = network.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &QtDownload::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &QtDownload::OnFinished);
}

QtDownload::~QtDownload() {
    if (!reply_) return;
    // Disconnecting comes before abort(), because abort() emits finished() and would otherwise run
    // OnFinished() and call the sink during destruction.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
}

void QtDownload::OnReadyRead() {
    queued_.append(reply_->readAll());
    ScheduleDelivery();
}

void QtDownload::OnFinished() {
    QNetworkReply* reply = reply_;
    // Clearing reply_ tells the destructor that there is nothing left to abort. The reply is
    // deleted later because its own signal is still being handled.
    reply_ = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // With the queue empty and finished_ still false, a delivery turn that is already
        // scheduled sends nothing after this stop.
        queued_.clear();
        sink_.OnStopBinding(1, reply->errorString().toStdString());
        return;
    }
    queued_.append(reply->readAll());
    finished_ = true;
    ScheduleDelivery();
}

// The next piece goes out on the next turn of the event loop (a single-shot timer tied
// to this object, so nothing arrives after it is destroyed).
void QtDownload::ScheduleDelivery() {
    if (deliveryScheduled_) return;
    deliveryScheduled_ = true;
    QTimer::singleShot(0, this, &QtDownload::DeliverQueued);
}

void QtDownload::DeliverQueued() {
    deliveryScheduled_ = false;
    const qint64 away = sinceLastTurn_.isValid() ? sinceLastTurn_.elapsed() : 0;
    // The first turn has no earlier one to measure and gets 100 ms. After 300 ms away the budget
    // is 300 ms, after 2500 ms it is 1000.
    const qint64 budget = std::clamp<qint64>(away, kMinTurnBudgetMs, kMaxTurnBudgetMs);
    QElapsedTimer turn;
    turn.start();
    while (DeliverNextPiece()) {
        if (sink_.TakeShowNow() || turn.elapsed() >= budget) {
            ScheduleDelivery(); // the rest on the next turn, after the paint
            break;
        }
    }
    sinceLastTurn_.start();
}

bool QtDownload::DeliverNextPiece() {
    const qsizetype available = queued_.size() - queuedStart_;
    if (available > 0) {
        const qsizetype size = std::min<qsizetype>(available, static_cast<qsizetype>(pieceBytes_));
        // A piece that empties the queue is the last one only if the transfer has finished. With
        // the default size, 150000 queued bytes go out as 65536, 65536 and 18928.
        const bool last = finished_ && size == available;
        uint32_t flags = delivered_ ? 0 : BSCF_FIRSTDATANOTIFICATION;
        if (last) flags |= BSCF_LASTDATANOTIFICATION;
        delivered_ = true;
        const auto* data = reinterpret_cast<const uint8_t*>(queued_.constData() + queuedStart_);
        queuedStart_ += size;
        sink_.Deliver(std::span<const uint8_t>(data, static_cast<std::size_t>(size)), flags);
        // Moving a start offset avoids shifting the remaining bytes after each piece; the buffer
        // is released once the offset reaches its end.
        if (queuedStart_ == queued_.size()) {
            queued_.clear();
            queuedStart_ = 0;
        }
        if (last) {
            sink_.OnStopBinding(0, "");
            return false;
        }
        return queuedStart_ < queued_.size();
    }
    if (finished_) {
        // Everything went out before the finish: the last-data notification has no bytes.
        sink_.Deliver({}, BSCF_LASTDATANOTIFICATION | (delivered_ ? 0 : BSCF_FIRSTDATANOTIFICATION));
        delivered_ = true;
        sink_.OnStopBinding(0, "");
    }
    return false;
}

} // namespace vistrel
