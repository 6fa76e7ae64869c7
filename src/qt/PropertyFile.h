#pragma once
// The app keeps the control's property bag in an INI file (`--props FILE`).

#include "control/PropertyBag.h"

#include <QString>

namespace vistrel {

// The [vistrel] section of an INI file; an absent file gives an empty bag.
PropertyBag LoadPropertyFile(const QString& path);
// False when the file cannot be written.
bool SavePropertyFile(const QString& path, const PropertyBag& bag);

} // namespace vistrel
