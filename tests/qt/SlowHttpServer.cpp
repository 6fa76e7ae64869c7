/*
 * Serves one body from memory, driven by the Qt event loop, so nothing is sent unless that loop
 * runs. Each connection gathers bytes until the blank line that ends the request headers, then
 * gets a 404 or a 200 header. After a 200, a chain of single-shot timers sends the body slice by
 * slice and closes the socket at the end.
 */
#include "SlowHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace vistrel::testing {

SlowHttpServer::SlowHttpServer(QByteArray body, QString path, int pieceBytes, int pauseMs)
    : body_(std::move(body)), path_(std::move(path)), pieceBytes_(pieceBytes), pauseMs_(pauseMs) {
    connect(&server_, &QTcpServer::newConnection, this, &SlowHttpServer::OnNewConnection);
}

bool SlowHttpServer::Listen() { return server_.listen(QHostAddress::LocalHost, 0); }

// Needs a successful Listen first, since the port is chosen there.
QString SlowHttpServer::UrlOf(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void SlowHttpServer::OnNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto* request = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
            delete request;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            if (request->contains("\r\n\r\n")) Answer(socket, *request);
        });
    }
}

void SlowHttpServer::Answer(QTcpSocket* socket, const QByteArray& request) {
    ++requests_;
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    if (words.size() < 2 || words[1] != path_.toUtf8()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
    SendNextPiece(socket, 0);
}

void SlowHttpServer::SendNextPiece(QTcpSocket* socket, qsizetype offset) {
    // The offset may pass the end, as mid() shortens the last slice: 250 bytes in pieces of 97 go
    // out as 97, 97 and 56, and offset 291 stops the chain.
    if (offset >= body_.size()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(body_.mid(offset, pieceBytes_));
    socket->flush();
    // The client may hang up during the pause and its socket be deleted; the pointer is then null
    // and the chain ends.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(pauseMs_, this, [this, guarded, offset] {
        if (guarded) SendNextPiece(guarded, offset + pieceBytes_);
    });
}

} // namespace vistrel::testing
