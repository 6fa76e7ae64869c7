#pragma once
// Converting a model file in a child process with a memory budget. Importers meet
// hostile and broken files: a 300-byte file can announce billions of faces, and a few
// importer checks end the process (abort) or worse. In a child whose address space is
// limited, such a file costs bounded memory and time and ends with a one-line error;
// the caller's process never sees it.

#include "authoring/ModelConversion.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vistrel {

// The address space a conversion of `inputPath` may use: 2 GiB, plus 64 bytes for every
// byte of the file (real models need a few dozen), so a small file cannot take
// gigabytes while a large one has the room it needs.
uint64_t ConversionBudgetBytes(const std::string& inputPath);

// The processor time the import of `inputPath` may take: 15 s, plus a second for
// every MiB of the file (importers read tens of MiB a second). An importer that loops on a broken file is stopped there.
unsigned ImportSecondsAllowed(const std::string& inputPath);

// ConvertModel in a child process limited to `budgetBytes` of address space beyond what
// it inherits mapped from this process (under the
// address and thread sanitizers, which reserve terabytes, the limit is not set). The
// progress reaches `progress` in this process. A child that runs out of its budget
// gives ImportOverBudget; one that ends by a signal (an importer's abort or crash)
// ImportStopped; an import that takes more than `importSeconds` of processor time
// (ImportSecondsAllowed when 0) ImportTooSlow. When `cancel` becomes true the child is stopped within a tenth of a
// second and the result is false. Falls back to converting in this process only if no
// child can be started. Safe to call from any thread. With `sceneDescriptor`, the child
// writes the 3DP file there itself (ConvertModel) rather than handing 47 MB of a
// million-face scene through the pipe to be copied twice more: after a failure the file
// holds anything or nothing, so it is one the caller then drops (a temporary file that
// replaces the output only on success, ReplaceFileSafely).
bool ConvertModelIsolated(const std::string& inputPath, const ConversionSettings& settings,
                          const ProgressCallback& progress, ConversionResult& result, AuthoringReport& error,
                          uint64_t budgetBytes, const std::atomic<bool>* cancel = nullptr,
                          unsigned importSeconds = 0, int sceneDescriptor = -1);
inline bool ConvertModelIsolated(const std::string& inputPath, const ConversionSettings& settings,
                                 const ProgressCallback& progress, ConversionResult& result, AuthoringReport& error) {
    return ConvertModelIsolated(inputPath, settings, progress, result, error, ConversionBudgetBytes(inputPath));
}

} // namespace vistrel
