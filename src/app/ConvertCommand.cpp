#include "app/ConvertCommand.h"

#include "app/MapImageConversion.h"
#include "authoring/MeshImport.h"
#include "authoring/SceneAssembly.h"
#include "format3dp/FileStream.h"
#include "format3dp/SafeFileWrite.h"
#include "format3dp/SceneWriter.h"
#include "scene/MapNames.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vistrel::app {
namespace {

constexpr const char* kUsage =
    "usage: vistrel convert IN OUT.3dp [--base-faces N | --base-ratio R]\n"
    "  Reads a mesh file (OBJ with MTL, PLY, STL, OFF, glTF/GLB, 3DS, Collada, ...) and\n"
    "  writes a progressive 3DP scene: a coarse base mesh that streams first, then the\n"
    "  vertex splits that refine it back to the full mesh.\n"
    "  --base-faces N  faces of the base meshes, for the whole scene\n"
    "  --base-ratio R  base faces as a fraction of the input's, 0 < R <= 1 (default 0.05)\n";

struct ConvertOptions {
    std::string input;
    std::string output;
    BaseSize size;
};

int Fail(const std::string& text) {
    std::fprintf(stderr, "vistrel convert: %s\n", text.c_str());
    return 1;
}

std::optional<long long> ParseCount(const std::string& text) {
    long long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<double> ParseRatio(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0 || value > 1)
        return std::nullopt;
    return value;
}

// An exit code when parsing ends the command (help or an error).
std::optional<int> ParseOptions(const std::vector<std::string>& arguments, ConvertOptions& options) {
    bool haveFaces = false, haveRatio = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--base-faces" || argument == "--base-ratio") {
            if (i + 1 >= arguments.size()) return Fail(argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--base-faces") {
                const auto faces = ParseCount(value);
                if (!faces) return Fail("--base-faces wants a whole number above 0, not \"" + value + "\"");
                options.size.baseFaces = *faces;
                haveFaces = true;
            } else {
                const auto ratio = ParseRatio(value);
                if (!ratio) return Fail("--base-ratio wants a number above 0 and at most 1, not \"" + value + "\"");
                options.size.baseRatio = *ratio;
                haveRatio = true;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            return Fail("unknown option " + argument + " (see --help)");
        } else if (options.input.empty()) {
            options.input = argument;
        } else if (options.output.empty()) {
            options.output = argument;
        } else {
            return Fail("one input and one output file, please: \"" + argument + "\" is a third");
        }
    }
    if (haveFaces && haveRatio) return Fail("give --base-faces or --base-ratio, not both");
    if (options.input.empty() || options.output.empty()) return Fail("needs an input and an output file (see --help)");
    return std::nullopt;
}

// A one-line bar redrawn in place, only on a terminal and only when the percentage moves.
class ProgressBar {
public:
    explicit ProgressBar(const char* label) : label_(label), enabled_(isatty(fileno(stderr)) != 0) {}
    ~ProgressBar() { Finish(); }

    void Show(double fraction) {
        if (!enabled_) return;
        const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        constexpr int kWidth = 40;
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < percent * kWidth / 100 ? '#' : '.';
        bar[kWidth] = 0;
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_, bar, percent);
        std::fflush(stderr);
        shown_ = true;
    }
    void Finish() {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    const char* label_;
    bool enabled_;
    bool shown_ = false;
    int lastPercent_ = -1;
};

// Writes the scene so that a failure leaves no torn file at `path`.
bool WriteSceneFile(Scene& scene, const std::string& path, std::string& error) {
    SceneFileFlags flags;
    flags.headlight = scene.lights.empty() ? 1 : 0;
    std::string why;
    const bool written = WriteFileSafely(
        path, [&](ChunkStream& stream, std::string& reason) { return WriteScene3dp(scene, flags, stream, reason); }, why);
    if (!written) error = path + ": " + why;
    return written;
}

} // namespace

int RunConvertCommand(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    if (const auto exitCode = ParseOptions(arguments, options)) return *exitCode;

    ImportedScene imported;
    std::string error;
    if (!ImportMeshFile(options.input, imported, error)) return Fail(error);
    for (const std::string& warning : imported.warnings) std::fprintf(stderr, "vistrel convert: warning: %s\n", warning.c_str());

    Scene scene;
    AssemblyReport report;
    {
        ProgressBar bar("building");
        if (!AssembleScene(imported, options.size, [&](double f) { bar.Show(f); }, scene, report, error))
            return Fail(options.input + ": " + error);
    }
    for (const std::string& note : report.notes) std::fprintf(stderr, "vistrel convert: note: %s\n", note.c_str());
    const MapConversionReport maps =
        ConvertMapImages(scene, DirectoryPrefix(options.input), DirectoryPrefix(options.output));
    for (const std::string& warning : maps.warnings) std::fprintf(stderr, "vistrel convert: warning: %s\n", warning.c_str());
    if (!WriteSceneFile(scene, options.output, error)) return Fail(error);
    std::printf("%s: %d objects, %lld faces, base %lld faces, %lld splits\n", options.output.c_str(),
                scene.objectCount(), static_cast<long long>(report.inputFaces),
                static_cast<long long>(report.baseFaces), static_cast<long long>(report.splitCount));
    return 0;
}

} // namespace vistrel::app
