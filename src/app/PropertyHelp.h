#pragma once
// The table of the control's properties that the help of view, render and raytrace ends
// with: each name, the values it takes and its default.

#include <string>

namespace vistrel::app {

std::string PropertyHelpText();

} // namespace vistrel::app
