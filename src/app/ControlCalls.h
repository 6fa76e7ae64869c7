#pragma once
// `vistrel view --call METHOD[=ARG]`: the control's methods called by name, in order, as
// a host page's script would once the scene has arrived.
//
//   raytrace          the RayTrace dialog (returns when it is closed)
//   save3DP[=PATH]    save3DP(PATH); without a path it asks for one
//   save3DS[=PATH]    save3DS(PATH); likewise
//   save[=PATH]       save(), its question answered with PATH when one is given
//   AboutBox          the About box
//
// Method names are matched without regard to case, as a script's are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {
class VistrelWidget;
}

namespace vistrel::app {

struct ControlCall {
    std::string method;                  // the method's own spelling
    std::optional<std::string> argument; // after the '='
    std::string text;                    // as given, for messages
};

// Parses "METHOD[=ARG]". False, with a one-line `error`, for an unknown method (naming
// the nearest known one) or an argument a method does not take.
bool ParseControlCall(const std::string& text, ControlCall& call, std::string& error);

// The known name nearest to `name` (fewest single-letter edits, ignoring case).
std::string NearestName(std::string_view name, const std::vector<std::string_view>& known);

// Calls the method on the widget; false when the method reports a failure.
bool RunControlCall(VistrelWidget& widget, const ControlCall& call);

// Once the widget's scene and its textures have arrived (DownloadEnd), runs the calls in
// order from the event loop (not inside the control's own message handling), printing a
// line on standard error for each that fails. When the downloads end without the scene,
// none runs and a line says so.
void ScheduleControlCalls(VistrelWidget& widget, std::vector<ControlCall> calls);

} // namespace vistrel::app
