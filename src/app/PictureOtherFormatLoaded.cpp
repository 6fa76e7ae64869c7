// The program's SavePictureInOtherFormat: the picture goes to the Gui module, which has
// Qt's image writers; a PNG never comes here, so writing one loads no module.

#include "app/ModuleLoader.h"
#include "app/PictureOutput.h"

namespace vistrel {

using PictureEntry = bool (*)(const PngSource& picture, const std::string& path, const char* format);

bool SavePictureInOtherFormat(const PngSource& picture, const std::string& path, const char* format,
                              std::string& moduleError) {
    const auto entry = reinterpret_cast<PictureEntry>(app::ModuleEntry(VISTREL_GUI_MODULE, "vistrel_save_picture", moduleError));
    if (entry == nullptr) return false;
    moduleError.clear();
    return entry(picture, path, format);
}

} // namespace vistrel
