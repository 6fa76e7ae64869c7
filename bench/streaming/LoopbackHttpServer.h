#pragma once
// A one-request HTTP server on 127.0.0.1 that sends its body as fast as the socket takes
// it. It runs on its own thread with blocking socket calls, so the client's event loop
// (the download being measured) never waits for the server's turn.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace vistrel::bench {

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(QByteArray body);
    ~LoopbackHttpServer(); // waits for the answer to finish (or the 60 s idle limit)

    bool Start(); // listening on a free port once this returns true
    QString Url() const;

    // When the first byte of the body was handed to the kernel (the header had gone out
    // already); valid once the client has
    // received anything of the body.
    std::chrono::steady_clock::time_point firstBodyByteSent() const { return firstBodyByte_.load(); }

private:
    void Serve(std::atomic<int>& port);

    QByteArray body_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::chrono::steady_clock::time_point> firstBodyByte_{};
};

} // namespace vistrel::bench
