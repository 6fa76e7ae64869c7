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
    arguments.erase(arguments.begin());
    if (command == "info") return app::RunInfoCommand(argc, argv, arguments);
    if (command == "view") return app::RunViewCommand(argc, argv, arguments);
    if (command == "render") return app::RunRenderCommand(argc, argv, arguments);
    if (command == "raytrace") return app::RunRaytraceCommand(argc, argv, arguments);
    if (command == "export") return app::RunExportCommand(argc, argv, arguments);
    if (command == "convert") return app::RunConvertCommand(arguments);
    if (command == "thumbnail") return app::RunThumbnailCommand(argc, argv, arguments);
    if (command == "wlm") return RunWlmCommand(argc - 1, argv + 1);
    return app::Fail(resources::FormatString(kStringUnknownCommand, {command}));
}
