#pragma once
// One transfer on QNetworkAccessManager (file:, http:, https:), feeding a DownloadSink.
// What arrives is queued and handed to the sink in notifications of at most one piece
// each, for a bounded time per turn of the event loop, so paints and input run between
// them even when a fast connection delivers a whole large file at once (the first
// notification carries the first-data flag). The time per turn follows what the rest of
// the turn took (mostly the paint): refining and painting then share the time about
// evenly, between a tenth of a second and a second per turn. A successful finish, once the queue is empty, sends one
// last-data notification and then the stop; a failed one only the stop, with Qt's error
// text. Destroying it aborts the transfer silently.

#include "host/Host.h"

#include <QByteArray>
#include <QElapsedTimer>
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
    // Notifications carry at most `maxPieceBytes` (0: the default of 64 KiB).
    QtDownload(QNetworkAccessManager& network, const QUrl& url, DownloadSink& sink, std::size_t maxPieceBytes);
    ~QtDownload() override;

    static constexpr std::size_t kDefaultPieceBytes = 64 * 1024;
    static constexpr int kMinTurnBudgetMs = 100; // delivery time per event-loop turn, at least
    static constexpr int kMaxTurnBudgetMs = 1000; // and at most

private:
    void OnReadyRead();
    void OnFinished();
    void ScheduleDelivery();
    void DeliverQueued();
    bool DeliverNextPiece(); // false when nothing more is to go out this turn

    DownloadSink& sink_;
    QPointer<QNetworkReply> reply_;
    std::size_t pieceBytes_;
    QByteArray queued_;       // received, not yet handed to the sink
    qsizetype queuedStart_ = 0;
    bool deliveryScheduled_ = false;
    bool delivered_ = false;  // the first-data notification went out
    bool finished_ = false;   // the transfer has ended successfully
    QElapsedTimer sinceLastTurn_; // runs from the end of one delivery turn to the next
};

} // namespace vistrel
