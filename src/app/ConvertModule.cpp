// The converter's module (app/ModelConverter.h): the `convert` command and converting a
// model for the other commands, with the mesh importer, which the `vistrel` program itself
// does not load. Its version script exports only these entries.

#include "app/CommandLine.h"
#include "app/ConvertCommand.h"
#include "app/ModelConverter.h"
#include "resources/StringTable.h"

#define VISTREL_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// The whole command line (`convert` after any --lang), as `main` has it.
VISTREL_MODULE_ENTRY int vistrel_run_convert_command(int argc, char** argv) {
    using namespace vistrel::app;
    Arguments arguments(argv + 1, argv + argc);
    std::string error;
    if (!TakeLanguageOption(arguments, error)) return Fail(error);
    if (!arguments.empty()) arguments.erase(arguments.begin()); // "convert"
    return RunConvertCommand(arguments);
}

// ConvertModelFile, its errors worded in `language` (a resources::Language).
VISTREL_MODULE_ENTRY bool vistrel_convert_model_file(int language, const std::string& path,
                                                     const vistrel::ConversionSettings& settings,
                                                     const vistrel::ProgressCallback& progress,
                                                     const std::atomic<bool>* cancel, vistrel::ConversionResult& result,
                                                     std::string& error) {
    vistrel::resources::SetLanguage(static_cast<vistrel::resources::Language>(language));
    return vistrel::app::ConvertModelFile(path, settings, progress, cancel, result, error);
}
