// The `vistrel` command: one subcommand per job, each a client of the same control. The
// commands that need Qt Gui run in a module loaded for them (app/GuiCommands.h); the
// others run here, without Qt Gui.

#include "app/CommandLine.h"
#include "app/ExportCommand.h"
#include "app/GuiCommands.h"
#include "app/ModuleLoader.h"
#include "app/InfoCommand.h"
#include "app/RaytraceCommand.h"
#include "app/RenderCommand.h"
#include "app/ThumbnailCommand.h"
#include "app/ProcessStart.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace vistrel;
    app::Arguments arguments(argv + 1, argv + argc);
    std::string error;
    if (!app::TakeLanguageOption(arguments, error)) return app::Fail(error);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        std::printf("%s\n", std::string(resources::LoadString(kStringMainUsage)).c_str());
        return arguments.empty() ? 1 : 0;
    }
    const std::string command = arguments[0];
    if (app::IsGuiCommand(command)) return app::RunInGuiModule(command, argc, argv);
    app::PrepareCommandProcess(command == "info" ? app::HeapUse::LibraryDefaults : app::HeapUse::KeepFreed);
    arguments.erase(arguments.begin());
    if (command == "info") return app::RunInfoCommand(argc, argv, arguments, app::CommandEnd::EndsTheProcess);
    if (command == "export") return app::RunExportCommand(argc, argv, arguments);
    if (command == "render") return app::RunRenderCommand(argc, argv, arguments);
    if (command == "raytrace") return app::RunRaytraceCommand(argc, argv, arguments);
    if (command == "thumbnail") return app::RunThumbnailCommand(argc, argv, arguments);
    if (command == "convert") return app::RunInConvertModule(argc, argv);
    return app::Fail(resources::FormatString(kStringUnknownCommand, {command}));
}
