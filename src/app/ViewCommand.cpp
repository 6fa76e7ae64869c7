#include "app/ViewCommand.h"

#include "app/ControlSetup.h"
#include "qt/PropertyFile.h"
#include "qt/ViewerWindow.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QApplication>

#include <cstdio>

namespace vistrel::app {

namespace {

std::optional<int> ParseViewOptions(Arguments arguments, ControlOptions& options) {
    std::string error;
    if (!TakeControlOptions(arguments, options, error)) return Fail(error);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", std::string(resources::LoadString(kStringViewUsage)).c_str());
            return 0;
        }
        if ((argument.size() > 1 && argument[0] == '-') || !options.location.empty())
            return Fail(resources::FormatString(kStringUnknownOption, {argument}));
        options.location = argument;
    }
    if (options.location.empty()) options.location = VISTREL_SAMPLE_SCENE;
    return std::nullopt;
}

} // namespace

int RunViewCommand(int argc, char** argv, Arguments arguments) {
    ControlOptions options;
    if (const auto exitCode = ParseViewOptions(std::move(arguments), options)) return *exitCode;

    QApplication application(argc, argv);
    ViewerWindow window;
    CVistrelCtrl& control = window.viewer().control();
    std::string error;
    if (!ApplyControlOptions(control, options, error)) return Fail(error);
    window.show();
    window.viewer().setFilename(QString::fromStdString(options.location));
    const int exitCode = application.exec();

    if (!options.propertyFile.isEmpty()) {
        PropertyBag bag;
        PropertyExchange save(bag, false);
        control.DoPropExchange(save);
        if (!SavePropertyFile(options.propertyFile, bag))
            return Fail(resources::FormatString(kStringCannotWrite, {options.propertyFile.toStdString()}));
    }
    return exitCode;
}

} // namespace vistrel::app
