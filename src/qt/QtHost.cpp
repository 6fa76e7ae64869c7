#include "qt/QtHost.h"

#include "qt/QtDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QTimerEvent>

namespace vistrel {

namespace {

// A posted private message, handled in posting order on the host's thread.
class PostedMessageEvent final : public QEvent {
public:
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit PostedMessageEvent(const PostedMessage& message) : QEvent(EventType()), message(message) {}
    const PostedMessage message;
};

} // namespace

QtHost::QtHost(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), baseDirectory_(QDir::currentPath()) {
    clock_.start();
}

QtHost::~QtHost() = default;

QUrl QtHost::ResolveLocation(const QString& path) const {
    const QUrl url(path);
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "file") return url;
    QString local = path;
    local.replace('\\', '/');
    return QUrl::fromLocalFile(QDir(baseDirectory_).absoluteFilePath(local));
}

std::unique_ptr<DownloadHandle> QtHost::openDownload(const std::string& path, DownloadSink& sink) {
    return std::make_unique<QtDownload>(*network_, ResolveLocation(QString::fromStdString(path)), sink,
                                        maxPieceBytes_);
}

void QtHost::post(const PostedMessage& message) {
    QCoreApplication::postEvent(this, new PostedMessageEvent(message));
}

void QtHost::fire(ControlEvent event) {
    if (event == ControlEvent::StaticDownloadEnd) emit staticDownloadEnd();
    else emit downloadEnd();
}

void QtHost::customEvent(QEvent* event) {
    if (event->type() != PostedMessageEvent::EventType()) return;
    if (client_) client_->OnMessage(static_cast<PostedMessageEvent*>(event)->message);
    emit messageHandled();
}

void QtHost::startTimer(int timerId, int intervalMs) {
    killTimer(timerId);
    qtTimerOf_[timerId] = QObject::startTimer(intervalMs);
}

void QtHost::killTimer(int timerId) {
    const auto found = qtTimerOf_.find(timerId);
    if (found == qtTimerOf_.end()) return;
    QObject::killTimer(found->second);
    qtTimerOf_.erase(found);
}

void QtHost::timerEvent(QTimerEvent* event) {
    for (const auto& [ourId, qtId] : qtTimerOf_) {
        if (qtId == event->timerId()) {
            if (client_) client_->OnTimer(ourId);
            return;
        }
    }
}

} // namespace vistrel
