/*
 * Runs the raytrace command from its arguments to its exit code. ParseRaytraceOptions fills
 * RaytraceOptions or ends the command early; then a control streams the scene, RenderImage traces
 * it, and WriteTracedPicture saves the result as PNG or TGA. Helpers that can stop the command
 * return an optional: a value is the exit code or error message to end with, and nullopt means
 * carry on. Failures to render are told apart before anything is written, while a cancelled or
 * incomplete picture is written first and reported after.
 */
#include "app/RaytraceCommand.h"

#include "app/PictureOutput.h"
#include "app/ControlSetup.h"
#include "app/ModelInput.h"
#include "app/TerminalRenderReporter.h"
#include "image/TextureWriters.h"
#include "raytrace/RenderImage.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace vistrel::app {

namespace {

using resources::FormatString;

// The RayTrace dialog's ranges.
constexpr int kMinSide = 16, kMaxSide = 10240;
constexpr int kMaxRayDepth = 16;
constexpr int kMaxAntialiasDepth = 4, kMaxAntialiasFactor = 255;
constexpr int kMaxThreads = 1024;

enum class PictureFormat { Png, Tga };

// What the command line asks for, filled in by ParseRaytraceOptions. An empty `output` or
// `control.location` means the argument was not given, and is refused once parsing ends.
struct RaytraceOptions {
    ControlOptions control;
    std::string output;
    // Set together with `output` from its extension, so this first value lasts only while no
    // output has been named.
    PictureFormat format = PictureFormat::Png;
    RenderSettings render; // the dialog's first values: 320 x 240, depth 3, antialiasing 1 / 32
    bool shadows = true;
};

// A whole number within least..most written in plain digits, or nullopt.
std::optional<int> ParseWithin(std::string_view text, int least, int most) {
    int value = 0;
    // from_chars skips no spaces and takes no plus sign. It stops at the first character that does
    // not fit, so "12x" is refused by the `end` test, and a number too large for int by `status`.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return std::nullopt;
    return value;
}

// Only `text` is folded to lower case, and only its ASCII letters, so `suffix` must be given in
// lower case.
bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        const char c = text[text.size() - suffix.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != suffix[i]) return false;
    }
    return true;
}

// Applies one option that takes a value; an error message when the value is refused.
std::optional<std::string> TakeOptionValue(const std::string& option, const std::string& value,
                                           RaytraceOptions& options) {
    auto badNumber = [&](int least, int most) {
        return FormatString(kStringRaytraceBadNumber, {option, value, std::to_string(least), std::to_string(most)});
    };
    if (option == "-o" || option == "--output") {
        // The length test refuses a bare ".png", which is an extension with no name before it.
        if (EndsWithIgnoringCase(value, ".png") && value.size() > 4) options.format = PictureFormat::Png;
        else if (EndsWithIgnoringCase(value, ".tga") && value.size() > 4) options.format = PictureFormat::Tga;
        else return FormatString(kStringRaytraceBadOutput, {value});
        options.output = value;
    } else if (option == "--size") {
        // "640x480" splits into "640" and "480". "640X480" has no lower-case x and is refused, and
        // so is "640x480x2", whose second part is "480x2".
        const size_t x = value.find('x');
        const auto w = x == std::string::npos ? std::nullopt : ParseWithin(value.substr(0, x), kMinSide, kMaxSide);
        const auto h = x == std::string::npos ? std::nullopt : ParseWithin(value.substr(x + 1), kMinSide, kMaxSide);
        // Both sides are checked before either is stored, so a bad height does not leave a new
        // width behind.
        if (!w || !h) return FormatString(kStringRaytraceBadSize, {value});
        options.render.width = *w;
        options.render.height = *h;
    } else if (option == "--depth") {
        const auto depth = ParseWithin(value, 1, kMaxRayDepth);
        if (!depth) return badNumber(1, kMaxRayDepth);
        options.render.maxRayDepth = *depth;
    } else if (option == "--aa") {
        // The depth comes before the slash and the factor after it: "2/32" gives depth 2 and
        // factor 32. Zero is allowed for both, unlike for --depth and --threads.
        const size_t slash = value.find('/');
        const auto depth = slash == std::string::npos ? std::nullopt : ParseWithin(value.substr(0, slash), 0, kMaxAntialiasDepth);
        const auto factor = slash == std::string::npos ? std::nullopt : ParseWithin(value.substr(slash + 1), 0, kMaxAntialiasFactor);
        if (!depth || !factor) return FormatString(kStringRaytraceBadAntialias, {value});
        options.render.antialiasDepth = *depth;
        options.render.antialiasFactor = *factor;
    } else if (option == "--threads") {
        const auto threads = ParseWithin(value, 1, kMaxThreads);
        if (!threads) return badNumber(1, kMaxThreads);
        options.render.threads = *threads;
    }
    return std::nullopt;
}

