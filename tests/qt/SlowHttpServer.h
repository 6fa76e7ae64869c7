#pragma once
// A loopback HTTP server for tests: it answers every GET with one body, sent in pieces of
// a chosen size with a pause between them, so a client sees the file arrive slowly.
// Paths other than the served one get 404.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace vistrel::testing {

class SlowHttpServer final : public QObject {
    Q_OBJECT
public:
    SlowHttpServer(QByteArray body, QString path, int pieceBytes, int pauseMs);

    bool Listen(); // on 127.0.0.1, any free port
    QString UrlOf(const QString& path) const;
    int requests() const { return requests_; }

private:
    void OnNewConnection();
    void Answer(QTcpSocket* socket, const QByteArray& request);
    void SendNextPiece(QTcpSocket* socket, qsizetype offset);

    QTcpServer server_;
    QByteArray body_;
    QString path_;
    int pieceBytes_;
    int pauseMs_;
    int requests_ = 0;
};

} // namespace vistrel::testing
