/*
 * Runs a mesh conversion as one straight sequence: parse the options, import the mesh, assemble
 * the progressive scene, convert its map images, write the file and print a summary. Each step
 * that can fail ends the command through Fail with exit code 1, while warnings and notes are
 * printed and the work goes on. The base size from the options steers the assembly, whose report
 * supplies the face and split counts for the summary. Messages and progress go to standard error,
 * so standard output carries only the summary or the help text.
 */
#include "app/ConvertCommand.h"

#include "app/MapImageConversion.h"
#include "authoring/MeshImport.h"
#include "authoring/SceneAssembly.h"
#include "format3dp/FileStream.h"
#include "format3dp/SafeFileWrite.h"
#include "format3dp/SceneWriter.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/MapNames.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace vistrel::app {
namespace {

struct ConvertOptions {
    std::string input;
    std::string output;
    BaseSize size;
};

// Has the same signature as Fail in app/CommandLine.h, so including that header here would make
// the calls ambiguous.
int Fail(const std::string& text) {
    std::fprintf(stderr, "vistrel convert: %s\n", text.c_str());
    return 1;
}

// An importer or builder report in the user's language: its details fill %1, %2, ...
std::string Worded(const AuthoringReport& report) {
    // The problem's number is used as an offset from the first string id, so the strings must
    // stand in the order of the enum: value 3 takes the id three after the first.
    return resources::FormatString(kStringAuthoringProblemFirst + static_cast<int>(report.problem), report.details);
}

// One "warning: ..." or "note: ..." line on standard error.
void PrintLabelled(int labelId, const std::string& text) {
    std::fprintf(stderr, "vistrel convert: %s\n", resources::FormatString(labelId, {text}).c_str());
}

std::optional<long long> ParseCount(const std::string& text) {
    long long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

// Accepts values above 0 up to and including 1, so "0.25" passes and "1.5" does not. strtod also
// reads "nan" and "inf", which isfinite refuses. Empty text needs its own test, because there the
// end pointer equals the text's end.
std::optional<double> ParseRatio(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0 || value > 1)
        return std::nullopt;
    return value;
}

// An exit code when parsing ends the command (help or an error).
std::optional<int> ParseOptions(const std::vector<std::string>& arguments, ConvertOptions& options) {
    // These record that an option was given, whatever its value, so that using both can be refused
    // after the loop. Repeating the same option is allowed and the last value wins.
    bool haveFaces = false, haveRatio = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(std::string(resources::LoadString(kStringConvertUsage)).c_str(), stdout);
            return 0;
        }
        if (argument == "--base-faces" || argument == "--base-ratio") {
            if (i + 1 >= arguments.size()) return Fail(resources::FormatString(kStringOptionNeedsValue, {argument}));
            // Takes the next argument as the value whatever it looks like, so "--base-faces
            // --help" reports a bad count instead of showing the help.
            const std::string& value = arguments[++i];
            if (argument == "--base-faces") {
                const auto faces = ParseCount(value);
                if (!faces) return Fail(resources::FormatString(kStringConvertBadBaseFaces, {value}));
                options.size.baseFaces = *faces;
                haveFaces = true;
            } else {
                const auto ratio = ParseRatio(value);
                if (!ratio) return Fail(resources::FormatString(kStringConvertBadBaseRatio, {value}));
                options.size.baseRatio = *ratio;
                haveRatio = true;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            return Fail(resources::FormatString(kStringUnknownOption, {argument}));
        } else if (options.input.empty()) {
            options.input = argument;
        } else if (options.output.empty()) {
            options.output = argument;
        } else {
            return Fail(resources::FormatString(kStringConvertThirdFile, {argument}));
        }
    }
    if (haveFaces && haveRatio) return Fail(std::string(resources::LoadString(kStringConvertBothBaseSizes)));
    if (options.input.empty() || options.output.empty())
        return Fail(std::string(resources::LoadString(kStringConvertNeedsFiles)));
    return std::nullopt;
}

// A one-line bar redrawn in place, only on a terminal and only when the percentage moves.
class ProgressBar {
public:
    explicit ProgressBar(std::string label) : label_(std::move(label)), enabled_(isatty(fileno(stderr)) != 0) {}
    ~ProgressBar() { Finish(); }

    void Show(double fraction) {
        if (!enabled_) return;
        const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
        // Mesh building may report far more often than the percentage changes. lastPercent_ starts
        // at -1, so 0% is drawn too.
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        constexpr int kWidth = 40;
        char bar[kWidth + 1];
        // Integer division fills only complete cells: 50% gives 20 of 40, 99% gives 39, and the
        // last one appears at 100%.
        for (int i = 0; i < kWidth; ++i) bar[i] = i < percent * kWidth / 100 ? '#' : '.';
        bar[kWidth] = 0;
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar, percent);
        std::fflush(stderr);
        shown_ = true;
    }
    // Ends the bar's line if one was drawn. Clearing shown_ makes a second call, such as the
    // destructor's, do nothing.
    void Finish() {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    std::string label_;
    bool enabled_;
    bool shown_ = false;
    int lastPercent_ = -1;
};

// Writes the scene so that a failure leaves no torn file at `path`.
bool WriteSceneFile(Scene& scene, const std::string& path, std::string& error) {
    SceneFileFlags flags;
    // The headlight is switched on only for a scene that brings no lights of its own.
    flags.headlight = scene.lights.empty() ? 1 : 0;
    std::string why;
    // WriteFileSafely supplies the stream and the callback fills it; a reason from either ends up
    // in the message after the path.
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
    AuthoringReport problem;
    if (!ImportMeshFile(options.input, imported, problem)) return Fail(Worded(problem));
    for (const AuthoringReport& warning : imported.warnings) PrintLabelled(kStringConvertWarning, Worded(warning));

    Scene scene;
    AssemblyReport report;
    {
        // The inner scope destroys the bar once the scene is built, which ends its line before the
        // notes below are printed.
        ProgressBar bar(std::string(resources::LoadString(kStringConvertBuilding)));
        if (!AssembleScene(imported, options.size, [&](double f) { bar.Show(f); }, scene, report, problem))
            return Fail(options.input + ": " + Worded(problem));
    }
    for (const AuthoringReport& note : report.notes) PrintLabelled(kStringConvertNote, Worded(note));
    // Problems with map images are only warnings here, so the scene is still written.
    const MapConversionReport maps =
        ConvertMapImages(scene, DirectoryPrefix(options.input), DirectoryPrefix(options.output));
    for (const std::string& warning : maps.warnings) PrintLabelled(kStringConvertWarning, warning);
    std::string error;
    if (!WriteSceneFile(scene, options.output, error)) return Fail(error);
    const std::string summary = resources::FormatString(
        kStringConvertSummary, {options.output, std::to_string(scene.objectCount()), std::to_string(report.inputFaces),
                                std::to_string(report.baseFaces), std::to_string(report.splitCount)});
    // Reached only after the file has been written, so a summary on standard output means that the
    // conversion succeeded.
    std::printf("%s\n", summary.c_str());
    return 0;
}

} // namespace vistrel::app
