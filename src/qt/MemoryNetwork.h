#pragma once
// A QNetworkAccessManager that answers requests for some URLs from bytes held in memory
// (a model converted on the fly, and its textures) and passes every other request on.
// So a scene made in memory streams through the same download path as a file.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <map>

namespace vistrel {

class MemoryNetwork final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Requests for `url` (a file: URL; "." and ".." parts do not matter) get `bytes`.
    void serve(const QUrl& url, QByteArray bytes);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoing) override;

private:
    static QString Key(const QUrl& url);
    std::map<QString, QByteArray> served_;
};

} // namespace vistrel
