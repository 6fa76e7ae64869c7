/*
 * Chooses the encoder by format name: PNG is encoded here, and anything else goes to
 * SavePictureInOtherFormat. An explicit format wins over the path's extension.
 */
#include "app/PictureOutput.h"

#include "scene/SafeFileReplace.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vistrel {

namespace {

bool NamesPng(std::string name) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "png";
}

// The extension of `path` without its dot, as Qt's writers take it.
std::string ExtensionOf(const std::string& path) {
    // The path's extension() keeps the dot: "a.PNG" gives ".PNG", cut to "PNG" below.
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

} // namespace

bool WritePicture(const PngSource& picture, const std::string& path, const char* format, std::string& moduleError) {
    // Cleared first, so a PNG that fails leaves no module reason behind.
    moduleError.clear();
    if (!NamesPng(format != nullptr ? std::string(format) : ExtensionOf(path)))
        return SavePictureInOtherFormat(picture, path, format, moduleError);
    const std::optional<std::vector<uint8_t>> png = EncodePng(picture);
    if (!png) return false;
    std::string error;
    return ReplaceFileWithBytes(path, {png->data(), png->size()}, error);
}

} // namespace vistrel
