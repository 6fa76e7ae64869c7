/*
 * Copies a property bag from and to the "vistrel" group of an INI file through QSettings, with
 * names and values as text in both directions.
 */
#include "qt/PropertyFile.h"

#include <QSettings>

namespace vistrel {

PropertyBag LoadPropertyFile(const QString& path) {
    PropertyBag bag;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("vistrel");
    for (const QString& key : file.childKeys()) bag.Set(key.toStdString(), file.value(key).toString().toStdString());
    return bag;
}

bool SavePropertyFile(const QString& path, const PropertyBag& bag) {
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("vistrel");
    for (const auto& [name, value] : bag.values()) file.setValue(QString::fromStdString(name), QString::fromStdString(value));
    file.endGroup();
    // Without this the write could wait until the destructor, too late for status() to report a
    // failure.
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace vistrel
