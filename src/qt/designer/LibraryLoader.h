#pragma once
// Loads libVistrelWidget.so for the Designer plugin and hands out its widget factory.

#include "WidgetFactory.h"

#include <QString>

namespace vistrel::designer {

struct LoadedFactory {
    VistrelCreateWidget create = nullptr; // null when the library could not be loaded
    QString error;                        // why not
};

// Loads the library once per process (later calls return the same answer).
const LoadedFactory& WidgetFactory();

} // namespace vistrel::designer
