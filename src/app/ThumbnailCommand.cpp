#include "app/ThumbnailCommand.h"

#include "app/PictureOutput.h"
#include "app/ThumbnailLimits.h"
#include "control/VistrelCtrl.h"
#include "qt/QtHost.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <vector>

namespace vistrel::app {

namespace {

using resources::FormatString;

// The sizes file managers ask for run from 128 (normal) to 1024 (xx-large) pixels.
constexpr int kDefaultSize = 256;
constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 1024;

struct ThumbnailOptions {
    std::string input;
    std::string output;
    int size = kDefaultSize;
};

std::optional<int> ParseThumbnailOptions(const Arguments& arguments, ThumbnailOptions& options) {
    std::vector<std::string> positional;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", std::string(resources::LoadString(kStringThumbnailUsage)).c_str());
            return 0;
        }
        if (argument.size() > 1 && argument[0] == '-') return Fail(FormatString(kStringUnknownOption, {argument}));
        positional.push_back(argument);
    }
    if (positional.size() < 2 || positional.size() > 3)
        return Fail(std::string(resources::LoadString(kStringThumbnailArguments)));
    options.input = positional[0];
    options.output = positional[1];
    if (positional.size() == 3) {
        const std::optional<long long> size = ParsePositive(positional[2]);
        if (!size || *size < kSmallestSize || *size > kLargestSize)
            return Fail(FormatString(kStringThumbnailBadSize,
                                     {positional[2], std::to_string(kSmallestSize), std::to_string(kLargestSize)}));
        options.size = static_cast<int>(*size);
    }
    return std::nullopt;
}

// Runs the event loop until `done` holds or `budgetMs` has passed since `clock` started.
template <typename Done>
void RunEventsUntil(const QElapsedTimer& clock, qint64 budgetMs, Done done) {
    while (!done() && clock.elapsed() < budgetMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Whether the texture chain has visited every map slot (it had started: its slot cursor
// moved) or nothing runs any more.
bool TexturesSettled(const CVistrelCtrl& control) {
    const TextureChain& chain = control.textureChain();
    return !control.downloadsRunning() || (chain.ended() && chain.textureSlotCursor() > 0);
}

} // namespace

int RunThumbnailCommand(int argc, char** argv, Arguments arguments) {
    ThumbnailOptions options;
    if (const auto exitCode = ParseThumbnailOptions(arguments, options)) return *exitCode;

    const ThumbnailLimits limits;
    ArmThumbnailLimits(limits, options.input.c_str());

    QCoreApplication application(argc, argv);
    QtHost host;
    host.setDownloadLimits(DownloadLimits{limits.stallSeconds, limits.maxKeptBytes});
    CVistrelCtrl control(host);
    bool sceneArrived = false;
    std::string firstProblem;
    QObject::connect(&host, &QtHost::staticDownloadEnd, [&] { sceneArrived = true; });
    QObject::connect(&host, &QtHost::errorReported, [&](const QString& text) {
        // What goes wrong after the base scene (a cut-off refinement, a missing texture)
        // still leaves a picture to show.
        if (!sceneArrived && firstProblem.empty()) firstProblem = text.toStdString();
    });

    QElapsedTimer clock;
    clock.start();
    control.setFilename(options.input);
    RunEventsUntil(clock, limits.baseSceneMs, [&] { return sceneArrived || !control.downloadsRunning(); });
    if (!sceneArrived) {
        if (!firstProblem.empty()) return Fail(firstProblem);
        if (control.downloadsRunning())
            return Fail(FormatString(kStringThumbnailTooSlow,
                                     {options.input, std::to_string(limits.baseSceneMs / 1000)}));
        return Fail(FormatString(kStringNoSceneRead, {options.input}));
    }
    // The refinement would only make the picture finer than a thumbnail shows, at the
    // cost of reading the rest of the file.
    control.StopModelDownload();
    const qint64 texturesDue = clock.elapsed() + limits.textureWaitMs;
    RunEventsUntil(clock, texturesDue, [&] { return TexturesSettled(control); });

    if (!control.OnDraw(options.size, options.size)) return Fail(control.drawError());
    // A file manager's picture has no transparency: the drawn alpha is left out.
    const size_t pixelCount = static_cast<size_t>(options.size) * static_cast<size_t>(options.size);
    std::vector<uint8_t> pixels(4 * pixelCount);
    control.surface().CopyRowsTopDown(pixels.data(), 4 * static_cast<size_t>(options.size));
    for (size_t i = 0; i < pixelCount; ++i)
        for (size_t channel = 0; channel < 3; ++channel) pixels[3 * i + channel] = pixels[4 * i + channel];
    std::string noModuleNeeded; // a PNG is written without the Gui module
    if (!WritePicture({pixels.data(), options.size, options.size, 3 * static_cast<size_t>(options.size), 3},
                      options.output, "PNG", noModuleNeeded))
        return Fail(FormatString(kStringCannotWrite, {options.output}));
    return 0;
}

} // namespace vistrel::app
