#include "app/PictureFile.h"

#include "scene/SafeFileReplace.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>

namespace vistrel {

bool SavePicture(const QImage& picture, const std::string& path, const char* format) {
    const QByteArray suffix = QFileInfo(QString::fromStdString(path)).suffix().toLatin1();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format != nullptr ? format : suffix.constData())) return false;
    std::string error;
    return ReplaceFileWithBytes(path, {reinterpret_cast<const uint8_t*>(encoded.constData()),
                                       static_cast<size_t>(encoded.size())}, error);
}

} // namespace vistrel
