/*
 * Converts by calling the isolated converter directly, with a budget worked out from the path. The
 * problem it reports is worded into `error` only on failure; success leaves `error` untouched.
 */
#include "app/ModelConverter.h"

#include "app/ConversionMessages.h"
#include "authoring/IsolatedConversion.h"

namespace vistrel::app {

bool ConvertModelFile(const std::string& path, const ConversionSettings& settings, const ProgressCallback& progress,
                      const std::atomic<bool>* cancel, ConversionResult& result, std::string& error) {
    AuthoringReport problem;
    if (ConvertModelIsolated(path, settings, progress, result, problem, ConversionBudgetBytes(path), cancel)) return true;
    error = Worded(problem);
    return false;
}

} // namespace vistrel::app
