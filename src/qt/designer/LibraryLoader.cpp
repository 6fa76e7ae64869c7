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

// The library is opened locally: its only entry point is taken by name. (Designer, like
// every Qt program, has glvnd's libOpenGL loaded, which exports the gl* names; the widget
// takes its GL functions from the OSMesa library it opens itself, so that does not matter.)
LoadedFactory Load() {
    LoadedFactory loaded;
    for (const QString& candidate : Candidates()) {
        if (candidate.contains('/') && !QFileInfo::exists(candidate)) continue;
        void* library = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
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
