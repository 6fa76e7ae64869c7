#pragma once
// `view`, `render`, `info` and `export` open any model the converter reads, not only 3DP
// scenes: a local file that is not one is converted in memory (in a child process with
// a memory budget, as `vistrel convert` does) and the host serves the scene and its
// textures under the model's own name, so it streams through the same download path and
// its refinement can be watched.

#include "app/CommandLine.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "qt/QtHost.h"

#include <string>

namespace vistrel::app {

// Takes --base-faces N (wherever it stands) out of the arguments into `size`; false with
// `error` for a bad value.
bool TakeModelOptions(Arguments& arguments, BaseSize& size, std::string& error);

// True when `location` names a local file that is not a 3DP scene (neither by its first
// bytes nor by its extension): a model to convert.
bool IsModelToConvert(const std::string& location);

// When `location` is a model to convert: converts it, printing a progress bar and the
// converter's warnings on standard error, and has `host` serve the result under
// `location`. Nothing for any other location. False with `error` when the conversion
// fails.
bool ServeConvertedModel(const std::string& location, const BaseSize& size, QtHost& host, std::string& error);

} // namespace vistrel::app
