#include "app/ControlSetup.h"

#include "app/ModelInput.h"

#include "control/PropertyNames.h"
#include "qt/PropertyFile.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace vistrel::app {

bool TakeControlOptions(Arguments& arguments, ControlOptions& options, std::string& error) {
    if (!TakeModelOptions(arguments, options.modelSize, error)) return false;
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        if (argument != "--props" && argument != "--set") {
            ++i;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = resources::FormatString(kStringOptionNeedsValue, {argument});
            return false;
        }
        if (argument == "--props") options.propertyFile = QString::fromStdString(arguments[i + 1]);
        else options.assignments.push_back(arguments[i + 1]);
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
    }
    return true;
}

bool ApplyControlOptions(CVistrelCtrl& control, const ControlOptions& options, std::string& error) {
    if (!options.propertyFile.isEmpty()) {
        PropertyBag bag = LoadPropertyFile(options.propertyFile);
        PropertyExchange load(bag, true);
        control.DoPropExchange(load);
    }
    for (const std::string& assignment : options.assignments)
        if (!SetPropertyAssignment(control, assignment, error)) return false;
    return true;
}

bool StreamScene(CVistrelCtrl& control, QtHost& host, const std::string& location) {
    bool sceneArrived = false;
    const auto printError = QObject::connect(&host, &QtHost::errorReported, [](const QString& text) {
        std::fprintf(stderr, "vistrel: %s\n", text.toLocal8Bit().constData());
    });
    const auto arrived = QObject::connect(&host, &QtHost::staticDownloadEnd, [&] { sceneArrived = true; });
    control.setFilename(location);
    while (control.downloadsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QObject::disconnect(printError);
    QObject::disconnect(arrived);
    return sceneArrived;
}

} // namespace vistrel::app
