/*
 * Streams a scene without a window and prints a report of what arrived. The options are parsed
 * first; then handlers connected to the host's signals fill one StreamObservation while the event
 * loop runs, and the loop ends once a handled message leaves no download running. The report goes
 * to standard output and errors to standard error. The exit code is 1 if any error was reported or
 * the scene's static part never ended.
 */
#include "app/InfoCommand.h"

#include "app/ControlSetup.h"
#include "app/ModelInput.h"
#include "app/ProcessEnd.h"
#include "app/SceneReport.h"
#include "control/VistrelCtrl.h"
#include "qt/QtHost.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>

#include <cstdio>

namespace vistrel::app {

namespace {

using resources::FormatString;

constexpr long long kDefaultChunkBytes = 64 * 1024;

struct InfoOptions {
    std::string location;
    DownloadLimits limits;
    BaseSize modelSize; // --base-faces N, for a model converted on the way
    long long chunkBytes = kDefaultChunkBytes;
    bool watch = false;
};

// Returns an exit code when parsing ends the command (help or an error).
std::optional<int> ParseInfoOptions(Arguments arguments, InfoOptions& options) {
    std::string error;
    // These two calls take their own options out first; the loop below would refuse them as
    // unknown.
    if (!TakeDownloadOptions(arguments, options.limits, error)) return Fail(error);
    if (!TakeModelOptions(arguments, options.modelSize, error)) return Fail(error);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", std::string(resources::LoadString(kStringInfoUsage)).c_str());
            return 0;
        }
        if (argument == "--watch") {
            options.watch = true;
        } else if (argument == "--chunk") {
            if (i + 1 >= arguments.size()) return Fail(FormatString(kStringOptionNeedsValue, {"--chunk"}));
            // Stepping `i` here uses up the value, so it is not read as the location; the error
            // below names that value.
            const auto bytes = ParsePositive(arguments[++i]);
            if (!bytes) return Fail(FormatString(kStringBadChunkSize, {arguments[i]}));
            options.chunkBytes = *bytes;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return Fail(FormatString(kStringUnknownOption, {argument}));
        } else if (options.location.empty()) {
            // A lone "-" also lands here, as the option test above needs more than one character.
            options.location = argument;
        } else {
            return Fail(FormatString(kStringUnknownOption, {argument}));
        }
    }
    if (options.location.empty()) return Fail(FormatString(kStringNeedsLocation, {"info"}));
    return std::nullopt;
}

// Sums the splits applied over all objects; the redraw handler compares this sum to tell progress
// from a mere repaint.
int32_t TotalApplied(const Scene& scene) {
    int32_t applied = 0;
    for (const auto& object : scene.objects) applied += AppliedSplits(*object);
    return applied;
}

} // namespace

int RunInfoCommand(int argc, char** argv, Arguments arguments, CommandEnd ending) {
    InfoOptions options;
    // Help and bad arguments end the command here, before any Qt object exists.
    if (const auto exitCode = ParseInfoOptions(arguments, options)) return *exitCode;

    QCoreApplication application(argc, argv);
    QtHost host;
    host.setMaxPieceBytes(static_cast<size_t>(options.chunkBytes));
    host.setDownloadLimits(options.limits);
    CVistrelCtrl control(host);
    StreamObservation observation;
    bool anyError = false;

    // Connected before the location is set, so an error raised while the download starts is also
    // printed and counted.
    QObject::connect(&host, &QtHost::errorReported, [&](const QString& text) {
        anyError = true;
        std::fprintf(stderr, "vistrel: %s\n", text.toLocal8Bit().constData());
    });
    QObject::connect(&host, &QtHost::staticDownloadEnd, [&] {
        observation.staticDownloadEnd = true;
        // Notes each object's announced split total at the moment the static part ends, in the
        // scene's object order.
        for (const auto& object : control.scene().objects) observation.announcedPerObject.push_back(object->splitTotal);
    });
    QObject::connect(&host, &QtHost::downloadEnd, [&] { observation.downloadEnd = true; });
    // Starts below any real sum, so the first redraw with objects counts even when no split is
    // applied yet: sums of 0, 0, 5, 5 give two redraws.
    int32_t lastApplied = -1;
    QObject::connect(&host, &QtHost::invalidated, [&] {
        // While the model download runs, the scene's total is the one the file announces;
        // its stop replaces it with the number received.
        if (const CModelPathProperty* download = control.modelDownload()) {
            // Both values are copied while the download object exists; once it is gone they keep
            // their last state for the watch lines and the report.
            observation.bytesReceived = download->cache().GetLength();
            observation.announcedTotal = control.scene().totalSplits;
        }
        const int32_t applied = TotalApplied(control.scene());
        if (applied == lastApplied || control.scene().objectCount() == 0) return;
        lastApplied = applied;
        ++observation.redraws;
        if (options.watch)
            std::printf("%s\n", FormatString(kStringWatchLine, {std::to_string(observation.bytesReceived),
                                                               std::to_string(ActiveFaceCount(control.scene())),
                                                               std::to_string(applied)}).c_str());
    });
    // Checked after every handled message, since a scene's textures may still be loading when the
    // model itself has ended.
    QObject::connect(&host, &QtHost::messageHandled, [&] {
        if (!control.downloadsRunning()) application.quit();
    });

    std::string error;
    // A model must be converted and served before setFilename asks the host for that location.
    if (!ServeConvertedModel(options.location, options.modelSize, host, error)) return Fail(error);
    control.setFilename(options.location);
    application.exec();

    if (!observation.staticDownloadEnd) {
        // Speaks only if no error was printed before, so a failure is not reported twice.
        if (!anyError) Fail(FormatString(kStringNoSceneRead, {options.location}));
        return 1;
    }
    std::fputs(DescribeScene(control, observation).c_str(), stdout);
    const int exitCode = anyError ? 1 : 0;
    if (ending == CommandEnd::EndsTheProcess) EndProcessWithoutFreeing(exitCode);
    return exitCode;
}

} // namespace vistrel::app
