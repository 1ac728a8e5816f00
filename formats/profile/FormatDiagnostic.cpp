/*
 * Adds messages to a plain list and tells whether it holds an error; warnings alone, or an empty
 * list, give false.
 */
#include "formats/profile/FormatDiagnostic.h"

#include <algorithm>

namespace qv {

void addFormatDiagnostic(FormatDiagnostics& list, DiagnosticSeverity severity, std::u16string path,
                         std::u16string message) {
  // Entries added here carry no position inside a pattern.
  list.push_back(FormatDiagnostic{severity, std::move(path), std::move(message), std::nullopt});
}

bool hasErrorDiagnostic(const FormatDiagnostics& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const FormatDiagnostic& d) { return d.severity == DiagnosticSeverity::Error; });
}

}  // namespace qv
