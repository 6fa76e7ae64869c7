#include "app/GuiModuleLoader.h"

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

using GuiEntry = int (*)(int, char**);

// The places the module may be, in the order they are tried: beside the program (the
// build tree), then where an install puts it relative to the program.
std::vector<fs::path> Candidates() {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed) return {fs::path(VISTREL_GUI_MODULE_INSTALL_DIR) / VISTREL_GUI_MODULE};
    const fs::path folder = program.parent_path();
    return {folder / VISTREL_GUI_MODULE, folder / VISTREL_GUI_MODULE_INSTALL_DIR / VISTREL_GUI_MODULE};
}

// The module's entry, or null with `reason` (the last file tried and what the loader said).
GuiEntry LoadEntry(std::string& reason) {
    reason = std::string(VISTREL_GUI_MODULE) + ": not found";
    for (const fs::path& candidate : Candidates()) {
        std::error_code failed;
        if (!fs::exists(candidate, failed)) continue;
        // Its own symbol scope: the module carries every function it calls.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            reason = error != nullptr ? error : candidate.string();
            continue;
        }
        if (auto entry = reinterpret_cast<GuiEntry>(dlsym(module, "vistrel_run_gui_command"))) return entry;
        reason = candidate.string() + ": no vistrel_run_gui_command";
    }
    return nullptr;
}

} // namespace

int RunInGuiModule(const std::string& command, int argc, char** argv) {
    std::string reason;
    const GuiEntry entry = LoadEntry(reason);
    if (entry == nullptr) return Fail(resources::FormatString(kStringGuiModuleNotLoaded, {command, reason}));
    return entry(argc, argv);
}

} // namespace vistrel::app
