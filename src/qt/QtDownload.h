#pragma once
// One transfer on QNetworkAccessManager (file:, http:, https:), feeding a DownloadSink.
// What arrives is queued and handed to the sink in notifications of at most one piece
// each, for a bounded time per turn of the event loop, so paints and input run between
// them even when a fast connection delivers a whole large file at once (the first
// notification carries the first-data flag). The time per turn follows what the rest of
// the turn took (mostly the paint): refining and painting then share the time about
// evenly, between a tenth of a second and a second per turn.
//
// No server can make it wait or grow for ever: the queue holds a few pieces at most (the
// rest waits in the socket), a transfer that gets no byte for the host's timeout ends with
// an error, an HTTP answer other than 2xx is a failure whatever its body, and a sink that
// wants no more data ends the transfer as completed. A successful finish, once the queue
// is empty, sends one last-data notification and then the stop; a failed one first hands
// over what had arrived, then the stop with the reason. Destroying it aborts the transfer
// silently.

#include "host/Host.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstddef>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace vistrel {

class QtDownload final : public QObject, public DownloadHandle {
    Q_OBJECT
public:
    // Notifications carry at most `maxPieceBytes` (0: the default of 64 KiB). An invalid
    // `url` ends at once, on the next turn of the event loop, with `invalidReason`.
    QtDownload(QNetworkAccessManager& network, const QUrl& url, DownloadSink& sink, std::size_t maxPieceBytes,
               int timeoutSeconds, std::string invalidReason = {});
    ~QtDownload() override;

    static constexpr std::size_t kDefaultPieceBytes = 64 * 1024;
    static constexpr int kQueuedPieces = 4;       // bytes taken from the socket ahead of the sink
    static constexpr int kMinTurnBudgetMs = 100;  // delivery time per event-loop turn, at least
    static constexpr int kMaxTurnBudgetMs = 1000; // and at most

private:
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void OnTimedOut();
    void PullFromReply();
    void ReserveQueue();
    bool StatusIsFailure();
    void ScheduleDelivery();
    void DeliverQueued();
    bool DeliverNextPiece(); // false when nothing more is to go out this turn
    bool DeliverPiece(qsizetype size);
    bool SinkIsSatisfied();
    void EndWithError(const std::string& reason);
    void AbortReply();

    DownloadSink& sink_;
    QPointer<QNetworkReply> reply_;
    std::size_t pieceBytes_;
    int timeoutSeconds_;
    QTimer idleTimer_;        // restarted by every arrival
    bool answered_ = false;   // the server's answer (headers, or the first bytes) has come
    QByteArray queued_;       // received, not yet handed to the sink
    qsizetype queuedStart_ = 0;
    bool deliveryScheduled_ = false;
    bool delivered_ = false;  // the first-data notification went out
    bool notifyAfterShow_ = false; // the sink ended a turn to show something: notify it again
    bool finished_ = false;   // the transfer has ended successfully
    bool ended_ = false;      // the stop has gone out: nothing more reaches the sink
    std::string failure_;     // a failed transfer's reason, given once the queue is handed over
    QElapsedTimer sinceLastTurn_; // runs from the end of one delivery turn to the next
};

} // namespace vistrel
