/*
 * Makes the widget under an unmangled name that dlsym can find.
 */
#include "WidgetFactory.h"

#include <vistrel/VistrelWidget.h>

extern "C" QWidget* vistrel_create_widget(QWidget* parent) { return new vistrel::VistrelWidget(parent); }
