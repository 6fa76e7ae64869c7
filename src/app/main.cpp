// The `vistrel` command: one subcommand per job, each a client of the same control.

#include "app/CommandLine.h"
#include "app/ConvertCommand.h"
#include "app/ExportCommand.h"
#include "app/InfoCommand.h"
#include "app/RaytraceCommand.h"
#include "app/RenderCommand.h"
#include "app/ThumbnailCommand.h"
#include "app/ViewCommand.h"
#include "app/WlmCommand.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "viewer/FrameMemory.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Qt warns on every start where the session has no XDG_RUNTIME_DIR (a shell over ssh, a
// container) and then uses a folder of its own, which is all we need: that line is noise
// on a command's standard error. Everything else Qt says goes through as it would.
QtMessageHandler qtHandler = nullptr;

void DropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
    if (qtHandler != nullptr) qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vistrel;
    qtHandler = qInstallMessageHandler(DropRuntimeDirWarning);
    KeepFreedHeapForFrames();
    app::Arguments arguments(argv + 1, argv + argc);
    std::string error;
    if (!app::TakeLanguageOption(arguments, error)) return app::Fail(error);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        std::printf("%s\n", std::string(resources::LoadString(kStringMainUsage)).c_str());
        return arguments.empty() ? 1 : 0;
    }
    const std::string command = arguments[0];
    arguments.erase(arguments.begin());
    if (command == "info") return app::RunInfoCommand(argc, argv, arguments);
    if (command == "view") return app::RunViewCommand(argc, argv, arguments);
    if (command == "render") return app::RunRenderCommand(argc, argv, arguments);
    if (command == "raytrace") return app::RunRaytraceCommand(argc, argv, arguments);
    if (command == "export") return app::RunExportCommand(argc, argv, arguments);
    if (command == "convert") return app::RunConvertCommand(arguments);
    if (command == "thumbnail") return app::RunThumbnailCommand(argc, argv, arguments);
    if (command == "wlm") {
        // The codec reads its own arguments, without --lang (taken above, wherever it stood).
        std::vector<char*> wlmArgv{argv[0]};
        for (std::string& argument : arguments) wlmArgv.push_back(argument.data());
        wlmArgv.push_back(nullptr);
        return RunWlmCommand(static_cast<int>(wlmArgv.size()) - 1, wlmArgv.data());
    }
    return app::Fail(resources::FormatString(kStringUnknownCommand, {command}));
}
