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
    DownloadLimits limits;                 // --timeout S, --max-download-mb N
    BaseSize modelSize;                    // --base-faces N, for a model converted on the way
};

// Takes --timeout S (1..86400 seconds) and --max-download-mb N (1..1048576) out of the
// arguments, wherever they stand.
bool TakeDownloadOptions(Arguments& arguments, DownloadLimits& limits, std::string& error);

// Takes --props FILE, --set name=value, --base-faces N and the download options
// (wherever they stand) out of the arguments.
bool TakeControlOptions(Arguments& arguments, ControlOptions& options, std::string& error);

// Loads the property file (no change handlers run), then applies the assignments (their
// handlers run). False with `error` at the first bad assignment.
bool ApplyControlOptions(CVistrelCtrl& control, const ControlOptions& options, std::string& error);

// Sets the properties of the property file and the assignments again, with their change
// handlers, all but filename: after a base scene is read, so that what the user chose on
// the command line wins over the flags, ambient and background the file sets. (The
// control itself keeps the file's values over properties set before loading, as hosts
// expect.)
bool ReapplyOverFile(CVistrelCtrl& control, const ControlOptions& options, std::string& error);

struct StreamResult {
    bool sceneArrived = false; // the base scene was read
    int problems = 0;          // errors reported: something did not arrive whole or was refused
    bool complete() const { return sceneArrived && problems == 0; }
};

// The exit of a command that read no scene: 1, with "no scene was read" only when no
// error has said why already (one failure, one line).
int NoSceneExit(const StreamResult& result, const std::string& location);

// Sets the file and runs the event loop until the downloads are over, under the options'
// download limits; once the base scene is in, the user's properties are set again over
// the file's (ReapplyOverFile). Errors the host reports are printed on standard error as
// they come.
StreamResult StreamScene(CVistrelCtrl& control, QtHost& host, const ControlOptions& options);

} // namespace vistrel::app
