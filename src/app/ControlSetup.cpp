/*
 * Collects the shared options from the argument list, puts them on the control and streams the
 * scene. The Take functions remove what they recognise, leaving the rest to the caller.
 * ApplyControlOptions has to run before StreamScene: it reports bad choices, while StreamScene
 * sets the same choices again through ReapplyOverFile once the base scene is in and ignores that
 * second result. NoSceneExit then turns a stream without a scene into an exit code.
 */
#include "app/ControlSetup.h"

#include "app/ModelInput.h"

#include "control/PropertyNames.h"
#include "qt/PropertyFile.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace vistrel::app {

namespace {

constexpr long long kMostTimeoutSeconds = 86400;
constexpr long long kMostDownloadMegabytes = 1 << 20; // a tebibyte

// Takes every "NAME VALUE" pair whose NAME is one of `names` out of the arguments, wherever
// it stands, handing it to `take`. False with `error` when a name has no value or `take`
// refuses its value.
bool TakeValuedOptions(Arguments& arguments, std::initializer_list<std::string_view> names,
                       const std::function<bool(const std::string&, const std::string&, std::string&)>& take,
                       std::string& error) {
    // There is no increment in the loop head: once a pair is erased, the next argument has moved
    // to index i.
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        if (std::find(names.begin(), names.end(), argument) == names.end()) {
            ++i;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = resources::FormatString(kStringOptionNeedsValue, {argument});
            return false;
        }
        // The name and value are passed as references into the vector, so take has to copy what it
        // keeps before the erase shifts the elements.
        if (!take(argument, arguments[i + 1], error)) return false;
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
    }
    return true;
}

} // namespace

bool TakeDownloadOptions(Arguments& arguments, DownloadLimits& limits, std::string& error) {
    const auto take = [&](const std::string& name, const std::string& text, std::string& why) {
        const bool timeout = name == "--timeout";
        const long long most = timeout ? kMostTimeoutSeconds : kMostDownloadMegabytes;
        const std::optional<long long> value = ParsePositive(text);
        if (!value || *value > most) {
            why = resources::FormatString(kStringBadDownloadOption, {name, text, std::to_string(most)});
            return false;
        }
        // The limit checked above keeps both conversions in range: the seconds fit an int, and the
        // largest size, 1048576 shifted left by 20 bits, is 2^40 bytes.
        if (timeout) limits.timeoutSeconds = static_cast<int>(*value);
        else limits.maxKeptBytes = static_cast<uint64_t>(*value) << 20;
        return true;
    };
    return TakeValuedOptions(arguments, {"--timeout", "--max-download-mb"}, take, error);
}

bool TakeControlOptions(Arguments& arguments, ControlOptions& options, std::string& error) {
    if (!TakeDownloadOptions(arguments, options.limits, error)) return false;
    if (!TakeModelOptions(arguments, options.modelSize, error)) return false;
    // A repeated --props replaces the earlier file, while each --set is appended, so the last one
    // for a name is applied last.
    const auto take = [&](const std::string& name, const std::string& value, std::string&) {
        if (name == "--props") options.propertyFile = QString::fromStdString(value);
        else options.assignments.push_back(value);
        return true;
    };
    return TakeValuedOptions(arguments, {"--props", "--set"}, take, error);
}

namespace {

// A property file is taken whole or not at all: it must be there, keep its properties
// under [vistrel], and hold only names and values the control takes.
bool CheckPropertyFile(const QString& path, std::string& error) {
    const std::string file = path.toStdString();
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
        error = resources::FormatString(kStringPropsFileUnreadable, {file});
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    // Constructing QSettings does not fail on a malformed file; the error shows only in status().
    if (settings.status() != QSettings::NoError) {
        error = resources::FormatString(kStringPropsFileUnreadable, {file});
        return false;
    }
    for (const QString& group : settings.childGroups()) {
        if (group == "vistrel") continue;
        error = resources::FormatString(kStringPropsUnknownSection, {file, group.toStdString()});
        return false;
    }
    // QSettings presents the keys of an INI file's [General] section as keys without a group, so
    // that section is refused here and not in the loop above.
    if (!settings.childKeys().isEmpty()) { // keys outside any section
        error = resources::FormatString(kStringPropsUnknownSection, {file, "General"});
        return false;
    }
    const PropertyBag bag = LoadPropertyFile(path);
    // Every entry is checked before the caller hands the bag to the control, so one bad value near
    // the end of the file leaves the control untouched.
    for (const auto& [name, value] : bag.values()) {
        std::string why;
        if (CheckPropertyText(name, value, why)) continue;
        error = resources::FormatString(kStringPropsBadEntry, {file, why});
        return false;
    }
    return true;
}

} // namespace

bool ApplyControlOptions(CVistrelCtrl& control, const ControlOptions& options, std::string& error) {
    if (!options.propertyFile.isEmpty()) {
        if (!CheckPropertyFile(options.propertyFile, error)) return false;
        PropertyBag bag = LoadPropertyFile(options.propertyFile);
        PropertyExchange load(bag, true);
        control.DoPropExchange(load);
    }
    // These come after the file, so --set wins over a file entry of the same name. Assignments
    // ahead of a bad one have already taken effect when this returns false.
    for (const std::string& assignment : options.assignments)
        if (!SetPropertyAssignment(control, assignment, error)) return false;
    return true;
}

bool ReapplyOverFile(CVistrelCtrl& control, const ControlOptions& options, std::string& error) {
    // File entries go in first and assignments second, the order ApplyControlOptions uses, so a
    // name given in both ends up with its --set value.
    std::vector<std::pair<std::string, std::string>> chosen;
    if (!options.propertyFile.isEmpty()) {
        const PropertyBag bag = LoadPropertyFile(options.propertyFile);
        for (const auto& [name, value] : bag.values()) chosen.emplace_back(name, value);
    }
    for (const std::string& assignment : options.assignments) {
        // The name ends at the first '=', so "a=b=c" sets a to "b=c".
        const size_t equals = assignment.find('=');
        if (equals != std::string::npos) chosen.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
    }
    // The filename is passed over because this runs while the scene it names is being streamed,
    // and setting it is what starts a download.
    for (const auto& [name, value] : chosen)
        if (name != "filename" && !SetPropertyFromText(control, name, value, error)) return false;
    return true;
}

int NoSceneExit(const StreamResult& result, const std::string& location) {
    // StreamScene printed each problem as it counted it, so only the exit code is left to give.
    if (result.problems > 0) return 1;
    return Fail(resources::FormatString(kStringNoSceneRead, {location}));
}

StreamResult StreamScene(CVistrelCtrl& control, QtHost& host, const ControlOptions& options) {
    StreamResult result;
    host.setDownloadLimits(options.limits);
    // Both handlers are connected before setFilename so that nothing reported during the start is
    // missed. They capture locals by reference, so they must be disconnected before this function
    // returns; the host may live longer.
    const auto printError = QObject::connect(&host, &QtHost::errorReported, [&](const QString& text) {
        ++result.problems;
        std::fprintf(stderr, "vistrel: %s\n", text.toLocal8Bit().constData());
    });
    const auto arrived = QObject::connect(&host, &QtHost::staticDownloadEnd, [&] {
        result.sceneArrived = true;
        std::string ignored; // checked when they were first applied
        ReapplyOverFile(control, options, ignored);
    });
    control.setFilename(options.location);
    while (control.downloadsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QObject::disconnect(printError);
    QObject::disconnect(arrived);
    return result;
}

} // namespace vistrel::app
