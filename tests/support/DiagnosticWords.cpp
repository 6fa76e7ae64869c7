/*
 * Words a Diagnostic in English by loading the string for its code and filling in its arguments.
 */
#include "support/DiagnosticWords.h"

#include "resources/DiagnosticStringIds.h"
#include "resources/StringTable.h"

#include <string_view>
#include <vector>

namespace vistrel::testing {

std::string EnglishProblem(const Diagnostic& diagnostic) {
    const std::vector<std::string_view> arguments(diagnostic.arguments.begin(), diagnostic.arguments.end());
    // String ids must follow the numeric order of the codes.
    return resources::FormatText(
        resources::LoadString(kStringDiagnosticFirst + static_cast<int>(diagnostic.code), resources::Language::English),
        arguments);
}

} // namespace vistrel::testing
