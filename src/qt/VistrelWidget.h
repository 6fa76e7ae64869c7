#pragma once
// VistrelWidget for the viewer's own code: the class as installed for clients, with the
// control and the Qt host it runs on.

#include "control/VistrelCtrl.h"
#include "materials/MaterialsDialogView.h"
#include "qt/QtHost.h"

#include <vistrel/VistrelWidget.h>

#include <string>

namespace vistrel {

// "Description|*.ext|Other|*.a;*.b||" as Qt's "Description (*.ext);;Other (*.a *.b)".
QString QtFileFilter(const std::string& filter);

} // namespace vistrel
