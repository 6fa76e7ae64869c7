#pragma once
// Converting a model file and the `convert` command, which alone need the mesh importer
// (Assimp and the libraries it brings, about 3 MB and a third of the symbol binding at
// every start). The `vistrel` program runs them in a module of their own, loaded when a
// model is converted (ConvertModule.cpp, ModelConverterLoaded.cpp); the module of the
// commands that need Qt Gui and the tests call the converter directly
// (ModelConverterDirect.cpp, in the library they share with the program, which brings
// its own).

#include "authoring/ModelConversion.h"

#include <atomic>
#include <string>

namespace vistrel::app {

// ConvertModelIsolated on the local file `path`, within its budget (ConversionBudgetBytes).
// False with `error` (one line, in the user's language) when it fails, or when the
// converter cannot be loaded.
bool ConvertModelFile(const std::string& path, const ConversionSettings& settings, const ProgressCallback& progress,
                      const std::atomic<bool>* cancel, ConversionResult& result, std::string& error);

} // namespace vistrel::app
