/*
 * Words a diagnostic as text in a given language. The patterns come from the string table, their
 * ids found by adding an enum value to the first id of a block, so the enums and the blocks must
 * keep the same order. WordDiagnostic words the record and the problem separately, then sets both
 * into an outer pattern with the offset.
 */
#include "control/DiagnosticText.h"

#include "resources/DiagnosticStringIds.h"

#include <string_view>
#include <vector>

namespace vistrel {

namespace {

std::string Format(int id, resources::Language language, const std::vector<std::string>& arguments) {
    // The views point into `arguments`, which must outlive the formatting call.
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return resources::FormatText(resources::LoadString(id, language), views);
}

} // namespace

std::string WordDiagnosticProblem(const Diagnostic& diagnostic, resources::Language language) {
    return Format(kStringDiagnosticFirst + static_cast<int>(diagnostic.code), language, diagnostic.arguments);
}

// Gives an empty string when both kind and item are None, which WordDiagnostic relies on to choose
// its pattern.
std::string WordDiagnosticRecord(const DiagnosticRecord& record, resources::Language language) {
    std::string text;
    if (record.kind != RecordKind::None) {
        const int kind = static_cast<int>(record.kind);
        text = record.named
                   ? Format(kStringNamedRecordFirst + kind, language, {std::to_string(record.index), QuoteName(record.name)})
                   : Format(kStringRecordFirst + kind, language, {std::to_string(record.index)});
    }
    if (record.item != ItemKind::None) {
        const std::string item =
            Format(kStringItemFirst + static_cast<int>(record.item), language, {std::to_string(record.itemIndex)});
        // The item stands alone when there is no record text, so no leading comma appears.
        text = text.empty() ? item : text + ", " + item;
    }
    return text;
}

std::string WordDiagnostic(const Diagnostic& diagnostic, resources::Language language) {
    const std::string offset = std::to_string(diagnostic.offset);
    const std::string record = WordDiagnosticRecord(diagnostic.record, language);
    const std::string problem = WordDiagnosticProblem(diagnostic, language);
    if (record.empty()) return Format(kStringDiagnosticAtNoRecord, language, {offset, problem});
    return Format(kStringDiagnosticAt, language, {offset, record, problem});
}

std::string WordDiagnostic(const Diagnostic& diagnostic) {
    return WordDiagnostic(diagnostic, resources::CurrentLanguage());
}

} // namespace vistrel
