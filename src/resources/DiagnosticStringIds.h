#pragma once
// Numbers of the texts that word a refused 3DP file or split record (the texts are in
// DiagnosticStrings.cpp, in both languages). A problem's text is kStringDiagnosticFirst
// plus its code, a record's kStringRecordFirst (or kStringNamedRecordFirst, once its
// name is known) plus its kind, an item's kStringItemFirst plus its kind.

namespace vistrel {

inline constexpr int kStringDiagnosticAt = 63100;         // %1 byte offset, %2 record, %3 what
inline constexpr int kStringDiagnosticAtNoRecord = 63101; // %1 byte offset, %2 what
inline constexpr int kStringDiagnosticFirst = 63110;      // .. 63169, in the order of DiagnosticCode
inline constexpr int kStringRecordFirst = 63250;          // %1 index; in the order of RecordKind
inline constexpr int kStringNamedRecordFirst = 63265;     // %1 index, %2 name
inline constexpr int kStringItemFirst = 63280;            // %1 index; in the order of ItemKind

} // namespace vistrel
