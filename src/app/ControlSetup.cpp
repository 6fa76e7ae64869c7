#include "app/ControlSetup.h"

#include "control/PropertyNames.h"
#include "qt/PropertyFile.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace vistrel::app {

namespace {

constexpr long long kMostTimeoutSeconds = 86400;
constexpr long long kMostDownloadMegabytes = 1 << 20; // a tebibyte

} // namespace

bool TakeDownloadOptions(Arguments& arguments, DownloadLimits& limits, std::string& error) {
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        if (argument != "--timeout" && argument != "--max-download-mb") {
            ++i;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = resources::FormatString(kStringOptionNeedsValue, {argument});
            return false;
        }
        const std::optional<long long> value = ParsePositive(arguments[i + 1]);
        const bool timeout = argument == "--timeout";
        if (!value || *value > (timeout ? kMostTimeoutSeconds : kMostDownloadMegabytes)) {
            error = resources::FormatString(kStringBadDownloadOption,
                                            {argument, arguments[i + 1],
                                             std::to_string(timeout ? kMostTimeoutSeconds : kMostDownloadMegabytes)});
            return false;
        }
        if (timeout) limits.timeoutSeconds = static_cast<int>(*value);
        else limits.maxKeptBytes = static_cast<uint64_t>(*value) << 20;
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
    }
    return true;
}

bool TakeControlOptions(Arguments& arguments, ControlOptions& options, std::string& error) {
    if (!TakeDownloadOptions(arguments, options.limits, error)) return false;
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

StreamResult StreamScene(CVistrelCtrl& control, QtHost& host, const ControlOptions& options) {
    StreamResult result;
    host.setDownloadLimits(options.limits);
    const auto printError = QObject::connect(&host, &QtHost::errorReported, [&](const QString& text) {
        ++result.problems;
        std::fprintf(stderr, "vistrel: %s\n", text.toLocal8Bit().constData());
    });
    const auto arrived = QObject::connect(&host, &QtHost::staticDownloadEnd, [&] { result.sceneArrived = true; });
    control.setFilename(options.location);
    while (control.downloadsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QObject::disconnect(printError);
    QObject::disconnect(arrived);
    return result;
}

} // namespace vistrel::app
