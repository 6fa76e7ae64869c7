#include "LibraryLoader.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace vistrel::designer {

namespace {

// The folder this plugin was loaded from.
QString PluginFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&WidgetFactory), &info) == 0 || info.dli_fname == nullptr) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Where the library may be: beside the plugin's install root (<libdir>, three folders up
// from <libdir>/qt6/plugins/designer), then the build tree, then the loader's own search.
QStringList Candidates() {
    QStringList candidates;
    const QString folder = PluginFolder();
    if (!folder.isEmpty()) candidates << QDir(folder).absoluteFilePath("../../../" VISTREL_WIDGET_LIBRARY);
    candidates << QDir(VISTREL_WIDGET_BUILD_DIR).absoluteFilePath(VISTREL_WIDGET_LIBRARY);
    candidates << VISTREL_WIDGET_LIBRARY;
    return candidates;
}

// The widget draws through libOSMesa's gl* functions. Designer, like every Qt program,
// has already loaded glvnd's libOpenGL, which exports the same names and would win the
// lookup: every GL call would then do nothing. RTLD_DEEPBIND makes the library (and the
// libraries it brings, GLU among them) look in its own dependencies first, where libOSMesa
// comes before anything else.
LoadedFactory Load() {
    LoadedFactory loaded;
    for (const QString& candidate : Candidates()) {
        if (candidate.contains('/') && !QFileInfo::exists(candidate)) continue;
        void* library = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (library == nullptr) {
            loaded.error = QString::fromLocal8Bit(dlerror());
            continue;
        }
        loaded.create = reinterpret_cast<VistrelCreateWidget>(dlsym(library, "vistrel_create_widget"));
        if (loaded.create != nullptr) return loaded;
        loaded.error = candidate + ": no vistrel_create_widget";
    }
    if (loaded.error.isEmpty()) loaded.error = QString(VISTREL_WIDGET_LIBRARY) + " not found";
    return loaded;
}

} // namespace

const LoadedFactory& WidgetFactory() {
    static const LoadedFactory loaded = Load();
    return loaded;
}

} // namespace vistrel::designer
