#include "qt/QtDownload.h"

#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

namespace vistrel {

namespace {

std::string OutOfMemoryText() { return std::string(resources::LoadString(kStringDownloadOutOfMemory)); }

bool IsRedirect(QNetworkReply& reply) {
    const int code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return code >= 300 && code < 400;
}

} // namespace

QtDownload::QtDownload(QNetworkAccessManager& network, const QUrl& url, DownloadSink& sink,
                       std::size_t maxPieceBytes, int timeoutSeconds, std::string invalidReason)
    : sink_(sink), pieceBytes_(maxPieceBytes == 0 ? kDefaultPieceBytes : maxPieceBytes),
      timeoutSeconds_(std::max(timeoutSeconds, 1)) {
    if (!url.isValid()) {
        // Ends like any failed transfer: later, from the event loop, never inside this call.
        failure_ = invalidReason.empty() ? url.errorString().toStdString() : std::move(invalidReason);
        if (failure_.empty()) failure_ = "invalid location";
        finished_ = true;
        ScheduleDelivery();
        return;
    }
    ReserveQueue();
    QNetworkRequest request(url);
    reply_ = network.get(request);
    // Only a few pieces wait here; the rest stays with the server until the sink has
    // taken them.
    reply_->setReadBufferSize(static_cast<qint64>(pieceBytes_) * kQueuedPieces);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &QtDownload::OnMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &QtDownload::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &QtDownload::OnFinished);
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(timeoutSeconds_ * 1000);
    connect(&idleTimer_, &QTimer::timeout, this, &QtDownload::OnTimedOut);
    idleTimer_.start();
}

QtDownload::~QtDownload() {
    idleTimer_.stop();
    if (!reply_) return;
    reply_->disconnect(this);
    reply_->abort(); // never from inside the reply's signals: they go to this object
    reply_->deleteLater();
}

// Called from the reply's own signals too: Qt must not be re-entered there, so the abort
// itself waits for the next turn of the event loop (tied to the reply, so nothing runs once
// it is gone). Nothing from it reaches this object any more.
void QtDownload::AbortReply() {
    idleTimer_.stop();
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    QTimer::singleShot(0, reply, [reply] {
        // One that finished meanwhile has nothing to stop (and a redirected one warns).
        if (!reply->isFinished()) reply->abort();
        reply->deleteLater();
    });
}

// An HTTP answer is a success only with a 2xx status; a redirect is followed by Qt and its
// own body never reaches the sink. Its headers arrive before Qt follows it, so a 3xx is a
// failure only in a reply that finished with it (no Location, or one Qt would not follow).
bool QtDownload::StatusIsFailure() {
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return false; // file:
    const int code = status.toInt();
    if (code >= 200 && code < 300) return false;
    if (IsRedirect(*reply_) && !reply_->isFinished()) return false;
    const QString reason = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    queued_.clear(); // an error page is not the file, whatever it holds
    queuedStart_ = 0;
    EndWithError(resources::FormatString(kStringDownloadHttpStatus, {std::to_string(code), reason.toStdString()}));
    return true;
}

void QtDownload::OnMetaData() {
    answered_ = true;
    idleTimer_.start();
    StatusIsFailure();
}

void QtDownload::OnReadyRead() {
    answered_ = true;
    idleTimer_.start();
    if (StatusIsFailure()) return;
    if (IsRedirect(*reply_)) {
        reply_->readAll(); // the redirect's own body
        return;
    }
    PullFromReply();
    ScheduleDelivery();
}

// Takes what the queue has room for from the reply; the rest waits in its buffer and,
// beyond that, with the server. Schedules nothing: a delivery turn that pulls more must
// still end where the sink asked, before the paint.
//
//
// The bytes go from the reply straight to the end of the queue, whose storage is made once
// (ReserveQueue). What the sink has taken is cut off the front only once it is as much as
// what still waits there, so each byte moves at most about once: cutting it after every
// piece moved the pieces behind it each time, and QByteArray's own cut from the front left
// room at the start that the next append paid for with a fresh allocation or a move.
void QtDownload::PullFromReply() {
    if (!reply_ || ended_) return;
    const qsizetype waiting = queued_.size() - queuedStart_;
    const qsizetype room = static_cast<qsizetype>(pieceBytes_) * kQueuedPieces - waiting;
    if (room <= 0) return;
    try {
        if (queuedStart_ > 0 && queuedStart_ >= waiting) {
            std::memmove(queued_.data(), queued_.constData() + queuedStart_, static_cast<std::size_t>(waiting));
            queued_.truncate(waiting);
            queuedStart_ = 0;
        }
        const qsizetype end = queued_.size();
        queued_.resize(end + room);
        const qint64 got = reply_->read(queued_.data() + end, room);
        queued_.truncate(end + std::max<qint64>(got, 0));
    } catch (const std::bad_alloc&) {
        EndWithError(OutOfMemoryText());
    }
}

// Room for the most the queue holds: a few pieces waiting, plus at most as many already
// taken and not yet cut off.
void QtDownload::ReserveQueue() {
    try {
        queued_.reserve(2 * static_cast<qsizetype>(pieceBytes_) * kQueuedPieces);
    } catch (const std::bad_alloc&) {
        // Only a hint: the queue grows as it needs.
    }
}

