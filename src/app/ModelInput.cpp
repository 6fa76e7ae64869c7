/*
 * Decides whether a location is a model to convert, converts it in memory and has the host serve
 * the result under the same location. ServeConvertedModel does all of this in one blocking call;
 * the window uses the separate steps, converting on a worker thread and serving on its own.
 * Locations that are not local files pass through untouched, for the ordinary download.
 */
#include "app/ModelInput.h"

#include "app/ConversionMessages.h"
#include "app/ModelConverter.h"
#include "app/ProgressBar.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/MapNames.h"

#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vistrel::app {
namespace {

namespace fs = std::filesystem;

// The local file a location names, if it names one.
std::optional<std::string> LocalPath(const std::string& location) {
    const QUrl url(QString::fromStdString(location));
    const QString scheme = url.scheme().toLower();
    if (scheme == "file") return url.toLocalFile().toStdString();
    // "model.obj" has no scheme and is returned as it is, while a relative name such as "ab:c.obj"
    // counts as remote.
    if (scheme.size() > 1) return std::nullopt; // http:, https:, ... (a one-letter scheme is a drive)
    return location;
}

} // namespace

bool TakeModelOptions(Arguments& arguments, BaseSize& size, std::string& error) {
    for (size_t i = 0; i < arguments.size();) {
        if (arguments[i] != "--base-faces") {
            ++i;
            continue;
        }
        const auto faces = i + 1 < arguments.size() ? ParsePositive(arguments[i + 1]) : std::nullopt;
        if (!faces) {
            error = i + 1 < arguments.size() ? resources::FormatString(kStringConvertBadBaseFaces, {arguments[i + 1]})
                                             : resources::FormatString(kStringOptionNeedsValue, {arguments[i]});
            return false;
        }
        size.baseFaces = *faces;
        // `i` stays put, because the next argument moves into this place: "--base-faces 500 m.obj"
        // leaves "m.obj" at `i`. If the option is repeated, the last value wins.
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
    }
    return true;
}

bool IsMissingLocalFile(const std::string& location) {
    const auto path = LocalPath(location);
    std::error_code error;
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined counts as missing too.
    return path && !fs::exists(*path, error);
}

bool IsModelToConvert(const std::string& location) {
    const auto path = LocalPath(location);
    std::error_code error;
    if (!path || !fs::is_regular_file(*path, error)) return false;
    if (fs::path(*path).extension() == ".3dp" || fs::path(*path).extension() == ".3DP") return false;
    // The zeros stand if the file is empty or cannot be read; the signature then does not match
    // and the file counts as a model.
    unsigned char signature[2] = {0, 0};
    std::ifstream(*path, std::ios::binary).read(reinterpret_cast<char*>(signature), 2);
    return !(signature[0] == 0x2C && signature[1] == 0x0A); // 2604, little-endian
}

bool ConvertForServing(const std::string& location, const BaseSize& size, const ProgressCallback& progress,
                       const std::atomic<bool>* cancel, ConversionResult& result, std::string& error) {
    const auto path = LocalPath(location);
    // Returns false with `error` unset, so callers test IsModelToConvert first.
    if (!path) return false;
    ConversionSettings settings;
    settings.size = size;
    return ConvertModelFile(*path, settings, progress, cancel, result, error);
}

void ServeModel(const std::string& location, const ConversionResult& result, QtHost& host) {
    host.serveFromMemory(location, result.scene);
    const std::string folder = DirectoryPrefix(location);
    // The textures are served under the model's folder, beside the scene, not under their bare
    // names.
    for (const BakedTexture& texture : result.textures) host.serveFromMemory(folder + texture.name, texture.wlm);
    std::fprintf(stderr, "vistrel: %s\n",
                 resources::FormatString(kStringOpenedModel, {location, std::to_string(result.objectCount),
                                                              std::to_string(result.inputFaces)}).c_str());
}

bool ServeConvertedModel(const std::string& location, const BaseSize& size, QtHost& host, std::string& error) {
    // Must come first: IsModelToConvert is false for a missing file, which would then pass as
    // success.
    if (IsMissingLocalFile(location)) {
        error = resources::FormatString(kStringNoSuchInputFile, {location});
        return false;
    }
    if (!IsModelToConvert(location)) return true;
    ConversionResult result;
    {
        // The inner scope destroys the bar before the warnings are printed.
        ProgressBar bar(std::string(resources::LoadString(kStringConvertingModel)));
        if (!ConvertForServing(location, size, [&](double f) { bar.Show(f); }, nullptr, result, error)) return false;
    }
    PrintReports("vistrel", kStringConvertWarning, result.warnings, false);
    ServeModel(location, result, host);
    return true;
}

} // namespace vistrel::app
