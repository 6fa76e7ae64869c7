/*
 * Serves one body over loopback HTTP while breaking the exchange in a chosen way, to show how a
 * client copes. Each new connection is watched until a request's blank line arrives, then gets a
 * single reply built for the misbehaviour; only a redirect lets the same connection be answered
 * again. Most modes then leave the socket open, so the client has to end the wait itself.
 */
#include "HostileHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace vistrel::testing {

namespace {

QByteArray Headers(const char* status, qsizetype contentLength) {
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           QByteArray::number(contentLength) + "\r\n\r\n";
}

} // namespace

HostileHttpServer::HostileHttpServer(QByteArray body, Misbehaviour misbehaviour)
    : body_(std::move(body)), misbehaviour_(misbehaviour) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray request = socket->readAll(); // one packet on loopback
                // A redirect's second request may come on the same kept-alive connection.
                const bool again = socket->property("answered").toBool() && misbehaviour_ != Misbehaviour::RedirectOnce;
                if (again || !request.contains("\r\n\r\n")) return;
                socket->setProperty("answered", true);
                Answer(socket, request);
            });
        }
    });
}

// Port 0 lets the system pick a free port, so Url() is right only after this succeeds.
bool HostileHttpServer::Listen() { return server_.listen(QHostAddress::LocalHost, 0); }

QString HostileHttpServer::Url() const { return QString("http://127.0.0.1:%1/scene.3dp").arg(server_.serverPort()); }

void HostileHttpServer::Answer(QTcpSocket* socket, const QByteArray& request) {
    QByteArray reply;
    switch (misbehaviour_) {
    case Misbehaviour::StallAfter100Bytes: reply = Headers("200 OK", body_.size()) + body_.left(100); break;
    // A body of 1000 bytes is announced as 2000, and the rest never comes.
    case Misbehaviour::LongContentLength: reply = Headers("200 OK", body_.size() * 2) + body_; break;
    // No blank line follows, so the client never sees the headers end.
    case Misbehaviour::UnfinishedHeaders: reply = "HTTP/1.1 200 OK\r\nContent-Ty"; break;
    case Misbehaviour::EndlessBody:
        // With no Content-Length the body ends only when the connection closes, which this side
        // never does here.
        reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + body_;
        break;
    case Misbehaviour::AbruptClose: reply = Headers("200 OK", body_.size()) + body_.left(body_.size() / 2); break;
    case Misbehaviour::ErrorStatusWithBody: reply = Headers("404 Not Found", body_.size()) + body_; break;
    case Misbehaviour::RedirectOnce:
        // The path tells the followed request from the first one, which gets the 302.
        if (request.startsWith("GET /moved/")) {
            reply = Headers("200 OK", body_.size()) + body_;
        } else {
            const QByteArray page = "<html>moved</html>";
            reply = "HTTP/1.1 302 Found\r\nLocation: /moved/scene.3dp\r\nContent-Length: " +
                    QByteArray::number(page.size()) + "\r\n\r\n" + page;
        }
        break;
    }
    bytesSent_ += socket->write(reply);
    // Hands the bytes to the system first, because abort() discards whatever is still buffered.
    socket->flush();
    if (misbehaviour_ == Misbehaviour::AbruptClose) socket->abort();
    if (misbehaviour_ == Misbehaviour::EndlessBody) SendJunk(socket);
}

// As fast as the client takes it, until it hangs up.
void HostileHttpServer::SendJunk(QTcpSocket* socket) {
    QPointer<QTcpSocket> guarded(socket);
    connect(socket, &QTcpSocket::bytesWritten, this, [this, guarded] {
        // Refilling only at 1 MiB pending or less bounds memory when the client reads slowly: a
        // 256 KiB chunk takes the buffer to 1.25 MiB at most.
        if (!guarded || guarded->bytesToWrite() > (1 << 20)) return;
        bytesSent_ += guarded->write(QByteArray(256 * 1024, '\x5a'));
    });
    // The first chunk starts the cycle: its bytesWritten signal triggers the next write.
    bytesSent_ += socket->write(QByteArray(256 * 1024, '\x5a'));
}

} // namespace vistrel::testing