void QtDownload::OnFinished() {
    if (!reply_) return;
    idleTimer_.stop();
    if (reply_->error() != QNetworkReply::NoError) {
        // Too many redirects, or one to a less safe scheme: Qt's reason says which.
        if (!IsRedirect(*reply_) && StatusIsFailure()) return;
        // What arrived before the failure goes to the sink first, then the reason (the
        // reply holds a few pieces at most).
        const std::string reason = reply_->errorString().toStdString();
        try {
            queued_.append(reply_->readAll());
        } catch (const std::bad_alloc&) {
        }
        EndWithError(reason);
        return;
    }
    if (StatusIsFailure()) return;
    finished_ = true;
    PullFromReply(); // the rest stays in the reply until the queue has room
    ScheduleDelivery();
}

void QtDownload::OnTimedOut() {
    const int kind = answered_ ? kStringDownloadStalled : kStringDownloadNoAnswer;
    EndWithError(resources::FormatString(kind, {std::to_string(timeoutSeconds_)}));
}

// The transfer is over: what has been queued still goes out, then the stop with `reason`.
void QtDownload::EndWithError(const std::string& reason) {
    AbortReply();
    if (ended_ || !failure_.empty()) return;
    failure_ = reason;
    finished_ = true;
    ScheduleDelivery();
}

// The next piece goes out on the next turn of the event loop (a single-shot timer tied
// to this object, so nothing arrives after it is destroyed).
void QtDownload::ScheduleDelivery() {
    if (deliveryScheduled_ || ended_) return;
    deliveryScheduled_ = true;
    QTimer::singleShot(0, this, &QtDownload::DeliverQueued);
}

void QtDownload::DeliverQueued() {
    deliveryScheduled_ = false;
    const qint64 away = sinceLastTurn_.isValid() ? sinceLastTurn_.elapsed() : 0;
    const qint64 budget = std::clamp<qint64>(away, kMinTurnBudgetMs, kMaxTurnBudgetMs);
    QElapsedTimer turn;
    turn.start();
    if (notifyAfterShow_) {
        // The sink kept what came with the picture for the next notification; none may
        // follow from the server, so it gets one without bytes.
        notifyAfterShow_ = false;
        if (queued_.size() == queuedStart_ && DeliverPiece(0)) return;
    }
    while (DeliverNextPiece()) {
        if (sink_.TakeShowNow()) {
            notifyAfterShow_ = true;
            ScheduleDelivery(); // the rest on the next turn, after the paint
            break;
        }
        if (turn.elapsed() >= budget) {
            ScheduleDelivery();
            break;
        }
    }
    // A slow sink is no stalled server: the wait for the next byte starts now.
    if (reply_ && !ended_) idleTimer_.start();
    sinceLastTurn_.start();
}

// True (and the transfer ended as completed) once the sink has all it will use.
bool QtDownload::SinkIsSatisfied() {
    if (sink_.WantsMoreData()) return false;
    AbortReply();
    queued_.clear();
    queuedStart_ = 0;
    ended_ = true;
    sink_.OnStopBinding(0, "");
    return true;
}

// Hands the next `size` queued bytes (maybe none) to the sink. True when that ended the
// transfer.
bool QtDownload::DeliverPiece(qsizetype size) {
    const qsizetype available = queued_.size() - queuedStart_;
    const bool last = finished_ && failure_.empty() && size == available && (!reply_ || reply_->bytesAvailable() == 0);
    uint32_t flags = delivered_ ? 0 : BSCF_FIRSTDATANOTIFICATION;
    if (last) flags |= BSCF_LASTDATANOTIFICATION;
    delivered_ = true;
    const auto* data = reinterpret_cast<const uint8_t*>(queued_.constData() + queuedStart_);
    queuedStart_ += size;
    try {
        sink_.Deliver(std::span<const uint8_t>(data, static_cast<std::size_t>(size)), flags);
    } catch (const std::bad_alloc&) {
        AbortReply();
        ended_ = true;
        sink_.OnStopBinding(1, OutOfMemoryText());
        return true;
    }
    if (SinkIsSatisfied()) return true;
    if (last) {
        ended_ = true;
        sink_.OnStopBinding(0, "");
        return true;
    }
    return false;
}

bool QtDownload::DeliverNextPiece() {
    if (ended_) return false;
    PullFromReply();
    const qsizetype available = queued_.size() - queuedStart_;
    if (available > 0) return !DeliverPiece(std::min<qsizetype>(available, static_cast<qsizetype>(pieceBytes_)));
    if (!finished_ || (reply_ && reply_->bytesAvailable() > 0)) return false;
    ended_ = true;
    if (!failure_.empty()) {
        sink_.OnStopBinding(1, failure_);
        return false;
    }
    // Everything went out before the finish: the last-data notification has no bytes.
    sink_.Deliver({}, BSCF_LASTDATANOTIFICATION | (delivered_ ? 0 : BSCF_FIRSTDATANOTIFICATION));
    delivered_ = true;
    sink_.OnStopBinding(0, "");
    return false;
}

} // namespace vistrel
