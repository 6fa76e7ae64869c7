#include "LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace vistrel::bench {
namespace {

constexpr int kIdleLimitMs = 60000;
constexpr qsizetype kWriteSlice = 1 << 20;         // handed to the socket at a time
constexpr qint64 kMaxQueuedBytes = 4 << 20;         // kept in Qt's buffer before waiting

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QByteArray body) : body_(std::move(body)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    // A std::thread destroyed while joinable ends the program, and Serve still reads body_ until
    // it returns.
    if (thread_.joinable()) thread_.join();
}

bool LoopbackHttpServer::Start() {
    std::atomic<int> port{0}; // 0 while starting, -1 when listening failed
    thread_ = std::thread([this, &port] { Serve(port); });
    while (port.load() == 0) std::this_thread::yield();
    port_ = port.load();
    return port_ > 0;
}

QString LoopbackHttpServer::Url() const { return QString("http://127.0.0.1:%1/million.3dp").arg(port_); }

void LoopbackHttpServer::Serve(std::atomic<int>& port) {
    // The server and its socket belong to this thread, so they are made here.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        port.store(-1);
        return;
    }
    port.store(server.serverPort());
    if (!server.waitForNewConnection(kIdleLimitMs)) return;
    QTcpSocket* socket = server.nextPendingConnection();
    QByteArray request;
    while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(kIdleLimitMs)) request.append(socket->readAll());

    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
    // The header goes out on its own first, so that the stamp below marks the moment the
    // body's first bytes are handed to the kernel: QTcpSocket::write only queues them.
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(kIdleLimitMs)) return;
    for (qsizetype offset = 0; offset < body_.size(); offset += kWriteSlice) {
        socket->write(body_.constData() + offset, std::min(kWriteSlice, body_.size() - offset));
        if (offset == 0) {
            firstBodyByte_.store(std::chrono::steady_clock::now());
            socket->flush(); // the first slice's send starts now, not at the next wait
        }
        while (socket->bytesToWrite() > kMaxQueuedBytes)
            if (!socket->waitForBytesWritten(kIdleLimitMs)) return;
    }
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(kIdleLimitMs)) return;
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(kIdleLimitMs);
}

} // namespace vistrel::bench
