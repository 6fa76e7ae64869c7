#include "app/ViewCommand.h"

#include "app/BundledSample.h"
#include "app/ControlCalls.h"
#include "app/ControlSetup.h"
#include "app/PropertyHelp.h"
#include "app/ModelOpener.h"
#include "qt/EventRecorder.h"
#include "qt/PropertyFile.h"
#include "qt/ViewerWindow.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace vistrel::app {

namespace {

std::optional<int> ParseViewOptions(Arguments arguments, ControlOptions& options, std::string& recordPath,
                                    std::vector<ControlCall>& calls) {
    std::string error;
    if (!TakeControlOptions(arguments, options, error)) return Fail(error);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--record" || argument == "--call") {
            if (i + 1 >= arguments.size()) return Fail(resources::FormatString(kStringOptionNeedsValue, {argument}));
            if (argument == "--record") {
                recordPath = arguments[++i];
                continue;
            }
            ControlCall call;
            if (!ParseControlCall(arguments[++i], call, error)) return Fail(error);
            calls.push_back(std::move(call));
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n%s\n", std::string(resources::LoadString(kStringViewUsage)).c_str(), PropertyHelpText().c_str());
            return 0;
        }
        if ((argument.size() > 1 && argument[0] == '-') || !options.location.empty())
            return Fail(resources::FormatString(kStringUnknownOption, {argument}));
        options.location = argument;
    }
    if (options.location.empty()) options.location = BundledSampleScene();
    return std::nullopt;
}

// Without a display Qt would abort in QApplication's constructor with a text about
// reinstalling the application. A platform chosen with QT_QPA_PLATFORM (offscreen, vnc)
// needs none.
bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

} // namespace

int RunViewCommand(int argc, char** argv, Arguments arguments) {
    ControlOptions options;
    std::string recordPath;
    std::vector<ControlCall> calls;
    if (const auto exitCode = ParseViewOptions(std::move(arguments), options, recordPath, calls)) return *exitCode;

    if (!HasDisplay()) return Fail(std::string(resources::LoadString(kStringViewNoDisplay)));
    QApplication application(argc, argv);
    // Qt's own texts (dialog buttons, file dialogs) in the same language as ours.
    QTranslator qtTexts;
    if (resources::CurrentLanguage() == resources::Language::BrazilianPortuguese &&
        qtTexts.load("qtbase_pt_BR", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtTexts);
    ViewerWindow window;
    CVistrelCtrl& control = window.viewer().control();
    std::string error;
    if (!ApplyControlOptions(control, options, error)) return Fail(error);
    window.viewer().host().setDownloadLimits(options.limits);
    EventRecorder recorder(&window.viewer());
    if (!recordPath.empty()) {
        QString why;
        if (!recorder.open(QString::fromStdString(recordPath), why)) return Fail(why.toStdString());
    }
    // What the command line chose wins over the first scene's own settings.
    QObject::connect(&window.viewer(), &VistrelWidget::StaticDownloadEnd, &window, [&control, &options] {
        std::string ignored; // checked when they were first applied
        ReapplyOverFile(control, options, ignored);
    }, Qt::SingleShotConnection);
    ScheduleControlCalls(window.viewer(), std::move(calls));
    window.show();
    int exitCode = 0;
    {
        // Every open (the command line's, File > Open, a drop) goes through the model opener,
        // which converts a model first; a new one stops a conversion still running.
        std::unique_ptr<ModelOpener> opener;
        window.setOpener([&](const QString& location) {
            opener.reset();
            opener = std::make_unique<ModelOpener>(window.viewer(), location.toStdString(), options.modelSize);
        });
        window.Open(QString::fromStdString(options.location));
        exitCode = application.exec();
    }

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
