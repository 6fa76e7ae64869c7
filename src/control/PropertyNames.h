#pragma once
// The control's properties by name, for the command line's `--set name=value` and any
// container that sets them from text. Setting one runs its change handler.

#include <string>
#include <vector>

namespace vistrel {

class CVistrelCtrl;

// Sets the named property from text; false with `error` saying what was wrong (an
// unknown name, with the nearest known one suggested, or a value of the wrong kind).
bool SetPropertyFromText(CVistrelCtrl& control, const std::string& name, const std::string& value,
                         std::string& error);

// "name=value" split and set.
bool SetPropertyAssignment(CVistrelCtrl& control, const std::string& assignment, std::string& error);

std::vector<std::string> PropertyNames();

} // namespace vistrel