// Returns the exit code when the command is over, 0 after the help and Fail's code after an error,
// or nullopt when `options` is complete.
std::optional<int> ParseRaytraceOptions(Arguments arguments, RaytraceOptions& options) {
    std::string error;
    // Has to run before the loop, which would refuse --set and --props as unknown options.
    if (!TakeControlOptions(arguments, options.control, error)) return Fail(error);
    // Set before the loop so that --threads can replace it. A user cannot ask for 0, as --threads
    // starts at 1.
    options.render.threads = 0; // the machine's hardware threads unless --threads says otherwise
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Arguments are read in order, so the help wins over mistakes after it but not over one
        // before it.
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", std::string(resources::LoadString(kStringRaytraceUsage)).c_str());
            return 0;
        }
        if (argument == "--no-shadows") {
            options.shadows = false;
        } else if (argument == "-o" || argument == "--output" || argument == "--size" || argument == "--depth" ||
                   argument == "--aa" || argument == "--threads") {
            if (i + 1 >= arguments.size()) return Fail(FormatString(kStringOptionNeedsValue, {argument}));
            // The index moves on here so that the value is not read again as an argument. Whatever
            // follows is taken as the value: in "-o --size", "--size" is the output name, and is
            // refused for its extension.
            if (const auto refused = TakeOptionValue(argument, arguments[++i], options)) return Fail(*refused);
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" does not come here, because of the length test; it counts as a location.
            return Fail(FormatString(kStringUnknownOption, {argument}));
        } else if (options.control.location.empty()) {
            // The first plain argument is the scene, and a second one is refused below.
            options.control.location = argument;
        } else {
            return Fail(FormatString(kStringUnknownOption, {argument}));
        }
    }
    // Checked only after the loop, since the location and the output may come in any order among
    // the options.
    if (options.control.location.empty()) return Fail(FormatString(kStringNeedsLocation, {"raytrace"}));
    if (options.output.empty()) return Fail(FormatString(kStringNeedsOutput, {"raytrace"}));
    return std::nullopt;
}

bool WriteTracedPicture(const Texture& picture, const std::string& path, PictureFormat format) {
    if (format == PictureFormat::Tga) return WriteTga(picture, path);
    std::string noModuleNeeded; // a PNG is written without the Gui module
    // The texture's rows are packed RGB, so the stride is 3 bytes a pixel with no padding: 960 for
    // a width of 320. Naming "PNG" outright keeps WritePicture from looking at the extension.
    return WritePicture({picture.pixels.data(), picture.width, picture.height, 3 * static_cast<size_t>(picture.width), 3},
                        path, "PNG", noModuleNeeded);
}

} // namespace

int RunRaytraceCommand(int argc, char** argv, Arguments arguments) {
    // The default limits leave the octree's memory at SIZE_MAX, which is no limit in practice.
    return RunRaytraceCommand(argc, argv, std::move(arguments), RaytraceLimits{});
}

int RunRaytraceCommand(int argc, char** argv, Arguments arguments, const RaytraceLimits& limits) {
    RaytraceOptions options;
    // Parsing comes before any Qt object is made, so the help and bad options end the command
    // without a control or a download.
    if (const auto exitCode = ParseRaytraceOptions(std::move(arguments), options)) return *exitCode;
    options.render.octreeMemoryLimit = limits.octreeMemory;

    // Made before the host and the control, and so destroyed after them; the host's network access
    // needs it.
    QCoreApplication application(argc, argv);
    QtHost host;
    CVistrelCtrl control(host);
    // The command line's properties win over the flags the scene file sets (StreamScene).
    StreamResult streamed;
    if (const std::optional<int> exitCode = OpenAndStream(control, host, options.control, streamed)) return *exitCode;
    control.PrepareRaytrace();
    Scene& scene = control.scene();
    // Set after PrepareRaytrace, so that --no-shadows has the last word on shadows.
    scene.castShadows = options.shadows ? 1 : 0;
    WatchForInterrupt();
    TerminalRenderReporter reporter(stderr, isatty(fileno(stderr)) != 0);
    RenderResult result = RenderImage(scene, scene.view, options.render, reporter);
    // Read before the picture is written, so the time reported does not include saving the file.
    const std::string elapsed = reporter.elapsed();
    // Tested before the outcome, so that a shortage in the octree gets its own message, with the
    // number of faces and not the picture's size.
    if (result.shortage == RenderShortage::Octree)
        return Fail(FormatString(kStringRaytraceNoOctreeMemory, {std::to_string(ActiveFaceCount(scene))}));
    if (result.outcome == RenderOutcome::OutOfMemory || result.outcome == RenderOutcome::BadSize)
        return Fail(FormatString(kStringRaytraceNoMemory, {std::to_string(options.render.width),
                                                           std::to_string(options.render.height)}));
    const bool cancelled = result.outcome == RenderOutcome::Cancelled;
    // A cancelled render is saved as the grid it reached, as the Image View shows it.
    const Texture picture = cancelled ? SampleGrid(result.image, result.cols, result.rows) : std::move(result.image);
    // A failed write comes before the cancelled case, so a cancelled render that cannot be saved
    // returns Fail's code and not 130.
    if (!WriteTracedPicture(picture, options.output, options.format))
        return Fail(FormatString(kStringCannotWrite, {options.output}));
    // Taken from the picture itself and not from the options, because the grid of a cancelled
    // render can be smaller than the size asked for.
    const std::string width = std::to_string(picture.width), height = std::to_string(picture.height);
    if (cancelled) {
        // Fail is called for its message alone; its return value is dropped in favour of 130,
        // which is 128 plus 2, the number of SIGINT.
        Fail(FormatString(kStringRaytraceCancelled, {options.output, width, height}));
        return 130; // as a shell reports a command stopped by Ctrl-C
    }
    // A picture of half a scene is still written, but never passed off as the whole.
    if (!streamed.complete()) return Fail(FormatString(kStringRenderIncomplete, {options.output}));
    std::printf("%s\n", FormatString(kStringRaytraceWritten, {options.output, width, height, elapsed}).c_str());
    return 0;
}

} // namespace vistrel::app
