/*
 * Turns conversion reports into text and prints them on standard error, either all of them or one
 * line per kind. Worded picks the string for a report's problem, and PrintReports sets that text
 * into the label's string.
 */
#include "app/ConversionMessages.h"

#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <cstdio>

namespace vistrel::app {

std::string Worded(const AuthoringReport& report) {
    // The strings must stand in the same order as the AuthoringProblem values, since the id is the
    // first string's id plus the enum's number.
    return resources::FormatString(kStringAuthoringProblemFirst + static_cast<int>(report.problem), report.details);
}

void PrintReports(const std::string& command, int labelId, const std::vector<AuthoringReport>& reports, bool verbose) {
    const auto print = [&](const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), resources::FormatString(labelId, {text}).c_str());
    };
    if (verbose) {
        for (const AuthoringReport& report : reports) print(Worded(report));
        return;
    }
    // Kinds in the order they first appear.
    std::vector<AuthoringProblem> kinds;
    for (const AuthoringReport& report : reports) {
        bool seen = false;
        for (const AuthoringProblem kind : kinds) seen = seen || kind == report.problem;
        if (!seen) kinds.push_back(report.problem);
    }
    for (const AuthoringProblem kind : kinds) {
        const AuthoringReport* first = nullptr;
        size_t count = 0;
        for (const AuthoringReport& report : reports) {
            if (report.problem != kind) continue;
            if (first == nullptr) first = &report;
            ++count;
        }
        // For five reports of one kind, this prints the first with a remainder of 4.
        if (count == 1) print(Worded(*first));
        else print(resources::FormatString(kStringConvertMoreLikeIt, {Worded(*first), std::to_string(count - 1)}));
    }
}

} // namespace vistrel::app
