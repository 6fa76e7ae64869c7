/*
 * Describes the widget to Qt Designer and creates instances through the factory that
 * WidgetFactory() finds at run time. The describing methods return fixed texts, while createWidget
 * depends on whether the library could be loaded.
 */
#include "VistrelWidgetPlugin.h"

#include "LibraryLoader.h"

#include <QIcon>
#include <QLabel>

namespace vistrel::designer {

VistrelWidgetPlugin::VistrelWidgetPlugin(QObject* parent) : QObject(parent) {}

// Must equal the class attribute in domXml, or Designer cannot match the form's widget to this
// plugin.
QString VistrelWidgetPlugin::name() const { return QStringLiteral("vistrel::VistrelWidget"); }

QString VistrelWidgetPlugin::group() const { return QStringLiteral("Display Widgets"); }

QString VistrelWidgetPlugin::toolTip() const { return QStringLiteral("Vistrel progressive 3D scene viewer"); }

QString VistrelWidgetPlugin::whatsThis() const {
    return QStringLiteral("Streams a .3dp scene named by the filename property, shows it as soon as its base "
                          "scene is in and refines it as the rest arrives.");
}

// Ends up as the include line in the code generated from a form.
QString VistrelWidgetPlugin::includeFile() const { return QStringLiteral("vistrel/VistrelWidget.h"); }

QIcon VistrelWidgetPlugin::icon() const { return QIcon(QStringLiteral(":/vistrel/designer/vistrel.png")); }

// Needs nothing from the form editor; the flag only feeds isInitialized().
void VistrelWidgetPlugin::initialize(QDesignerFormEditorInterface*) { initialized_ = true; }

// Without the library the form still opens: the widget's place shows why it is missing.
QWidget* VistrelWidgetPlugin::createWidget(QWidget* parent) {
    const LoadedFactory& factory = WidgetFactory();
    if (factory.create != nullptr) return factory.create(parent);
    // The label gets the same parent as the real widget would, so it is owned in the same way.
    auto* missing = new QLabel(QStringLiteral("VistrelWidget unavailable: ") + factory.error, parent);
    missing->setWordWrap(true);
    return missing;
}

// The starting size of 400x300 is the same as the widget's sizeHint.
QString VistrelWidgetPlugin::domXml() const {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"vistrel::VistrelWidget\" name=\"vistrelWidget\">\n"
        "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>\n"
        " </widget>\n"
        "</ui>\n");
}

} // namespace vistrel::designer
