#pragma once
// A loopback HTTP server that misbehaves on purpose, one way per instance, for the tests
// of what a download does against servers that stall, lie or never stop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace vistrel::testing {

enum class Misbehaviour {
    StallAfter100Bytes,   // headers and 100 bytes of the body, then nothing, the socket open
    LongContentLength,    // a Content-Length beyond the body, which is sent whole; the socket stays open
    UnfinishedHeaders,    // part of the status line and headers, then nothing
    EndlessBody,          // the body, then junk for as long as the client reads
    AbruptClose,          // half of the body, then the connection is closed
    ErrorStatusWithBody,  // 404, with the body as its page
    RedirectOnce,         // 302 to /moved/ + the same name, where the body is served whole
};

class HostileHttpServer final : public QObject {
    Q_OBJECT
public:
    HostileHttpServer(QByteArray body, Misbehaviour misbehaviour);

    bool Listen(); // on 127.0.0.1, any free port
    QString Url() const;
    qint64 bytesSent() const { return bytesSent_; }

private:
    void Answer(QTcpSocket* socket, const QByteArray& request);
    void SendJunk(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray body_;
    Misbehaviour misbehaviour_;
    qint64 bytesSent_ = 0;
};

} // namespace vistrel::testing
