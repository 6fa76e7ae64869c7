// The `vistrel` program's converter: the one in the converter's module, which brings the
// mesh importer with it (app/ModelConverter.h).

#include "app/ModelConverter.h"

#include "app/ModuleLoader.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

namespace vistrel::app {

namespace {

// ConvertModule.cpp's vistrel_convert_model_file.
using ConvertEntry = bool (*)(int language, const std::string& path, const ConversionSettings& settings,
                              const ProgressCallback& progress, const std::atomic<bool>* cancel,
                              ConversionResult& result, std::string& error);

} // namespace

bool ConvertModelFile(const std::string& path, const ConversionSettings& settings, const ProgressCallback& progress,
                      const std::atomic<bool>* cancel, ConversionResult& result, std::string& error) {
    std::string reason;
    const auto entry = reinterpret_cast<ConvertEntry>(ModuleEntry(VISTREL_CONVERT_MODULE, "vistrel_convert_model_file", reason));
    if (entry == nullptr) {
        error = resources::FormatString(kStringConverterNotLoaded, {path, reason});
        return false;
    }
    // The module has its own string table: it words its errors in the language set here.
    return entry(static_cast<int>(resources::CurrentLanguage()), path, settings, progress, cancel, result, error);
}

} // namespace vistrel::app
