#pragma once
// `view`, `render`, `info` and `export` open any model the converter reads, not only 3DP
// scenes: a local file that is not one is converted in memory (in a child process with
// a memory budget, as `vistrel convert` does) and the host serves the scene and its
// textures under the model's own name, so it streams through the same download path and
// its refinement can be watched.

#include "app/CommandLine.h"
#include "authoring/ModelConversion.h"
#include "qt/QtHost.h"

#include <atomic>
#include <string>

namespace vistrel::app {

// Takes --base-faces N (wherever it stands) out of the arguments into `size`; false with
// `error` for a bad value.
bool TakeModelOptions(Arguments& arguments, BaseSize& size, std::string& error);

// True when `location` is a path (or a file: URL) on this machine to nothing.
bool IsMissingLocalFile(const std::string& location);

// True when `location` names a local file that is not a 3DP scene (neither by its first
// bytes nor by its extension): a model to convert.
bool IsModelToConvert(const std::string& location);

// Converts the model `location` names for ServeModel. Runs on any thread; stops early,
// returning false, when `cancel` turns true. False with `error` (one line) otherwise.
bool ConvertForServing(const std::string& location, const BaseSize& size, const ProgressCallback& progress,
                       const std::atomic<bool>* cancel, ConversionResult& result, std::string& error);

// Has `host` serve the converted scene under `location` and its textures beside it.
void ServeModel(const std::string& location, const ConversionResult& result, QtHost& host);

// For the commands without a window: when `location` is a model to convert, converts it
// (a progress bar, then the converter's warnings, on standard error) and serves it.
// Nothing for any other location. False with `error` when the conversion fails, or when
// `location` is a local path to no file (said before any download starts).
bool ServeConvertedModel(const std::string& location, const BaseSize& size, QtHost& host, std::string& error);

} // namespace vistrel::app
