#pragma once
// The control's properties by name, for the command line's `--set name=value` and any
// container that sets them from text. Setting one runs its change handler.

#include <string>
#include <vector>

namespace vistrel {

class CVistrelCtrl;

// Sets the named property from text; false with `error` saying what was wrong (an
// unknown name, with the nearest known one suggested, a value of the wrong kind, or a
// drawing mode, selection mode or glide duration outside the ones there are).
bool SetPropertyFromText(CVistrelCtrl& control, const std::string& name, const std::string& value,
                         std::string& error);

// Whether SetPropertyFromText would take this name and value (the same `error` if not),
// without setting anything: for a property file checked before it is loaded.
bool CheckPropertyText(const std::string& name, const std::string& value, std::string& error);

// "name=value" split and set.
bool SetPropertyAssignment(CVistrelCtrl& control, const std::string& assignment, std::string& error);

std::vector<std::string> PropertyNames();

// What each property takes, for help texts: "0|1", "0..3", "0x00BBGGRR", "" for a text.
struct PropertyValues {
    std::string name;
    std::string values;
};
std::vector<PropertyValues> DescribePropertyValues();

} // namespace vistrel
