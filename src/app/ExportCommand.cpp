#include "app/ExportCommand.h"

#include "app/ControlSetup.h"
#include "app/ModelInput.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/MapNames.h"

#include <QCoreApplication>

#include <cstdio>

namespace vistrel::app {

int RunExportCommand(int argc, char** argv, Arguments arguments) {
    using resources::FormatString;
    ControlOptions options;
    std::string error;
    if (!TakeControlOptions(arguments, options, error)) return Fail(error);
    std::string output;
    bool partial = false;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", std::string(resources::LoadString(kStringExportUsage)).c_str());
            return 0;
        }
        if (argument == "--partial") {
            partial = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') return Fail(FormatString(kStringUnknownOption, {argument}));
        if (options.location.empty()) options.location = argument;
        else if (output.empty()) output = argument;
        else return Fail(FormatString(kStringUnknownOption, {argument}));
    }
    if (output.empty()) return Fail(FormatString(kStringNeedsLocation, {"export"}));
    const size_t dot = output.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : output.substr(dot + 1);
    const bool as3ds = SameNameIgnoringCase(extension, "3ds");
    if (!as3ds && !SameNameIgnoringCase(extension, "3dp")) return Fail(FormatString(kStringExportNeedsExtension, {output}));

    QCoreApplication application(argc, argv);
    QtHost host;
    CVistrelCtrl control(host);
    // The control's message boxes are for a window; the reason and the path come with the
    // error it reports, printed below.
    if (!ApplyControlOptions(control, options, error)) return Fail(error);
    if (!ServeConvertedModel(options.location, options.modelSize, host, error)) return Fail(error);
    const StreamResult streamed = StreamScene(control, host, options);
    if (!streamed.sceneArrived) return NoSceneExit(streamed, options.location);
    // A cut or refused stream saved as it stands would announce only what arrived, and
    // the loss could not be seen afterwards: it is saved only when asked for.
    if (!streamed.complete() && !partial) return Fail(FormatString(kStringExportIncomplete, {options.location}));

    // The save's own reports (a texture it could not write, why the file could not be).
    const auto printError = QObject::connect(&host, &QtHost::errorReported, [](const QString& text) {
        std::fprintf(stderr, "vistrel: %s\n", text.toLocal8Bit().constData());
    });
    const bool saved = as3ds ? control.save3DS(output) : control.save3DP(output);
    QObject::disconnect(printError);
    if (!saved) return 1; // the control has said why
    if (!control.textureWriteProblems().empty())
        return Fail(FormatString(kStringExportTexturesMissing,
                                 {output, std::to_string(control.textureWriteProblems().size())}));
    std::printf("%s\n", FormatString(streamed.complete() ? kStringExportWritten : kStringExportPartial, {output}).c_str());
    return 0;
}

} // namespace vistrel::app
