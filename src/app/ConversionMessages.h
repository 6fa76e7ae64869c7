#pragma once
// What the converter has to say, worded in the user's language for standard error.

#include "authoring/AuthoringReport.h"

#include <string>
#include <vector>

namespace vistrel::app {

// A report's text: its kind's string with the details filling %1, %2, ...
std::string Worded(const AuthoringReport& report);

// One line per report, "<command>: warning: ..." (labelId: kStringConvertWarning or
// kStringConvertNote). Unless `verbose`, reports of one kind are summed up in one line:
// the first one, and how many more there are.
void PrintReports(const std::string& command, int labelId, const std::vector<AuthoringReport>& reports, bool verbose);

} // namespace vistrel::app
