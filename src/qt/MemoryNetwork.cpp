/*
 * GET requests for registered URLs are answered from stored bytes, and all others go to Qt's own
 * manager. serve() and createRequest() meet through the same normalized key, so bytes must be
 * registered before the request is made. Each reply holds its own QByteArray, so serving new bytes
 * for a URL does not disturb a transfer already begun.
 */
#include "qt/MemoryNetwork.h"

#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace vistrel {
namespace {

// A finished transfer of bytes already at hand: all of them become readable on the next
// turn of the event loop, and then the reply finishes without an error.
class MemoryReply final : public QNetworkReply {
public:
    MemoryReply(const QNetworkRequest& request, QByteArray bytes, QObject* parent)
        : QNetworkReply(parent), bytes_(std::move(bytes)) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setHeader(QNetworkRequest::ContentLengthHeader, bytes_.size());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The delay lets the caller connect to the reply's signals first; emitted from the
        // constructor, they would be lost. With the reply as context, deleting it cancels the
        // timer.
        QTimer::singleShot(0, this, [this] {
            if (!bytes_.isEmpty()) emit readyRead();
            setFinished(true);
            emit finished();
        });
    }
    void abort() override { at_ = bytes_.size(); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, bytes_.size() - at_);
        // -1 marks the end of the data, while 0 answers a request for no bytes.
        if (count <= 0) return at_ >= bytes_.size() ? -1 : 0;
        std::memcpy(data, bytes_.constData() + at_, static_cast<size_t>(count));
        at_ += count;
        return count;
    }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

} // namespace

QString MemoryNetwork::Key(const QUrl& url) { return url.adjusted(QUrl::NormalizePathSegments).toString(); }

void MemoryNetwork::serve(const QUrl& url, QByteArray bytes) { served_[Key(url)] = std::move(bytes); }

QNetworkReply* MemoryNetwork::createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoing) {
    if (operation == GetOperation) {
        const auto found = served_.find(Key(request.url()));
        if (found != served_.end()) return new MemoryReply(request, found->second, this);
    }
    return QNetworkAccessManager::createRequest(operation, request, outgoing);
}

} // namespace vistrel
