#include "app/ExportCommand.h"

#include "app/ControlSetup.h"
#include "app/ModelInput.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>

#include <cstdio>

namespace vistrel::app {

int RunExportCommand(int argc, char** argv, Arguments arguments) {
    using resources::FormatString;
    ControlOptions options;
    std::string error;
    if (!TakeControlOptions(arguments, options, error)) return Fail(error);
    std::string output;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", std::string(resources::LoadString(kStringExportUsage)).c_str());
            return 0;
        }
        if (argument.size() > 1 && argument[0] == '-') return Fail(FormatString(kStringUnknownOption, {argument}));
        if (options.location.empty()) options.location = argument;
        else if (output.empty()) output = argument;
        else return Fail(FormatString(kStringUnknownOption, {argument}));
    }
    if (output.empty()) return Fail(FormatString(kStringNeedsLocation, {"export"}));

    QCoreApplication application(argc, argv);
    QtHost host;
    CVistrelCtrl control(host);
    QObject::connect(&host, &QtHost::messageShown, [](const QString& text) {
        std::fprintf(stderr, "vistrel: %s\n", text.toLocal8Bit().constData());
    });
    if (!ApplyControlOptions(control, options, error)) return Fail(error);
    if (!ServeConvertedModel(options.location, options.modelSize, host, error)) return Fail(error);
    if (!StreamScene(control, host, options.location)) return Fail(FormatString(kStringNoSceneRead, {options.location}));
    if (!control.save3DP(output)) return 1; // the control has said why
    std::printf("%s\n", FormatString(kStringExportWritten, {output}).c_str());
    return 0;
}

} // namespace vistrel::app
