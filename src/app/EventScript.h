#pragma once
// Replays recorded mouse input on a control, as `vistrel render --events FILE` does:
// the events in order, each followed by the paint it asked for, as the window would
// paint; `wait MS` moves the host's manual clock on millisecond by millisecond, so the
// glide's timer ticks fall due in order and each step is painted before the next (a
// pick always sees the camera of the last paint). The script's text format is
// described in interaction/InputEventScript.h.

#include "interaction/InputEventScript.h"

#include <string>
#include <vector>

namespace vistrel {

class CVistrelCtrl;
class QtHost;

// Reads and plays the script at `path` on the control, drawing at width x height.
// Puts the host's clock in manual mode (and leaves it there). Paints once first, so
// picking has a drawing context and a camera. False with `error` ("FILE: line 3: ...",
// "FILE: cannot be read") when the file cannot be read, a line is malformed (nothing
// is played then) or the control cannot draw.
bool PlayEventScript(CVistrelCtrl& control, QtHost& host, const std::string& path, int width, int height,
                     std::string& error);

// The same for events already parsed.
bool PlayInputEvents(CVistrelCtrl& control, QtHost& host, const std::vector<InputEvent>& events, int width,
                     int height, std::string& error);

} // namespace vistrel
