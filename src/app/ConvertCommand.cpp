/*
 * Runs one mesh conversion from the command line. Options are parsed and the paths checked first,
 * then ReplaceFileSafely opens the way to the output and ConvertModelIsolated writes the scene
 * through the descriptor it is given. Reports and textures are handled inside that same step,
 * after a successful conversion and before the new scene takes the output's place. Errors that end
 * the command go through Fail, which prints the line and supplies the exit code.
 */
#include "app/ConvertCommand.h"

#include "app/ConversionMessages.h"
#include "app/ProgressBar.h"
#include "authoring/IsolatedConversion.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/MapNames.h"
#include "scene/SafeFileReplace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace vistrel::app {
namespace {

namespace fs = std::filesystem;

struct ConvertOptions {
    std::string input;
    std::string output;
    ConversionSettings settings;
    bool verbose = false;
};

// Returning the exit code lets callers write "return Fail(...)". WriteTextures drops the value,
// because its lines are only warnings.
int Fail(const std::string& text) {
    std::fprintf(stderr, "vistrel convert: %s\n", text.c_str());
    return 1;
}

std::optional<long long> ParseCount(const std::string& text) {
    long long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is refused
    // by the end check. Overflow and empty text show up in status.
    if (status != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text, double low, double high) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // For an empty text, end already equals the end of the text, so the pointer test alone would
    // accept it as 0. "nan" needs isfinite, since both range comparisons are false for it.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<CameraChoice> ParseCameraChoice(const std::string& text) {
    if (text == "auto") return CameraChoice::Automatic;
    if (text == "source") return CameraChoice::Source;
    if (text == "framing") return CameraChoice::Framing;
    return std::nullopt;
}

// The value of an option that takes one; an error text when it is bad.
std::optional<std::string> TakeValue(const std::string& option, const std::string& value, ConvertOptions& options,
                                     bool& haveFaces, bool& haveRatio) {
    using resources::FormatString;
    if (option == "--base-faces") {
        const auto faces = ParseCount(value);
        if (!faces) return FormatString(kStringConvertBadBaseFaces, {value});
        options.settings.size.baseFaces = *faces;
        // The two flags record that an option was given at all, so ParseOptions can refuse the
        // pair in whichever order they came.
        haveFaces = true;
    } else if (option == "--base-ratio") {
        const auto ratio = ParseNumber(value, 0, 1);
        // ParseNumber includes both ends of its range, so 0 gets through it and has to be refused
        // here, while 1 is allowed.
        if (!ratio || *ratio <= 0) return FormatString(kStringConvertBadBaseRatio, {value});
        options.settings.size.baseRatio = *ratio;
        haveRatio = true;
    } else if (option == "--up") {
        const auto up = ParseUpAxis(value);
        if (!up) return FormatString(kStringConvertBadUp, {value});
        options.settings.import.up = *up;
    } else if (option == "--camera") {
        const auto choice = ParseCameraChoice(value);
        if (!choice) return FormatString(kStringConvertBadCamera, {value});
        options.settings.camera = *choice;
    } else {
        // This branch serves --crease without naming it, relying on TakesValue to let no other
        // option through. An option added there needs its own branch above.
        const auto degrees = ParseNumber(value, 0, 180);
        if (!degrees) return FormatString(kStringConvertBadCrease, {value});
        options.settings.import.creaseDegrees = static_cast<float>(*degrees);
    }
    return std::nullopt;
}

bool TakesValue(const std::string& argument) {
    return argument == "--base-faces" || argument == "--base-ratio" || argument == "--up" || argument == "--camera" ||
           argument == "--crease";
}

// An exit code when parsing ends the command (help or an error).
std::optional<int> ParseOptions(const std::vector<std::string>& arguments, ConvertOptions& options) {
    bool haveFaces = false, haveRatio = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Arguments are handled from left to right, so a bad one ahead of --help ends the command
        // with its error and the help is not shown.
        if (argument == "--help" || argument == "-h") {
            std::fputs(std::string(resources::LoadString(kStringConvertUsage)).c_str(), stdout);
            return 0;
        }
        if (TakesValue(argument)) {
            if (i + 1 >= arguments.size()) return Fail(resources::FormatString(kStringOptionNeedsValue, {argument}));
            // The increment steps onto the value and the loop's own one then moves past it. The
            // value is taken as it stands, even when it begins with '-'.
            if (const auto error = TakeValue(argument, arguments[++i], options, haveFaces, haveRatio)) return Fail(*error);
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is one character long, so it does not come here and counts as a file
            // name.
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
    options.settings.outputPath = options.output;
    return std::nullopt;
}

// The same file by identity (links and other spellings of its path included).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // An output that does not exist yet gives false whether or not an error is set, which is the
    // right answer: a new file cannot be the input.
    return fs::equivalent(a, b, error) && !error;
}

// The textures beside the scene, at their relative names; a warning for each that
// cannot be written.
void WriteTextures(const std::vector<BakedTexture>& textures, const std::string& outputFolder) {
    for (const BakedTexture& texture : textures) {
        const fs::path path = fs::path(outputFolder.empty() ? "." : outputFolder) / texture.name;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        // create_directories returns false for a folder that is already there, so the error code
        // is tested and not the result.
        if (error) {
            // A texture that cannot be written costs a warning and not the conversion, so the loop
            // goes on with the next one.
            Fail(resources::FormatString(kStringConvertWarning,
                                         {resources::FormatString(kStringMapFolderUncreatable, {path.parent_path().string()})}));
            continue;
        }
        std::string why;
        if (!ReplaceFileWithBytes(path.string(), texture.wlm, why))
            Fail(resources::FormatString(kStringConvertWarning,
                                         {resources::FormatString(kStringMapImageUnwritable, {path.string(), why})}));
    }
}

// Why `output` cannot be written, before anything is: it names a folder, or lies in one
// that does not exist.
std::optional<std::string> RefusedOutput(const std::string& output) {
    std::error_code error;
    if (fs::is_directory(output, error)) return resources::FormatString(kStringOutputIsFolder, {output});
    const fs::path folder = fs::path(output).parent_path();
    // A bare name such as "out.3dp" has an empty parent path. It stands for the current folder,
    // but is_directory would say no to it.
    if (!folder.empty() && !fs::is_directory(folder, error))
        return resources::FormatString(kStringOutputFolderMissing, {output, folder.string()});
    return std::nullopt;
}

} // namespace

