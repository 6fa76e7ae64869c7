/*
 * Converts the images named by a scene's material maps to WLM files and renames the maps to match.
 * ConvertMapImages walks the map slots, derives each target name with WlmName and lets
 * ConvertImage load, encode and write the file. Results are remembered by source name, so an image
 * shared by several slots is converted once. A slot is renamed after its file was written, so a
 * failed map keeps its old name.
 */
#include "app/MapImageConversion.h"

#include "image/WlmEncoder.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/MapNames.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace vistrel::app {

namespace {

// The map's name with the text from the last "." of its last part replaced by ".wlm".
std::string WlmName(const std::string& name) {
    const size_t lastSeparator = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A dot in a folder name is no extension: "maps/wood.jpg" becomes "maps/wood.wlm", but
    // "a.b/wood" has its dot before the separator and becomes "a.b/wood.wlm".
    const bool dotInLastPart = dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator);
    return (dotInLastPart ? name.substr(0, dot) : name) + ".wlm";
}

Texture RgbTexture(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Texture texture;
    texture.width = rgb.width();
    texture.height = rgb.height();
    texture.bytesPerPixel = 3;
    texture.pixels.resize(static_cast<size_t>(rgb.width()) * rgb.height() * 3);
    // Copied row by row because QImage pads scan lines to four bytes while the texture is packed:
    // a row 5 pixels wide has 15 bytes of colour in a 16-byte line.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(texture.row(y), rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3);
    return texture;
}

// Encodes one image; "" on success, otherwise why not.
std::string ConvertImage(const std::string& source, const std::string& target) {
    QImage image;
    if (!image.load(QString::fromStdString(source))) return resources::FormatString(kStringMapImageUnreadable, {source});
    // The map name may contain folders, so the target's folder is created before the file is
    // written; mkpath also succeeds when it already exists.
    const QString folder = QFileInfo(QString::fromStdString(target)).path();
    if (!QDir().mkpath(folder)) return resources::FormatString(kStringMapFolderUncreatable, {folder.toStdString()});
    WlmEncodeOptions options;
    WlmEncodeError error;
    if (!WriteWlm(RgbTexture(image), target, options, error)) {
        // The problem strings follow the order of the problem enum, so the value is added to the
        // first id.
        const std::string why = resources::FormatString(kStringWlmProblemFirst + static_cast<int>(error.problem), error.details);
        return resources::FormatString(kStringMapImageUnwritable, {target, why});
    }
    return {};
}

} // namespace

MapConversionReport ConvertMapImages(Scene& scene, const std::string& inputFolder, const std::string& outputFolder) {
    MapConversionReport report;
    std::map<std::string, std::string> done; // source name -> why it failed ("" = written)
    for (Material& material : scene.materials) {
        for (const int slot : {kMapTexture, kMapOpacity, kMapBump, kMapSelfIllumination}) {
            MaterialMap& map = material.maps[slot];
            if (!map.used()) continue;
            // strnlen keeps the read inside the array when the name fills it without a terminating
            // zero.
            const std::string name(map.fileName, strnlen(map.fileName, sizeof map.fileName));
            const std::string wlmName = WlmName(name);
            // The new name must be shorter than the array so that a zero still fits behind it;
            // "a.b" grows to "a.wlm", so a name that fitted before may not fit now.
            if (!IsSafeMapName(name) || wlmName.size() >= sizeof map.fileName) continue; // the importer warned already
            auto found = done.find(name);
            // A failed conversion is stored too, so a second slot with the same name neither tries
            // again nor adds a second warning.
            if (found == done.end()) {
                found = done.emplace(name, ConvertImage(inputFolder + name, outputFolder + wlmName)).first;
                if (found->second.empty()) ++report.written;
                else report.warnings.push_back(found->second);
            }
            if (!found->second.empty()) continue;
            // Clearing the whole array first removes the tail of a longer old name and supplies
            // the terminating zero.
            std::memset(map.fileName, 0, sizeof map.fileName);
            std::memcpy(map.fileName, wlmName.data(), wlmName.size());
        }
    }
    return report;
}

} // namespace vistrel::app
