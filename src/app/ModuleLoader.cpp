#include "app/ModuleLoader.h"

#include "app/CommandLine.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vistrel::app {

namespace {

namespace fs = std::filesystem;

using CommandEntry = int (*)(int, char**);

// The places a module may be, in the order they are tried: beside the program (the
// build tree), then where an install puts it relative to the program.
std::vector<fs::path> Candidates(const char* moduleFile) {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed) return {fs::path(VISTREL_MODULE_INSTALL_DIR) / moduleFile};
    const fs::path folder = program.parent_path();
    return {folder / moduleFile, folder / VISTREL_MODULE_INSTALL_DIR / moduleFile};
}

int RunCommandEntry(const char* moduleFile, const char* entryName, const std::string& command, int argc, char** argv) {
    std::string reason;
    const auto entry = reinterpret_cast<CommandEntry>(ModuleEntry(moduleFile, entryName, reason));
    if (entry == nullptr) return Fail(resources::FormatString(kStringGuiModuleNotLoaded, {command, reason}));
    return entry(argc, argv);
}

} // namespace

void* ModuleEntry(const char* moduleFile, const char* entryName, std::string& reason) {
    reason = std::string(moduleFile) + ": not found";
    for (const fs::path& candidate : Candidates(moduleFile)) {
        std::error_code failed;
        if (!fs::exists(candidate, failed)) continue;
        // Its own symbol scope: the module carries every function it calls. A module
        // opened before is found again, not loaded twice.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            reason = error != nullptr ? error : candidate.string();
            continue;
        }
        if (void* entry = dlsym(module, entryName)) return entry;
        reason = candidate.string() + ": no " + entryName;
    }
    return nullptr;
}

int RunInGuiModule(const std::string& command, int argc, char** argv) {
    return RunCommandEntry(VISTREL_GUI_MODULE, "vistrel_run_gui_command", command, argc, argv);
}

int RunInConvertModule(int argc, char** argv) {
    return RunCommandEntry(VISTREL_CONVERT_MODULE, "vistrel_run_convert_command", "convert", argc, argv);
}

} // namespace vistrel::app
