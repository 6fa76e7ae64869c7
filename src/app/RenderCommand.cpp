/*
 * Parses the command line into one options record, streams a scene into a control, optionally
 * replays an event script, then draws once into memory and writes the pixels as a picture. Parsing
 * hands back an exit code when the run should end there, and nothing when it should go on. The
 * draw must come before the rows are copied from the control's surface, and the pixel buffer must
 * outlive the write, which is given only a pointer to it.
 */
#include "app/RenderCommand.h"

#include "app/PictureOutput.h"
#include "app/ControlSetup.h"
#include "app/PropertyHelp.h"
#include "app/EventScript.h"
#include "app/ModelInput.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>
#include <cstdio>
#include <vector>

namespace vistrel::app {

namespace {

using resources::FormatString;

struct RenderOptions {
    ControlOptions control;
    std::string output;
    std::string events; // --events FILE: input played after DownloadEnd
    int width = 800;
    int height = 600;
};

// Splits at the first 'x', so "640x480" gives 640 and 480. The outputs are set only once both
// sides have passed, and the limit of 16384 a side also keeps the casts to int in range.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const auto w = ParsePositive(text.substr(0, x));
    const auto h = ParsePositive(text.substr(x + 1));
    if (!w || !h || *w > 16384 || *h > 16384) return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

std::optional<int> ParseRenderOptions(Arguments arguments, RenderOptions& options) {
    std::string error;
    // The shared control options have to be taken first, because the loop below refuses any dashed
    // argument it does not know.
    if (!TakeControlOptions(arguments, options.control, error)) return Fail(error);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n%s\n", std::string(resources::LoadString(kStringRenderUsage)).c_str(), PropertyHelpText().c_str());
            return 0;
        }
        if (argument == "-o" || argument == "--output" || argument == "--size" || argument == "--events") {
            if (i + 1 >= arguments.size()) return Fail(FormatString(kStringOptionNeedsValue, {argument}));
            // Moves i onto the value, so the loop's own increment then steps past it.
            const std::string& value = arguments[++i];
            if (argument == "--size") {
                if (!ParseSize(value, options.width, options.height))
                    return Fail(FormatString(kStringBadSize, {value}));
            } else if (argument == "--events") {
                options.events = value;
            } else {
                options.output = value;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is too short for this test and is treated as a location instead.
            return Fail(FormatString(kStringUnknownOption, {argument}));
        } else if (options.control.location.empty()) {
            options.control.location = argument;
        } else {
            // The location is already filled, so another one is refused rather than replacing it.
            return Fail(FormatString(kStringUnknownOption, {argument}));
        }
    }
    if (options.control.location.empty()) return Fail(FormatString(kStringNeedsLocation, {"render"}));
    if (options.output.empty()) return Fail(FormatString(kStringNeedsOutput, {"render"}));
    return std::nullopt;
}

} // namespace

int RunRenderCommand(int argc, char** argv, Arguments arguments) {
    RenderOptions options;
    if (const auto exitCode = ParseRenderOptions(std::move(arguments), options)) return *exitCode;

    QCoreApplication application(argc, argv);
    QtHost host;
    CVistrelCtrl control(host);
    StreamResult streamed;
    if (const std::optional<int> exitCode = OpenAndStream(control, host, options.control, streamed)) return *exitCode;
    std::string error;

    // Played before the draw, so the picture shows the state the events leave behind, and with the
    // picture's own width and height.
    if (!options.events.empty() &&
        !PlayEventScript(control, host, options.events, options.width, options.height, error))
        return Fail(error);
    // Four bytes per pixel and no padding between rows: 800x600 gives a stride of 3200 and a
    // buffer of 1,920,000 bytes. The largest accepted size needs 1 GiB.
    const size_t stride = 4 * static_cast<size_t>(options.width);
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(options.height));
    if (!control.OnDraw(options.width, options.height)) return Fail(control.drawError());
    control.surface().CopyRowsTopDown(pixels.data(), stride);
    if (!WritePicture({pixels.data(), options.width, options.height, stride, 4}, options.output, nullptr, error))
        return Fail(error.empty() ? FormatString(kStringCannotWrite, {options.output})
                                  : FormatString(kStringGuiModuleNotLoaded, {"render", error}));
    // A picture of half a scene is still written, but never passed off as the whole.
    if (!streamed.complete()) return Fail(FormatString(kStringRenderIncomplete, {options.output}));
    std::printf("%s\n", FormatString(kStringRenderWritten, {options.output, std::to_string(options.width),
                                                           std::to_string(options.height)}).c_str());
    return 0;
}

} // namespace vistrel::app
