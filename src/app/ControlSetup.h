#pragma once
// What `view` and `render` share: the property file, `--set` assignments, and streaming a
// scene until both the model download and its textures have ended.

#include "app/CommandLine.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "control/VistrelCtrl.h"
#include "qt/QtHost.h"

#include <QString>

#include <string>
#include <vector>

namespace vistrel::app {

struct ControlOptions {
    std::string location;                  // the scene file or URL
    QString propertyFile;                  // --props FILE
    std::vector<std::string> assignments;  // --set name=value, in order
    BaseSize modelSize;                    // --base-faces N, for a model converted on the way
};

// Takes --props FILE, --set name=value and --base-faces N (wherever they stand) out of
// the arguments.
bool TakeControlOptions(Arguments& arguments, ControlOptions& options, std::string& error);

// Loads the property file (no change handlers run), then applies the assignments (their
// handlers run). False with `error` at the first bad assignment.
bool ApplyControlOptions(CVistrelCtrl& control, const ControlOptions& options, std::string& error);

// Sets the file and runs the event loop until the downloads are over. Errors the host
// reports are printed on standard error as they come. Returns whether a scene arrived.
bool StreamScene(CVistrelCtrl& control, QtHost& host, const std::string& location);

} // namespace vistrel::app
