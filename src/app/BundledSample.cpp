/*
 * Finds the sample by resolving the running program's link under /proc and climbing two folders,
 * and otherwise falls back to the path in the VISTREL_SAMPLE_SCENE macro.
 */
#include "app/BundledSample.h"

#include <filesystem>
#include <system_error>

namespace vistrel::app {

std::string BundledSampleScene() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = program.parent_path().parent_path() / "share" / "vistrel" / "sample.3dp";
        if (fs::is_regular_file(installed, error)) return installed.string();
    }
    return VISTREL_SAMPLE_SCENE;
}

} // namespace vistrel::app