int RunConvertCommand(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    if (const auto exitCode = ParseOptions(arguments, options)) return *exitCode;
    // With an error code, exists does not throw; it returns false when the path cannot be
    // examined, so such an input is reported as missing too.
    if (std::error_code missing; !fs::exists(options.input, missing))
        return Fail(resources::FormatString(kStringNoSuchInputFile, {options.input}));
    // Said before the conversion, which may take minutes, and before any texture is written.
    if (const auto refused = RefusedOutput(options.output)) return Fail(*refused);
    if (SameFile(options.input, options.output))
        return Fail(Worded({AuthoringProblem::OutputIsInput, {options.output}}));

    ConversionResult result;
    AuthoringReport problem;
    // These separate three failures. With tried false, ReplaceFileSafely gave up before the
    // conversion began and problem says nothing. With converted false, problem holds the reason.
    // With both true but written false, the replacement itself failed and why explains it.
    bool tried = false, converted = false;
    std::string why;
    // The child writes the scene into a temporary file beside the output, which replaces
    // the output only once the conversion has succeeded and the textures are written.
    const bool written = ReplaceFileSafely(
        options.output,
        [&](int descriptor, std::string&) {
            tried = true;
            {
                // The inner block ends the bar's lifetime before the reports are printed, since
                // both go to standard error.
                ProgressBar bar(std::string(resources::LoadString(kStringConvertBuilding)));
                converted = ConvertModelIsolated(options.input, options.settings, [&](double f) { bar.Show(f); }, result,
                                                 problem, ConversionBudgetBytes(options.input), nullptr, 0, descriptor);
            }
            // The callback's own error text stays unset here, because the reason is in problem and
            // is worded once ReplaceFileSafely has returned.
            if (!converted) return false;
            PrintReports("vistrel convert", kStringConvertWarning, result.warnings, options.verbose);
            PrintReports("vistrel convert", kStringConvertNote, result.notes, options.verbose);
            WriteTextures(result.textures, DirectoryPrefix(options.output));
            return true;
        },
        why);
    if (tried && !converted) return Fail(Worded(problem));
    if (!written) return Fail(options.output + ": " + why);
    const std::string summary = resources::FormatString(
        kStringConvertSummary, {options.output, std::to_string(result.objectCount), std::to_string(result.inputFaces),
                                std::to_string(result.baseFaces), std::to_string(result.splitCount)});
    std::printf("%s\n", summary.c_str());
    // Texture warnings do not change this: the exit code is 0 once the scene itself is in place.
    return 0;
}

} // namespace vistrel::app
