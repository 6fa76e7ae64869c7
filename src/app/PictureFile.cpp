/*
 * Encodes a QImage in memory and hands the finished bytes to ReplaceFileWithBytes. SavePicture
 * asks OurPngOf first and falls back to Qt's writer when that returns nothing.
 * SavePictureInOtherFormat wraps raw rows in a QImage and then takes the same path.
 */
#include "app/PictureFile.h"

#include "app/PictureOutput.h"
#include "app/PngEncoding.h"
#include "scene/SafeFileReplace.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>

namespace vistrel {

namespace {

// The PNG of a picture in 8-bit RGB or RGBA by our own encoder (PngEncoding), which
// is several times faster than Qt's; nothing for other formats, which Qt writes.
std::optional<std::vector<uint8_t>> OurPngOf(const QImage& picture, const QByteArray& format) {
    if (format.compare("png", Qt::CaseInsensitive) != 0) return std::nullopt;
    int bytesPerPixel = 0;
    // Only these two layouts hold their bytes as EncodePng reads them. A Format_RGB32 picture, for
    // one, goes to Qt even as a PNG.
    switch (picture.format()) {
    case QImage::Format_RGB888: bytesPerPixel = 3; break;
    case QImage::Format_RGBA8888: bytesPerPixel = 4; break;
    default: return std::nullopt;
    }
    return EncodePng({picture.constBits(), picture.width(), picture.height(),
                      static_cast<size_t>(picture.bytesPerLine()), bytesPerPixel});
}

} // namespace

bool SavePicture(const QImage& picture, const std::string& path, const char* format) {
    const QByteArray suffix = QFileInfo(QString::fromStdString(path)).suffix().toLatin1();
    const QByteArray chosen = format != nullptr ? QByteArray(format) : suffix;
    std::string error;
    // An empty result covers a refusal by EncodePng as well as another format or layout, and Qt
    // then gets its try.
    if (const std::optional<std::vector<uint8_t>> png = OurPngOf(picture, chosen))
        return ReplaceFileWithBytes(path, {png->data(), png->size()}, error);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, chosen.constData())) return false;
    return ReplaceFileWithBytes(path, {reinterpret_cast<const uint8_t*>(encoded.constData()),
                                       static_cast<size_t>(encoded.size())}, error);
}

bool SavePictureInOtherFormat(const PngSource& picture, const std::string& path, const char* format, std::string&) {
    if (picture.bytesPerPixel != 3 && picture.bytesPerPixel != 4) return false;
    // The QImage borrows the rows without copying them, so they must stay valid until SavePicture
    // returns. The stride is passed because Qt would otherwise take rows to be padded to 4 bytes.
    const QImage image(picture.rows, picture.width, picture.height, static_cast<qsizetype>(picture.stride),
                       picture.bytesPerPixel == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    return SavePicture(image, path, format);
}

} // namespace vistrel
