#pragma once
// One message about a format definition or a record read with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

enum class DiagnosticSeverity : std::uint8_t { Error = 0, Warning = 1, Info = 2 };

struct FormatDiagnostic {
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::u16string path;  // "framing.delimiter", "recordTypes[1].match.pattern"; empty = the whole profile
  std::u16string message;
  std::optional<std::uint64_t> position;  // inside the pattern text at `path`
};

using FormatDiagnostics = std::vector<FormatDiagnostic>;

void addFormatDiagnostic(FormatDiagnostics& list, DiagnosticSeverity severity, std::u16string path,
                         std::u16string message);

bool hasErrorDiagnostic(const FormatDiagnostics& list);

}  // namespace qv
