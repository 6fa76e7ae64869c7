#pragma once
// Writing a picture (PNG, or any format Qt writes, chosen by the file's extension) through
// the program's crash-safe writer: the picture is encoded in memory first, so a failed
// encode or write never truncates an existing file. PNGs of 8-bit RGB and RGBA pictures
// are encoded by our own fast encoder (PngEncoding), the rest by Qt.

#include <QImage>

#include <string>

namespace vistrel {

// `format` as QImageWriter names it ("PNG"); null: from the extension of `path`.
bool SavePicture(const QImage& picture, const std::string& path, const char* format = nullptr);

} // namespace vistrel
