#pragma once
// Writing a drawn or traced picture through the program's crash-safe writer, encoded in
// memory first, so a failed encode or write never truncates an existing file. PNG (the
// usual case) is encoded by our own encoder (PngEncoding) without Qt Gui; any other
// format Qt writes (BMP, JPEG, PPM, ...) goes through Qt's image writers by
// SavePictureInOtherFormat, which the program takes from its Gui module, so only those
// pictures load it.

#include "app/PngEncoding.h"

#include <string>

namespace vistrel {

// `format` as Qt's image writers name it ("PNG"); null: from the extension of `path`.
// False when the picture could not be encoded or written; `moduleError` then holds the
// loader's reason if it was the Gui module that could not be loaded, and is empty otherwise.
bool WritePicture(const PngSource& picture, const std::string& path, const char* format, std::string& moduleError);

// A picture in a format other than PNG, by Qt's writers (app/PictureFile.cpp in the
// libraries, app/PictureOtherFormatLoaded.cpp in the program). `format` may be null, as above.
bool SavePictureInOtherFormat(const PngSource& picture, const std::string& path, const char* format,
                              std::string& moduleError);

} // namespace vistrel
