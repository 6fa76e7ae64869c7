#pragma once
// A refused file's Diagnostic in the user's language, from the string table:
// "at byte 581 (material 1 "", map slot 3): MaterialMap needs 291 bytes but its chunk
// has 12 left", or in Portuguese "no byte 581 (material 1 "", mapa 3): MaterialMap
// precisa de 291 bytes, mas restam 12 no bloco".

#include "resources/StringTable.h"
#include "scene/Diagnostic.h"

#include <string>

namespace vistrel {

// The place and the problem: "at byte N (record): what", or "at byte N: what" in the
// file header.
std::string WordDiagnostic(const Diagnostic& diagnostic);
std::string WordDiagnostic(const Diagnostic& diagnostic, resources::Language language);
// The problem alone ("vertexSlots 9 is negative") and the record alone ("object 1 "Box",
// face slot 17"; empty in the file header).
std::string WordDiagnosticProblem(const Diagnostic& diagnostic, resources::Language language);
std::string WordDiagnosticRecord(const DiagnosticRecord& record, resources::Language language);

} // namespace vistrel
